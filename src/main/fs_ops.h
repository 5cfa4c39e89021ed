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

// Writes a file piece by piece; finish() flushes it to the device and closes it.
class SyncedFileWriter {
 public:
  SyncedFileWriter() = default;
  ~SyncedFileWriter();
  SyncedFileWriter(const SyncedFileWriter&) = delete;
  SyncedFileWriter& operator=(const SyncedFileWriter&) = delete;

  // Creates or truncates `path`.
  Status open(const std::filesystem::path& path);
  Status write(std::string_view bytes);
  Status finish();

 private:
  int fd_ = -1;
};

Status rename_file(const std::filesystem::path& from, const std::filesystem::path& to);
Status remove_file(const std::filesystem::path& path);

struct DirEntry {
  std::string name;     // raw bytes of the entry's name
  std::uint64_t size;   // as stat reports it for files; 0 for folders
  bool is_dir;
};

// The folder's entries in the order the file system lists them ("." and ".." left out).
// Entries whose details cannot be read are skipped.
Result<std::vector<DirEntry>> read_dir(const std::filesystem::path& dir);

// Size of the file at `path`, following links.
Result<std::uint64_t> file_size(const std::filesystem::path& path);

// The whole file's bytes.
Result<std::string> read_file(const std::filesystem::path& path);

// Name bytes as valid UTF-8, every invalid sequence replaced by U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace vestrand
