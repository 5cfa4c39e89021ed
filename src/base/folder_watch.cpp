/*
 * Turns inotify events into one yes-or-no answer about the names asked for. The constructor and
 * add() both register folders through add_watch, which files the names under the kernel's watch
 * number; take_changes then drains the queue and compares events with that list. While fd_ is
 * negative, add() and take_changes() do nothing.
 */
#include "folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace vestrand {

FolderWatch::FolderWatch(int dir_fd, std::vector<std::string> names) {
  if (dir_fd < 0) {
    failure_ = "the folder could not be opened";
    return;
  }
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    failure_ = std::string("inotify_init1: ") + std::strerror(error);
    if (error == EMFILE) failure_ += "; the user's limit of inotify instances may be used up";
    return;
  }
  // Through the open descriptor the watch stays on the folder itself, not on whatever later takes its path.
  add_watch("/proc/self/fd/" + std::to_string(dir_fd), std::move(names));
  // No entry means the first watch failed, so the instance is closed and fd() gives -1.
  if (names_.empty()) {
    close(fd_);
    fd_ = -1;
  }
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

void FolderWatch::add(const std::string& folder, std::vector<std::string> names) {
  if (fd_ >= 0) add_watch(folder, std::move(names));
}

void FolderWatch::add_watch(const std::string& path, std::vector<std::string> names) {
  constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
  const int wd = inotify_add_watch(fd_, path.c_str(), kEvents);
  if (wd < 0) {
    const int error = errno;
    // The first failure is kept; a later one does not replace it, and folders already watched stay
    // watched.
    if (!failure_.empty()) return;
    failure_ = "inotify_add_watch: " + std::string(std::strerror(error));
    if (error == ENOSPC) failure_ += "; the user's limit of inotify watches may be used up";
    return;
  }
  // A folder asked for twice is one watch, which looks for the names of both.
  auto same = std::find_if(names_.begin(), names_.end(), [wd](const auto& watched) { return watched.first == wd; });
  if (same == names_.end()) {
    names_.emplace_back(wd, std::move(names));
  } else {
    same->second.insert(same->second.end(), names.begin(), names.end());
  }
}

bool FolderWatch::take_changes() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // An empty queue ends the loop here with EAGAIN; stopping earlier would leave the descriptor
    // readable for old events.
    if (got <= 0) return changed;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events vary in length: len counts the name with its padding, so the step must include it
      // to reach the next header.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // An overflow report names no folder or entry, so it has to count as a change by itself.
      if (event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_IGNORED)) {
        changed = true;
      } else if (event->len > 0 && !changed) {
        const std::string_view name = event->name;
        for (const auto& [wd, names] : names_) {
          if (wd == event->wd) changed = std::find(names.begin(), names.end(), name) != names.end();
        }
      }
    }
  }
}

}  // namespace vestrand
