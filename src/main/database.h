#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app_state.h"
#include "result.h"

namespace vestrand {

inline constexpr const char* kReadRowSql = "SELECT data FROM workspace WHERE id=1";
inline constexpr const char* kNoRowsMessage = "Query returned no rows";
// The write-ahead log is cut back to this size after a checkpoint; larger saves checkpoint at once.
inline constexpr std::size_t kLogSizeLimitBytes = 4 * 1024 * 1024;

// How every refusal of a database that was deleted or replaced under the program begins; the page knows it by this.
inline constexpr std::string_view kCannotSavePrefix = "Vestrand can no longer save: ";
// What still keeps the work of the open window when nothing more can be stored.
inline constexpr std::string_view kKeepWorkAdvice =
    "Your work is still in this window: keep each project with \"Gem som…\" in its menu on the dashboard, then close "
    "Vestrand with \"Luk uden at gemme\"";

// Records what the database and its log files are at start, for database_lost to compare with later.
void remember_database_files(AppState& state);

// Whether the database is lost to this program: the data folder no longer names the file it opened (the folder was
// deleted, another file took the name, or a link took the place of a plain file, even a link to the same file), or the
// log files beside it are no longer the ones it writes. Once seen it stays so. Takes no lock; safe on any thread.
bool database_lost(AppState& state);

// Refuses once the database is lost: nothing more is then read or written through the connection. The first refusal
// empties the program's log into its own file, so that no reader of a file that took the name takes this program's
// pages into it; after that the connection never checkpoints again, not even at its close, since the log's name now
// belongs to the other file and whatever another writer commits there is its own. Hold the lock.
Status check_database_named(AppState& state);

// Runs `body(connection)` holding the database lock. A poisoned lock refuses at once, and so does a lost database:
// a read through the connection would then read the log that by name belongs to the file that took the name, another
// program's workspace. An exception leaving the body poisons the lock before it travels on.
template <class F>
auto with_db(AppState& state, F&& body) -> decltype(body(static_cast<sqlite3*>(nullptr))) {
  std::lock_guard<std::mutex> lock(state.db.mutex);
  if (state.db.poisoned) return Error{kPoisonedLockMessage};
  try {
    if (Status named = check_database_named(state); !named.ok()) return named.failure();
    return body(state.db.connection);
  } catch (...) {
    state.db.poisoned = true;
    throw;
  }
}

// Hands a text that a command returned back for the next large read to reuse.
void recycle_text(AppState& state, std::string&& text);
// A buffer for a large read: the kept one when there is one (its capacity intact). Hold the lock.
std::string take_spare_text(AppState& state);

// The database's change mark: read before reading the row, so a text never looks newer than it is.
std::optional<std::pair<std::int64_t, std::int64_t>> change_mark(sqlite3* db);
// Cached facts when the mark is still the one they were read at. Hold the lock.
const WorkspaceFacts* cached_facts(AppState& state, std::optional<std::pair<std::int64_t, std::int64_t>> mark);
void remember_facts(AppState& state, std::optional<std::pair<std::int64_t, std::int64_t>> mark, WorkspaceFacts facts);

// Prepared statement finalised when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string sqlite_message(sqlite3* db);

// Executes a batch of statements, discarding any rows they return.
Status exec_batch(sqlite3* db, const char* sql);

// Runs the read statement and views the stored text in SQLite's own buffer, which stays valid while
// `stmt` (prepared from kReadRowSql) lives and is not stepped again; nullopt when there is no row.
Result<std::optional<std::string_view>> read_workspace_row(sqlite3* db, Statement& stmt);

// Milliseconds since 1970 of `t`, truncated; 0 for times before 1970.
std::uint64_t unix_millis(std::chrono::system_clock::time_point t);

}  // namespace vestrand
