#pragma once

#include <string>
#include <vector>

namespace vestrand {

// Tells when entries of one folder are made, removed or renamed, through the kernel's file notification: nothing runs
// while the folder is quiet, and writes into the files are not reported.
class FolderWatch {
 public:
  // Watches the folder that `dir_fd` holds open, wherever it is moved, for the entries named `names`.
  FolderWatch(int dir_fd, std::vector<std::string> names);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Readable when something happened; -1 when the system gave no watch.
  int fd() const { return fd_; }
  // Reads what happened without waiting: true when a named entry was made, removed or renamed, or the folder itself
  // was deleted, or the system dropped reports and the names must be looked at again.
  bool take_changes();

 private:
  int fd_ = -1;
  std::vector<std::string> names_;
};

}  // namespace vestrand
