#include "workspace_row.h"

#include <filesystem>
#include <future>
#include <optional>
#include <system_error>

#include "database.h"
#include "validation.h"

namespace vestrand {
namespace {

constexpr const char* kUpsertSql =
    "INSERT INTO workspace(id,data,updated) VALUES(1,?1,?2) ON CONFLICT(id) DO UPDATE SET data=excluded.data, "
    "updated=excluded.updated";

void rollback(sqlite3* db) { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }

// The size of the write-ahead log file; 0 when there is none.
std::uintmax_t log_bytes(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  if (file == nullptr || *file == '\0') return 0;
  std::error_code missing;
  std::uintmax_t bytes = std::filesystem::file_size(std::string(file) + "-wal", missing);
  return missing ? 0 : bytes;
}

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

// The byte length of the stored text, read from the row's header without loading the text; nullopt when
// there is no row or it cannot be read.
std::optional<std::size_t> stored_text_bytes(sqlite3* db) {
  sqlite3_blob* blob = nullptr;
  std::optional<std::size_t> bytes;
  if (sqlite3_blob_open(db, "main", "workspace", "data", 1, 0, &blob) == SQLITE_OK) {
    bytes = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
  }
  sqlite3_blob_close(blob);
  return bytes;
}

// The stored text read straight into `text`, which SQLite would otherwise copy it into first; false
// when there is no row.
Result<bool> read_row_text(sqlite3* db, std::string& text) {
  Statement stmt(db, "SELECT typeof(data) FROM workspace WHERE id=1");  // the type, without loading the text
  if (!stmt.ok()) return Error{sqlite_message(db)};
  int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) return Error{sqlite_message(db)};
  const unsigned char* type = sqlite3_column_text(stmt.get(), 0);
  if (type == nullptr || std::string_view(reinterpret_cast<const char*>(type)) != "text") {
    return Error{"Invalid column type at index 0 (data): expected text"};
  }
  sqlite3_blob* blob = nullptr;
  if (sqlite3_blob_open(db, "main", "workspace", "data", 1, 0, &blob) != SQLITE_OK) {
    std::string message = sqlite_message(db);
    sqlite3_blob_close(blob);
    return Error{message};
  }
  text.resize(static_cast<std::size_t>(sqlite3_blob_bytes(blob)));
  rc = sqlite3_blob_read(blob, text.data(), static_cast<int>(text.size()), 0);
  std::string message = rc == SQLITE_OK ? std::string() : sqlite_message(db);
  sqlite3_blob_close(blob);
  if (rc != SQLITE_OK) return Error{message};
  return true;
}

}  // namespace

Result<std::optional<std::string>> load_workspace(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Result<std::optional<std::string>> {
    // One read transaction, so the type seen and the text read belong to the same row.
    Status begun = exec_batch(db, "BEGIN DEFERRED");
    if (!begun.ok()) return begun.failure();
    auto mark = change_mark(db);
    // Read into the kept buffer, which becomes the answer; it is kept again when the read fails.
    std::string text = take_spare_text(state);
    Result<bool> found = read_row_text(db, text);
    exec_batch(db, "COMMIT");
    Result<WorkspaceFacts> valid = found.ok() && found.value() ? validate_workspace(text) : Result<WorkspaceFacts>(WorkspaceFacts{});
    if (!found.ok() || !found.value() || !valid.ok()) {
      text.clear();
      if (text.capacity() > state.spare_text.capacity()) state.spare_text = std::move(text);
      if (!found.ok()) return found.failure();
      if (!found.value()) return std::optional<std::string>();
      return valid.failure();
    }
    remember_facts(state, mark, std::move(valid.value()));
    return std::optional<std::string>(std::move(text));
  });
}

namespace {

// Writes `data` as the stored text; `stored` runs under the lock once it is committed.
template <class Stored>
Status write_text(AppState& state, std::string_view data, Stored&& stored) {
  // A large text is checked on a second thread while SQLite writes it, and committed only once the check has
  // passed; a small one is checked first, as a thread would cost more than the check.
  bool large = data.size() >= kLogSizeLimitBytes && data.size() <= kMaxWorkspaceBytes;
  std::future<Result<WorkspaceFacts>> checking;
  std::optional<Result<WorkspaceFacts>> valid;
  if (large) {
    try {
      checking = std::async(std::launch::async, [data] { return validate_workspace(data); });
    } catch (const std::system_error&) {
      large = false;  // no thread to be had: checked first, as a small text is
    }
  }
  if (!large) {
    valid = validate_workspace(data);
    if (!valid->ok()) return valid->failure();
  }
  return with_db(state, [&](sqlite3* db) -> Status {
    // The write lock first, so another writer is waited for; a read that turns into a write would fail at once.
    Status begun = exec_batch(db, "BEGIN IMMEDIATE");
    if (!begun.ok()) return begun;
    // A text of the stored length is written over the stored one in place; any other is written after the
    // stored one is freed, so it reuses its pages instead of growing the file.
    Status written = ok_status();
    if (stored_text_bytes(db) != data.size()) written = exec_batch(db, "UPDATE workspace SET data='' WHERE id=1");
    if (written.ok()) written = upsert(db, data, unix_millis(state.now()));
    if (large) {
      valid = checking.get();
      if (written.ok() && !valid->ok()) written = valid->failure();
    }
    if (!written.ok()) {
      rollback(db);
      return written;
    }
    Status committed = exec_batch(db, "COMMIT");
    if (!committed.ok()) {
      if (sqlite3_get_autocommit(db) == 0) rollback(db);
      return committed;
    }
    remember_facts(state, change_mark(db), std::move(valid->value()));
    stored();
    // Replaced while it was written: the text went into the file that lost the name.
    if (Status still = check_database_named(state); !still.ok()) return still;
    // Only a log past its limit is emptied; the save has succeeded whatever the checkpoint does, and a busy
    // reader only delays it.
    if (log_bytes(db) > kLogSizeLimitBytes) {
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    return ok_status();
  });
}

}  // namespace

Status save_workspace(AppState& state, std::string_view data, std::string_view serial) {
  return write_text(state, data, [&] {
    state.held_serial = serial;
    if (serial.empty()) state.held_text.clear();
    else state.held_text.assign(data);
  });
}

Status save_workspace_change(AppState& state, const TextChange& change, std::string_view text, std::string_view serial) {
  std::string composed;
  Status fits = with_db(state, [&](sqlite3*) -> Status {
    const std::string& held = state.held_text;
    // The sizes are checked before anything is composed, so a change that does not fit its base allocates nothing.
    bool fitting = !state.held_serial.empty() && change.base == state.held_serial && change.from <= change.to &&
                   change.to <= held.size() && text.size() <= kMaxWorkspaceBytes &&
                   change.size == change.from + text.size() + (held.size() - change.to);
    if (!fitting) return Error{std::string(kBaseNotHeldMessage)};
    composed = std::move(state.composing);
    composed.assign(held, 0, change.from);
    composed.append(text);
    composed.append(held, change.to);
    return ok_status();
  });
  if (!fits.ok()) return fits;
  Status saved = write_text(state, composed, [&] {
    state.held_serial = serial;
    state.held_text.swap(composed);
  });
  // The text given way to, or the refused one, serves the next change.
  with_db(state, [&](sqlite3*) -> Status {
    composed.clear();
    state.composing = std::move(composed);
    return ok_status();
  });
  return saved;
}

}  // namespace vestrand
