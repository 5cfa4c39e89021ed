#include "workspace_row.h"

#include "database.h"
#include "validation.h"

namespace vestrand {
namespace {

constexpr const char* kUpsertSql =
    "INSERT INTO workspace(id,data,updated) VALUES(1,?1,?2) ON CONFLICT(id) DO UPDATE SET data=excluded.data, "
    "updated=excluded.updated";

void rollback(sqlite3* db) { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }

Status upsert(sqlite3* db, std::string_view data, std::uint64_t updated) {
  Statement stmt(db, kUpsertSql);
  if (!stmt.ok()) return Error{sqlite_message(db)};
  if (sqlite3_bind_text64(stmt.get(), 1, data.data(), data.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK ||
      sqlite3_bind_int64(stmt.get(), 2, static_cast<sqlite3_int64>(updated)) != SQLITE_OK) {
    return Error{sqlite_message(db)};
  }
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) return Error{sqlite_message(db)};
  return ok_status();
}

}  // namespace

Result<std::optional<std::string>> load_workspace(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Result<std::optional<std::string>> {
    Statement stmt(db, kReadRowSql);
    Result<std::optional<std::string_view>> row = read_workspace_row(db, stmt);
    if (!row.ok()) return Error{row.error()};
    if (!row.value()) return std::optional<std::string>();
    Result<WorkspaceFacts> valid = validate_workspace(*row.value());
    if (!valid.ok()) return Error{valid.error()};
    return std::optional<std::string>(*row.value());
  });
}

Status save_workspace(AppState& state, std::string_view data) {
  {
    Result<WorkspaceFacts> valid = validate_workspace(data);
    if (!valid.ok()) return Error{valid.error()};
  }
  return with_db(state, [&](sqlite3* db) -> Status {
    Status begun = exec_batch(db, "BEGIN DEFERRED");
    if (!begun.ok()) return begun;
    Status written = upsert(db, data, unix_millis(state.now()));
    if (!written.ok()) {
      rollback(db);
      return written;
    }
    Status committed = exec_batch(db, "COMMIT");
    if (!committed.ok()) {
      if (sqlite3_get_autocommit(db) == 0) rollback(db);
      return committed;
    }
    return ok_status();
  });
}

}  // namespace vestrand
