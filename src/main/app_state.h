#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

struct sqlite3;

namespace vestrand {

// The one SQLite connection of the process, used only while `mutex` is held.
// `poisoned` is set when a command ends abnormally (an exception) while holding the lock;
// every later command then refuses to touch the connection.
struct Database {
  std::mutex mutex;
  sqlite3* connection = nullptr;
  bool poisoned = false;
};

inline constexpr const char* kPoisonedLockMessage =
    "database lock poisoned: an earlier command failed while holding it";

// The host's single state record, created by setup_storage and kept for the life of the process.
struct AppState {
  std::filesystem::path data_dir;
  Database db;
  // Wall clock for row and backup times; tests replace it to reach pre-1970 and same-millisecond cases.
  std::chrono::system_clock::time_point (*now)() = &std::chrono::system_clock::now;

  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;
  // Closes the connection; the program itself keeps its AppState until the process ends.
  ~AppState();
};

}  // namespace vestrand
