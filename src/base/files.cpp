#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vestrand {
namespace {

Error os_error() { return Error{os_error_message(errno)}; }

// A NUL byte would cut the path short at the system call and name another file.
bool has_nul(const std::filesystem::path& p) { return p.native().find('\0') != std::string::npos; }

// Closes on every path, keeping the errno of the step that failed first.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) {
      int saved = errno;
      ::close(fd_);
      errno = saved;
    }
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The rest of an open file, whose size `st` gives, into `bytes`.
Status read_open_file(int fd, const struct stat& st, std::string& bytes) {
  // One byte more than the size, so the read that finds the end needs no larger buffer (and no copy).
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 4096);
    ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      Status failed = os_error();
      bytes.clear();
      return failed;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return ok_status();
}

}  // namespace

std::string os_error_message(int errnum) {
  char buffer[256];
  // GNU strerror_r returns the message pointer, which may or may not be `buffer`.
  const char* text = strerror_r(errnum, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(errnum) + ")";
}

Status create_dir_all(const std::filesystem::path& dir) {
  if (has_nul(dir)) return Error{os_error_message(EINVAL)};
  if (dir.empty()) return ok_status();
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ok_status();
  std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir) {
    Status made = create_dir_all(parent);
    if (!made.ok()) return made;
  }
  if (::mkdir(dir.c_str(), 0777) == 0) return ok_status();
  int err = errno;
  // Another process may have created it meanwhile; only a folder counts as success.
  if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ok_status();
  return Error{os_error_message(err)};
}

DurableFile::~DurableFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status DurableFile::open(const std::filesystem::path& target, const std::filesystem::path& temp) {
  if (has_nul(target) || has_nul(temp)) return Error{os_error_message(EINVAL)};
  target_ = target;
  temp_ = temp;
  fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return os_error();
  // Held until the file is closed; a cleaner only ever tries without waiting, so this never blocks for long.
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
  return ok_status();
}

Status DurableFile::write(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error();
    }
    if (n == 0) return Error{os_error_message(EIO)};
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return ok_status();
}

Status DurableFile::commit() {
  if (::fsync(fd_) != 0) return os_error();
  // Renamed while still locked, so a cleaner never takes a finished file for a leftover.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return os_error();
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return os_error();
  std::filesystem::path folder = target_.parent_path();
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || ::fsync(dir.get()) != 0) return os_error();
  return ok_status();
}

Status write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  DurableFile file;
  Status status = file.open(path, temp);
  if (status.ok()) status = file.write(bytes);
  if (status.ok()) status = file.commit();
  return status;
}

bool remove_if_unlocked(const std::filesystem::path& path) {
  if (has_nul(path)) return false;
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  return ::unlink(path.c_str()) == 0;
}

Status remove_file(const std::filesystem::path& path) {
  if (has_nul(path)) return Error{os_error_message(EINVAL)};
  if (::unlink(path.c_str()) != 0) return os_error();
  return ok_status();
}

Result<std::vector<DirEntry>> read_dir(const std::filesystem::path& dir) {
  if (has_nul(dir)) return Error{os_error_message(EINVAL)};
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return os_error();
  std::vector<DirEntry> entries;
  int dfd = ::dirfd(handle);
  while (true) {
    errno = 0;
    dirent* entry = ::readdir(handle);
    if (entry == nullptr) {
      int err = errno;
      ::closedir(handle);
      if (err != 0) return Error{os_error_message(err)};
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st;
    // The entry itself, as the listing shows it; a link is not followed.
    if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    bool is_dir = S_ISDIR(st.st_mode);
    std::uint64_t size = is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
    entries.push_back(DirEntry{entry->d_name, size, is_dir, S_ISREG(st.st_mode)});
  }
  return entries;
}

Status read_file_into(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  if (has_nul(path)) return Error{os_error_message(EINVAL)};
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return os_error();
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return os_error();
  return read_open_file(fd.get(), st, bytes);
}

Result<bool> read_regular_file_into(const std::filesystem::path& path, std::string& bytes, std::uint64_t limit) {
  bytes.clear();
  if (has_nul(path)) return Error{os_error_message(EINVAL)};
  // Not blocking, so a pipe is refused below instead of waiting for a writer.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0) {
    int err = errno;
    if (err == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) err = ENOENT;
    return Error{os_error_message(err)};
  }
  if (::fstat(fd.get(), &st) != 0) return os_error();
  if (!S_ISREG(st.st_mode)) return Error{os_error_message(ENOENT)};
  if (static_cast<std::uint64_t>(st.st_size) > limit) return false;
  Status read = read_open_file(fd.get(), st, bytes);
  if (!read.ok()) return read.failure();
  return true;
}

Result<std::string> read_file(const std::filesystem::path& path) {
  std::string bytes;
  Status read = read_file_into(path, bytes);
  if (!read.ok()) return read.failure();
  return bytes;
}

std::string to_utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    std::size_t len = 0;
    unsigned lo = 0x80, hi = 0xBF;
    if (c < 0x80) len = 1;
    else if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; if (c == 0xE0) lo = 0xA0; if (c == 0xED) hi = 0x9F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; if (c == 0xF0) lo = 0x90; if (c == 0xF4) hi = 0x8F; }
    if (len == 0) { out += "\xEF\xBF\xBD"; ++i; continue; }
    // Keep the longest valid prefix of the sequence; replace it as a whole if it breaks off.
    std::size_t k = 1;
    while (k < len && i + k < n) {
      unsigned char b = p[i + k];
      unsigned lower = (k == 1) ? lo : 0x80, upper = (k == 1) ? hi : 0xBF;
      if (b < lower || b > upper) break;
      ++k;
    }
    if (k == len) out.append(s.substr(i, len));
    else out += "\xEF\xBF\xBD";
    i += k;
  }
  return out;
}

}  // namespace vestrand
