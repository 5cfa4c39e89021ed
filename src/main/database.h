#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app_state.h"
#include "result.h"

namespace vestrand {

inline constexpr const char* kReadRowSql = "SELECT data FROM workspace WHERE id=1";
inline constexpr const char* kNoRowsMessage = "Query returned no rows";
// The write-ahead log is cut back to this size after a checkpoint; larger saves checkpoint at once.
inline constexpr std::size_t kLogSizeLimitBytes = 4 * 1024 * 1024;

// Runs `body(connection)` holding the database lock. A poisoned lock refuses at once; an exception
// leaving the body poisons the lock before it travels on.
template <class F>
auto with_db(AppState& state, F&& body) -> decltype(body(static_cast<sqlite3*>(nullptr))) {
  std::lock_guard<std::mutex> lock(state.db.mutex);
  if (state.db.poisoned) return Error{kPoisonedLockMessage};
  try {
    return body(state.db.connection);
  } catch (...) {
    state.db.poisoned = true;
    throw;
  }
}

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
