#include "instance_lock.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace vestrand::platform {
namespace {

// The whole of a show request; anything else a connection sends is ignored.
constexpr char kShowRequest = 'S';
// Connections that have sent nothing yet are kept up to this many; a client that keeps connecting in silence only
// ever costs its oldest ones.
constexpr std::size_t kMaxWaiting = 8;

struct SocketAddress {
  sockaddr_un addr{};
  socklen_t length = 0;
};

// An abstract socket named after the folder's identity, so every path to one folder meets the same name and
// nothing is left on disk.
bool address_of(int folder_fd, SocketAddress& out) {
  struct stat folder {};
  if (fstat(folder_fd, &folder) != 0) return false;
  std::string name = "dk.vestrand.app/" + std::to_string(folder.st_dev) + "/" + std::to_string(folder.st_ino);
  out.addr.sun_family = AF_UNIX;
  out.addr.sun_path[0] = '\0';
  std::memcpy(out.addr.sun_path + 1, name.data(), name.size());
  out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

int open_folder(const std::filesystem::path& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Never through a link: one would put the file outside the folder, or let two folders share one lock.
int open_lock_file(const std::filesystem::path& folder) {
  const std::string file = (folder / kInstanceLockFileName).string();
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A lock file that may only be read still takes the lock.
  if (fd < 0 && errno != ELOOP) fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

// The store file as opened to be locked, or a link that names nothing.
struct Store {
  int fd = -1;
  bool broken_link = false;
};

// Through links, so every path to one file meets the same lock. A missing file is made in the folder itself, never
// through a link: a program that finds no file must still hold the one its database is about to be made in.
Store open_store(const std::filesystem::path& folder, const std::string& name) {
  const std::string file = (folder / name).string();
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Never blocks on a pipe in the file's place; anything but a regular file is left for the database to refuse.
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat opened {};
      if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) return {fd, false};
      close(fd);
      return {};
    }
    if (errno != ENOENT) return {};
    struct stat entry {};
    if (lstat(file.c_str(), &entry) == 0) return {-1, S_ISLNK(entry.st_mode)};
    // Another start may make the file meanwhile; it is then opened on the next turn.
    fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return {fd, false};
    if (errno != EEXIST) return {};
  }
  return {};
}

bool ask_to_show(int held_fd) {
  SocketAddress address;
  if (held_fd < 0 || !address_of(held_fd, address)) return false;
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  bool sent = connect(s, reinterpret_cast<const sockaddr*>(&address.addr), address.length) == 0 &&
              send(s, &kShowRequest, 1, MSG_NOSIGNAL) == 1;
  close(s);
  return sent;
}

enum class Locked { yes, by_another, cannot };

Locked lock_exclusive(int fd) {
  if (fd < 0) return Locked::cannot;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return Locked::yes;
  return errno == EWOULDBLOCK ? Locked::by_another : Locked::cannot;
}

// A connection's request read without waiting: nothing while it has sent nothing yet, else whether it asked to show.
std::optional<bool> read_request(int connection) {
  char request[2];
  ssize_t got = recv(connection, request, sizeof request, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return std::nullopt;
  return got == 1 && request[0] == kShowRequest;
}

}  // namespace

InstanceLock InstanceLock::take(const std::filesystem::path& folder, const std::string& store_name) {
  InstanceLock lock;
  // The open folder cannot be swapped under a running program as its lock file can be deleted or replaced; the
  // file's lock still guards where a folder takes none, and meets a copy that locks only the file.
  lock.folder_fd_ = open_folder(folder);
  Locked on_folder = lock_exclusive(lock.folder_fd_);
  if (on_folder != Locked::by_another) lock.lock_fd_ = open_lock_file(folder);
  Locked on_file = on_folder == Locked::by_another ? Locked::cannot : lock_exclusive(lock.lock_fd_);
  if (on_folder == Locked::by_another || on_file == Locked::by_another) {
    lock.outcome_ = Outcome::in_use;
    return lock;
  }
  // A store linked into a second folder is one file under two folder locks; its own lock meets every path to it.
  Store store = open_store(folder, store_name);
  if (store.broken_link) {
    lock.outcome_ = Outcome::store_broken;
    return lock;
  }
  lock.store_fd_ = store.fd;
  Locked on_store = lock_exclusive(lock.store_fd_);
  if (on_store == Locked::by_another) {
    lock.outcome_ = Outcome::store_in_use;
    return lock;
  }
  if (on_folder == Locked::cannot && on_file == Locked::cannot && on_store == Locked::cannot) return lock;
  lock.outcome_ = Outcome::held;
  lock.listen_on(lock.folder_fd_);
  lock.listen_on(lock.store_fd_);
  if (lock.listen_fds_.empty() && lock.watch_fd_ >= 0) {
    close(lock.watch_fd_);
    lock.watch_fd_ = -1;
  }
  return lock;
}

void InstanceLock::listen_on(int held_fd) {
  SocketAddress address;
  if (held_fd < 0 || !address_of(held_fd, address)) return;
  if (watch_fd_ < 0) watch_fd_ = epoll_create1(EPOLL_CLOEXEC);
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  epoll_event ready{};
  ready.events = EPOLLIN;
  ready.data.fd = listener;
  if (listener >= 0 && watch_fd_ >= 0 &&
      bind(listener, reinterpret_cast<const sockaddr*>(&address.addr), address.length) == 0 &&
      listen(listener, 4) == 0 && epoll_ctl(watch_fd_, EPOLL_CTL_ADD, listener, &ready) == 0) {
    listen_fds_.push_back(listener);
  } else if (listener >= 0) {
    // The locks stay held; a later start just cannot bring this window forward this way.
    close(listener);
  }
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept { *this = std::move(other); }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  std::swap(outcome_, other.outcome_);
  std::swap(folder_fd_, other.folder_fd_);
  std::swap(lock_fd_, other.lock_fd_);
  std::swap(store_fd_, other.store_fd_);
  std::swap(listen_fds_, other.listen_fds_);
  std::swap(watch_fd_, other.watch_fd_);
  std::swap(waiting_, other.waiting_);
  return *this;
}

InstanceLock::~InstanceLock() {
  for (int connection : waiting_) close(connection);
  for (int listener : listen_fds_) close(listener);
  for (int fd : {watch_fd_, store_fd_, lock_fd_, folder_fd_}) {
    if (fd >= 0) close(fd);
  }
}

void InstanceLock::let_go(int connection) {
  close(connection);
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), connection), waiting_.end());
}

