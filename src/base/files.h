#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace vestrand {

// "<system description> (os error N)", the form in which file-system failures reach the page.
std::string os_error_message(int errnum);

// Creates `dir` and every missing parent; an existing folder is fine, an empty path does nothing.
Status create_dir_all(const std::filesystem::path& dir);

// The durable write of a whole file: the bytes go to a temporary file beside it, which is flushed to
// the device, renamed over the file, and the folder is flushed so the rename survives a power cut.
// The temporary file is locked while it is written, so a cleaner can tell it from a leftover.
class DurableFile {
 public:
  DurableFile() = default;
  ~DurableFile();
  DurableFile(const DurableFile&) = delete;
  DurableFile& operator=(const DurableFile&) = delete;

  // Creates or truncates `temp`, which becomes `target` at commit().
  Status open(const std::filesystem::path& target, const std::filesystem::path& temp);
  Status write(std::string_view bytes);
  Status commit();

 private:
  int fd_ = -1;
  std::filesystem::path target_, temp_;
};

// The durable write of `bytes` to `path` through "<path>.tmp".
Status write_whole_file(const std::filesystem::path& path, std::string_view bytes);

// Removes `path` when it is a regular file that no DurableFile is writing; false when it stays.
bool remove_if_unlocked(const std::filesystem::path& path);

Status remove_file(const std::filesystem::path& path);

struct DirEntry {
  std::string name;     // raw bytes of the entry's name
  std::uint64_t size;   // as stat reports it for files; 0 for folders
  bool is_dir;
  bool is_file;         // a regular file itself, not a link to one
};

// The folder's entries in the order the file system lists them ("." and ".." left out).
// Entries whose details cannot be read are skipped.
Result<std::vector<DirEntry>> read_dir(const std::filesystem::path& dir);

// The whole file's bytes.
Result<std::string> read_file(const std::filesystem::path& path);
// The whole file's bytes into `bytes`, reusing its capacity: a warm buffer skips fresh-page faults.
Status read_file_into(const std::filesystem::path& path, std::string& bytes);

// The whole of the regular file at `path` into `bytes`, as read_file_into; false, with `bytes` empty, when it holds
// more than `limit` bytes. The entry itself must be a regular file: a link is not followed, and a link, a folder or
// any other kind of entry fails as a missing file does.
Result<bool> read_regular_file_into(const std::filesystem::path& path, std::string& bytes, std::uint64_t limit);

// Bytes as valid UTF-8: each maximal part of a broken sequence becomes one U+FFFD, as the page's
// own decoder does (E2 82 41 gives U+FFFD then "A").
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace vestrand
