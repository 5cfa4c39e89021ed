#include "folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vestrand {

FolderWatch::FolderWatch(int dir_fd, std::vector<std::string> names) : names_(std::move(names)) {
  if (dir_fd < 0) return;
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  // Through the open descriptor the watch stays on the folder itself, not on whatever later takes its path.
  const std::string held = "/proc/self/fd/" + std::to_string(dir_fd);
  constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
  if (inotify_add_watch(fd_, held.c_str(), kEvents) < 0) {
    close(fd_);
    fd_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

bool FolderWatch::take_changes() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return changed;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_IGNORED)) {
        changed = true;
      } else if (event->len > 0) {
        const char* name = event->name;
        changed = changed || std::any_of(names_.begin(), names_.end(), [name](const std::string& n) { return n == name; });
      }
    }
  }
}

}  // namespace vestrand