bool InstanceLock::take_show_request() {
  if (watch_fd_ < 0) return false;
  bool shown = false;
  epoll_event events[kMaxWaiting + 1];
  int count = epoll_wait(watch_fd_, events, static_cast<int>(std::size(events)), 0);
  for (int i = 0; i < count; ++i) {
    int fd = events[i].data.fd;
    if (std::find(listen_fds_.begin(), listen_fds_.end(), fd) == listen_fds_.end()) {
      if (std::find(waiting_.begin(), waiting_.end(), fd) == waiting_.end()) continue;
      if (std::optional<bool> request = read_request(fd)) {
        shown = shown || *request;
        let_go(fd);
      }
      continue;
    }
    // One connection per turn, so a flood of them still leaves the window's other events their turns.
    int connection = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) continue;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The socket has no file permissions: only the same user may ask.
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
      close(connection);
      continue;
    }
    if (std::optional<bool> request = read_request(connection)) {
      shown = shown || *request;
      close(connection);
      continue;
    }
    epoll_event ready{};
    ready.events = EPOLLIN | EPOLLRDHUP;
    ready.data.fd = connection;
    if (epoll_ctl(watch_fd_, EPOLL_CTL_ADD, connection, &ready) != 0) {
      close(connection);
      continue;
    }
    waiting_.push_back(connection);
    if (waiting_.size() > kMaxWaiting) let_go(waiting_.front());
  }
  return shown;
}

bool InstanceLock::ask_holder_to_show() const {
  if (outcome_ == Outcome::store_in_use) return ask_to_show(store_fd_);
  return outcome_ == Outcome::in_use && ask_to_show(folder_fd_);
}

}  // namespace vestrand::platform
