#include "database.h"

namespace vestrand {

AppState::~AppState() {
  if (db.connection != nullptr) sqlite3_close_v2(db.connection);
}

Statement::Statement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

std::string sqlite_message(sqlite3* db) { return sqlite3_errmsg(db); }

Status exec_batch(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : sqlite_message(db);
    sqlite3_free(message);
    return Error{text};
  }
  return ok_status();
}

Result<std::optional<std::string_view>> read_workspace_row(sqlite3* db, Statement& stmt) {
  if (!stmt.ok()) return Error{sqlite_message(db)};
  int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) return std::optional<std::string_view>();
  if (rc != SQLITE_ROW) return Error{sqlite_message(db)};
  if (sqlite3_column_type(stmt.get(), 0) != SQLITE_TEXT) return Error{"Invalid column type at index 0 (data): expected text"};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  int bytes = sqlite3_column_bytes(stmt.get(), 0);
  if (text == nullptr && bytes > 0) return Error{sqlite_message(db)};
  return std::optional<std::string_view>(std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(bytes)));
}

std::uint64_t unix_millis(std::chrono::system_clock::time_point t) {
  auto since = t.time_since_epoch();
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace vestrand
