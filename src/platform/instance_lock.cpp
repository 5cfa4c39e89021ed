#include "instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace vestrand::platform {
namespace {

// The whole of a show request; anything else a connection sends is ignored.
constexpr char kShowRequest = 'S';
// How long a connection may take to send its request; the window waits meanwhile.
constexpr int kRequestWaitMs = 200;

struct SocketAddress {
  sockaddr_un addr{};
  socklen_t length = 0;
};

// An abstract socket named after the lock file's identity, so every path to one folder meets the same name and
// nothing is left on disk.
bool address_of(int lock_fd, SocketAddress& out) {
  struct stat file {};
  if (fstat(lock_fd, &file) != 0) return false;
  std::string name = "dk.vestrand.app/" + std::to_string(file.st_dev) + "/" + std::to_string(file.st_ino);
  out.addr.sun_family = AF_UNIX;
  out.addr.sun_path[0] = '\0';
  std::memcpy(out.addr.sun_path + 1, name.data(), name.size());
  out.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

int open_lock_file(const std::filesystem::path& folder, bool create) {
  const std::string file = (folder / kInstanceLockFileName).string();
  int fd = create ? open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600) : -1;
  // A lock file that may only be read still takes the lock.
  if (fd < 0) fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

}  // namespace

InstanceLock InstanceLock::take(const std::filesystem::path& folder) {
  InstanceLock lock;
  int fd = open_lock_file(folder, true);
  if (fd < 0) return lock;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    lock.outcome_ = errno == EWOULDBLOCK ? Outcome::in_use : Outcome::unavailable;
    close(fd);
    return lock;
  }
  lock.outcome_ = Outcome::held;
  lock.lock_fd_ = fd;
  SocketAddress address;
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener >= 0 && address_of(fd, address) &&
      bind(listener, reinterpret_cast<const sockaddr*>(&address.addr), address.length) == 0 && listen(listener, 4) == 0) {
    lock.listen_fd_ = listener;
  } else if (listener >= 0) {
    close(listener);  // the folder stays held; a later start just cannot bring this window forward
  }
  return lock;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept { *this = std::move(other); }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  std::swap(outcome_, other.outcome_);
  std::swap(lock_fd_, other.lock_fd_);
  std::swap(listen_fd_, other.listen_fd_);
  return *this;
}

InstanceLock::~InstanceLock() {
  if (listen_fd_ >= 0) close(listen_fd_);
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool InstanceLock::take_show_request() const {
  if (listen_fd_ < 0) return false;
  int connection = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (connection < 0) return false;
  bool shown = false;
  ucred peer{};
  socklen_t size = sizeof peer;
  // The socket has no file permissions: only the same user may ask.
  if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid()) {
    pollfd ready{connection, POLLIN, 0};
    char request[2];
    if (poll(&ready, 1, kRequestWaitMs) == 1) {
      shown = recv(connection, request, sizeof request, MSG_DONTWAIT) == 1 && request[0] == kShowRequest;
    }
  }
  close(connection);
  return shown;
}

bool ask_holder_to_show(const std::filesystem::path& folder) {
  int fd = open_lock_file(folder, false);
  if (fd < 0) return false;
  SocketAddress address;
  bool named = address_of(fd, address);
  close(fd);
  if (!named) return false;
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  bool sent = connect(s, reinterpret_cast<const sockaddr*>(&address.addr), address.length) == 0 &&
              send(s, &kShowRequest, 1, MSG_NOSIGNAL) == 1;
  close(s);
  return sent;
}

}  // namespace vestrand::platform
