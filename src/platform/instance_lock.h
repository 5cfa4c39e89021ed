#pragma once

#include <filesystem>

namespace vestrand::platform {

// The lock file in the data folder; the system releases its lock with the process, however it ends.
inline constexpr const char* kInstanceLockFileName = "vestrand.lock";

// One running program per data folder: the lock on the folder's lock file, and a socket on which a later start on
// the same folder asks the holder to show its window.
class InstanceLock {
 public:
  enum class Outcome {
    held,         // this process holds the folder
    in_use,       // another process holds it
    unavailable,  // no lock can be had here (a folder it may not write, a file system without locks)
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
  // The socket later starts connect to; -1 when there is none. Readable when one waits to be taken.
  int listen_fd() const { return listen_fd_; }
  // Takes one waiting connection; true when it was a show request from this user.
  bool take_show_request() const;

 private:
  Outcome outcome_ = Outcome::unavailable;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
};

// Asks the program that holds `folder` to show its window; false when none took the request.
bool ask_holder_to_show(const std::filesystem::path& folder);

}  // namespace vestrand::platform
