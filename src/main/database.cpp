/*
 * Detects that the open SQLite database was deleted or swapped on disk, and supplies the helpers
 * for statements, rows and cached facts. remember_database_files records the identity of the
 * database and its log files at start, and database_lost compares them later and latches the first
 * mismatch. check_database_named turns a loss into a refusal after emptying the log, and the
 * AppState destructor makes the same check before closing. The cached facts and the spare text
 * buffer live in AppState under the database lock.
 */
#include "database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage.h"

namespace vestrand {
namespace {

// The entry `name` in the held data folder (or at `name` itself when absolute); `follow` looks through a link.
std::optional<struct stat> entry(const AppState& state, const std::string& name, bool follow) {
  struct stat found {};
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  // Looking up through the descriptor stays with the folder that was opened, even if its path is
  // renamed. fstatat ignores the descriptor for an absolute name, which is how the log files of a
  // linked database are reached.
  int rc = state.data_dir_fd >= 0 ? fstatat(state.data_dir_fd, name.c_str(), &found, flags)
           : follow              ? stat((state.data_dir / name).c_str(), &found)
                                 : lstat((state.data_dir / name).c_str(), &found);
  if (rc != 0) return std::nullopt;
  return found;
}

// An inode number is unique only within its device, so both are kept. A missing file gives
// nullopt, which differs from any recorded id.
std::optional<AppState::FileId> id_of(const std::optional<struct stat>& found) {
  if (!found) return std::nullopt;
  return AppState::FileId{static_cast<std::uint64_t>(found->st_dev), static_cast<std::uint64_t>(found->st_ino)};
}

// Once the loss is seen: the log goes into the program's own file, once, and the connection never checkpoints again.
void give_up_the_log(AppState& state) {
  if (state.log_emptied || state.db.connection == nullptr) return;
  // Set before the checkpoint, so that it is attempted once whatever its result.
  state.log_emptied = true;
  sqlite3_wal_checkpoint_v2(state.db.connection, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Closing the last connection to a database in WAL mode normally runs a checkpoint; this turns
  // that off.
  sqlite3_db_config(state.db.connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

}  // namespace

// The check comes before the close because closing can itself checkpoint the log. The folder
// descriptor goes last, since database_lost looks names up through it.
AppState::~AppState() {
  if (db.connection != nullptr) {
    if (database_lost(*this)) give_up_the_log(*this);
    sqlite3_close_v2(db.connection);
  }
  if (data_dir_fd >= 0) close(data_dir_fd);
}

void remember_database_files(AppState& state) {
  std::optional<struct stat> plain = entry(state, kDatabaseFileName, false);
  state.database_linked = plain && S_ISLNK(plain->st_mode);
  state.database_file = id_of(state.database_linked ? entry(state, kDatabaseFileName, true) : plain);
  // SQLite names the log after the file a link leads to, and after the name itself otherwise.
  const char* opened = state.db.connection != nullptr ? sqlite3_db_filename(state.db.connection, "main") : nullptr;
  state.log_stem = state.database_linked && opened != nullptr ? std::string(opened) : std::string(kDatabaseFileName);
  // A log file that does not exist yet leaves its id empty, and database_lost then skips it. Call
  // this after the connection has created its log files if they are to be compared.
  state.log_file = id_of(entry(state, state.log_stem + "-wal", false));
  state.log_index_file = id_of(entry(state, state.log_stem + "-shm", false));
}

bool database_lost(AppState& state) {
  // Without a recorded database file there is nothing to compare, so only the latched flag counts.
  // A loss already seen is answered without touching the disk.
  if (!state.database_file || state.lost.load()) return state.lost.load();
  // A plain file at start is looked at as itself, which tells in one look both whether it is still plain and which
  // file it is; a link at start is followed.
  std::optional<struct stat> now = entry(state, kDatabaseFileName, state.database_linked);
  bool lost = !now || (!state.database_linked && S_ISLNK(now->st_mode)) || id_of(now) != state.database_file;
  if (!lost && state.log_file) lost = id_of(entry(state, state.log_stem + "-wal", false)) != state.log_file;
  if (!lost && state.log_index_file) lost = id_of(entry(state, state.log_stem + "-shm", false)) != state.log_index_file;
  // The flag is only ever raised here, so putting the old file back does not end the loss.
  if (lost) state.lost.store(true);
  return lost;
}

Status check_database_named(AppState& state) {
  if (!database_lost(state)) return ok_status();
  give_up_the_log(state);
  std::error_code failed;
  const std::filesystem::path database = state.data_dir / kDatabaseFileName;
  // Making the path absolute can fail, for example when the working directory is gone; the message
  // then shows the path as it stands.
  const std::filesystem::path shown = std::filesystem::absolute(database, failed);
  return Error{std::string(kCannotSavePrefix) + "the database " + (failed ? database : shown).string() +
               " was deleted or replaced while Vestrand runs; nothing more is written to it or to a file that took "
               "its name. " + std::string(kKeepWorkAdvice) + "."};
}

// A failed prepare leaves stmt_ null, so ok() is false and the reason is still on the connection
// for sqlite_message. Only the first statement in `sql` is compiled.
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
    // The message is copied before it is freed. Execution stops at the first error, and statements
    // that ran before it keep their effect unless the batch opened a transaction.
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
  // The type is checked before the text is fetched, because sqlite3_column_text would convert a
  // number or blob instead of refusing it.
  if (sqlite3_column_type(stmt.get(), 0) != SQLITE_TEXT) return Error{"Invalid column type at index 0 (data): expected text"};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  // The length is asked for after the text, since fetching the text may convert it and change its
  // byte count.
  int bytes = sqlite3_column_bytes(stmt.get(), 0);
  if (text == nullptr && bytes > 0) return Error{sqlite_message(db)};
  return std::optional<std::string_view>(std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(bytes)));
}

// Takes the lock itself, so a caller already holding it would deadlock; take_spare_text expects it
// held. Only the larger buffer is kept: a 4 MB text replaces a 1 MB spare, while a smaller one
// stays with the caller.
void recycle_text(AppState& state, std::string&& text) {
  std::lock_guard<std::mutex> lock(state.db.mutex);
  if (text.capacity() > state.spare_text.capacity()) state.spare_text = std::move(text);
}

std::string take_spare_text(AppState& state) {
  std::string text = std::move(state.spare_text);
  // A moved-from string has unspecified contents, so the spare is reset explicitly.
  state.spare_text = std::string();
  text.clear();
  return text;
}

// Both numbers are needed: data_version moves when another connection commits, while the total
// change count moves with this connection's own row changes.
std::optional<std::pair<std::int64_t, std::int64_t>> change_mark(sqlite3* db) {
  Statement stmt(db, "PRAGMA data_version");
  if (!stmt.ok() || sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  return std::make_pair(static_cast<std::int64_t>(sqlite3_column_int64(stmt.get(), 0)),
                        static_cast<std::int64_t>(sqlite3_total_changes64(db)));
}

// With facts stored at (3, 10), one more row changed here makes the mark (3, 11) and the result
// null. The returned pointer refers into `state` and holds only until remember_facts runs again.
const WorkspaceFacts* cached_facts(AppState& state, std::optional<std::pair<std::int64_t, std::int64_t>> mark) {
  const auto& stored = state.stored_facts;
  if (!mark || !stored || stored->data_version != mark->first || stored->changes != mark->second) return nullptr;
  return &stored->facts;
}

void remember_facts(AppState& state, std::optional<std::pair<std::int64_t, std::int64_t>> mark, WorkspaceFacts facts) {
  // Facts without a mark could never be checked for age, so the older ones are dropped too.
  if (!mark) {
    state.stored_facts.reset();
    return;
  }
  state.stored_facts = AppState::StoredFacts{mark->first, mark->second, std::move(facts)};
}

std::uint64_t unix_millis(std::chrono::system_clock::time_point t) {
  auto since = t.time_since_epoch();
  // A negative count cast to unsigned would become a huge number. Later times lose their fraction:
  // 1.9996 s gives 1999.
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace vestrand
