#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "validation.h"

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
  // The data folder as opened at start, which stays this program's folder wherever it is moved; -1 when it could
  // not be opened.
  int data_dir_fd = -1;
  // The database file as opened at start; saves go on only while the data folder's `vestrand.sqlite` still names it.
  struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
  };
  std::optional<FileId> database_file;
  // Whether `vestrand.sqlite` was a link at start: a plain file that later turns into one has been moved away.
  bool database_linked = false;
  // The database's name as SQLite names its log and index after it (within the data folder, or absolute when the
  // name was a link), and those two files as they were at start; nullopt where there were none.
  std::string log_stem;
  std::optional<FileId> log_file;
  std::optional<FileId> log_index_file;
  // Set, for good, once the database is seen to be lost to this program (see database_lost); read from any thread.
  std::atomic<bool> lost{false};
  // The log was emptied into the program's own file when the loss was noticed; nothing is checkpointed through the
  // connection after that. Guarded by db.mutex.
  bool log_emptied = false;
  Database db;
  // Wall clock for row and backup times; tests replace it to reach pre-1970 and same-millisecond cases.
  std::chrono::system_clock::time_point (*now)() = &std::chrono::system_clock::now;

  // The facts of the stored text as last read, with the database's mark at that time; used while
  // the mark is unchanged, so the backup commands need not read and parse the whole text again.
  struct StoredFacts {
    std::int64_t data_version = 0;  // moves when another connection commits
    std::int64_t changes = 0;       // moves when this connection changes a row
    WorkspaceFacts facts;
  };
  std::optional<StoredFacts> stored_facts;  // guarded by db.mutex
  // A large text buffer kept between calls: first touches of fresh pages cost far more than the
  // work on them. Guarded by db.mutex.
  std::string spare_text;
  // The text of the last save the page named, with that name, so a later save may carry only its change to it; the
  // name is empty when the last stored text was not named. The next change is composed in `composing`, which swaps
  // with `held_text` once stored. Guarded by db.mutex.
  std::string held_serial;
  std::string held_text;
  std::string composing;

  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;
  // Closes the connection; the program itself keeps its AppState until the process ends.
  ~AppState();
};

}  // namespace vestrand
