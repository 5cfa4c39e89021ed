#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vestrand {

// Tells when entries of some folders are made, removed or renamed, through the kernel's file notification: nothing
// runs while the folders are quiet, and writes into the files are not reported.
class FolderWatch {
 public:
  // Watches the folder that `dir_fd` holds open, wherever it is moved, for the entries named `names`.
  FolderWatch(int dir_fd, std::vector<std::string> names);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches the folder found at `folder` now, wherever it is moved later, for the entries named `names` as well.
  void add(const std::string& folder, std::vector<std::string> names);

  // Readable when something happened; -1 when the system gave no watch.
  int fd() const { return fd_; }
  // Why a folder asked for is not watched (the call that failed and the system's reason); empty while all are.
  const std::string& failure() const { return failure_; }
  // Reads what happened without waiting: true when a named entry was made, removed or renamed, or a watched folder
  // itself was deleted, or the system dropped reports and the names must be looked at again.
  bool take_changes();

 private:
  void add_watch(const std::string& path, std::vector<std::string> names);

  int fd_ = -1;
  // The names looked for in each watched folder, by the system's number for its watch.
  std::vector<std::pair<int, std::vector<std::string>>> names_;
  std::string failure_;
};

}  // namespace vestrand
