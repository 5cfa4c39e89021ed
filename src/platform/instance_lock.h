#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vestrand::platform {

// The lock file in the data folder; the system releases its lock with the process, however it ends.
inline constexpr const char* kInstanceLockFileName = "vestrand.lock";

// One running program per data folder and per store file: the lock on the open folder itself (and on its lock file),
// on the store file reached through any links, and sockets on which a later start asks the holder to show its window.
class InstanceLock {
 public:
  enum class Outcome {
    held,          // this process holds the folder and its store
    in_use,        // another process holds the folder
    store_in_use,  // another process holds the store file, reached from another folder through a link
    store_broken,  // the store is a link to nothing; it is not made where the link points
    unavailable,   // no lock can be had here (a folder it may not read, a file system without locks)
  };

  // Takes the locks without waiting. `folder` must exist; `store_name` names the file in it that holds the data,
  // which is made empty (in the folder, never through a link) when there is none yet, so that it can be locked.
  static InstanceLock take(const std::filesystem::path& folder, const std::string& store_name);

  InstanceLock() = default;
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  Outcome outcome() const { return outcome_; }
  // Readable whenever a later start's connection or its request waits to be taken; -1 when none can come.
  int watch_fd() const { return watch_fd_; }
  // Takes the connections and requests that wait, without ever waiting for one; true when one of them was a show
  // request from this user.
  bool take_show_request();
  // After a refusal: asks the program that holds what refused this start to show its window; false when none took
  // the request.
  bool ask_holder_to_show() const;

 private:
  void let_go(int connection);
  void listen_on(int held_fd);

  Outcome outcome_ = Outcome::unavailable;
  int folder_fd_ = -1;
  int lock_fd_ = -1;
  int store_fd_ = -1;
  // One listener on the folder's name and one on the store's, so a start refused by either reaches this program.
  std::vector<int> listen_fds_;
  int watch_fd_ = -1;
  // Connections of this user whose request has not come yet, oldest first.
  std::vector<int> waiting_;
};

}  // namespace vestrand::platform
