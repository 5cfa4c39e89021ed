#pragma once

#include <filesystem>
#include <vector>

namespace vestrand::platform {

// The lock file in the data folder; the system releases its lock with the process, however it ends.
inline constexpr const char* kInstanceLockFileName = "vestrand.lock";

// One running program per data folder: the lock on the open folder itself (and on its lock file), and a socket on
// which a later start on the same folder asks the holder to show its window.
class InstanceLock {
 public:
  enum class Outcome {
    held,         // this process holds the folder
    in_use,       // another process holds it
    unavailable,  // no lock can be had here (a folder it may not read, a file system without locks)
  };

  // Takes the lock without waiting. `folder` must exist.
  static InstanceLock take(const std::filesystem::path& folder);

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

 private:
  void let_go(int connection);

  Outcome outcome_ = Outcome::unavailable;
  int folder_fd_ = -1;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  int watch_fd_ = -1;
  // Connections of this user whose request has not come yet, oldest first.
  std::vector<int> waiting_;
};

// Asks the program that holds `folder` to show its window; false when none took the request.
bool ask_holder_to_show(const std::filesystem::path& folder);

}  // namespace vestrand::platform
