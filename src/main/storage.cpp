#include "storage.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database.h"
#include "files.h"
#include "json_text.h"

namespace vestrand {
namespace {

// How much of the stored text's end the theme is looked for in: the settings with room to spare.
constexpr int kThemeTailBytes = 64 * 1024;

// Settings of this connection only; they write nothing to the file. The page cache holds a large workspace's pages
// from one save to the next, so the next one need not read them back to free them.
const std::string kConnectionSettings = "PRAGMA synchronous=FULL; PRAGMA journal_size_limit=" +
                                        std::to_string(kLogSizeLimitBytes) + "; PRAGMA cache_size=-65536;";
// A save rewrites the whole text a page at a time, each page a read or write of its own: with the largest pages a
// workspace of megabytes takes a sixteenth of the calls it takes with SQLite's default.
constexpr const char* kPageBytes = "65536";
constexpr const char* kCreateTableSql =
    "CREATE TABLE IF NOT EXISTS workspace(id INTEGER PRIMARY KEY CHECK(id=1),data TEXT NOT NULL,updated INTEGER NOT "
    "NULL)";

// The first column of the first row of a one-row query, as text.
Result<std::string> query_text(sqlite3* db, const char* sql) {
  Statement stmt(db, sql);
  if (!stmt.ok()) return Error{sqlite_message(db)};
  int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) return Error{kNoRowsMessage};
  if (rc != SQLITE_ROW) return Error{sqlite_message(db)};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  return std::string(text == nullptr ? "" : text, static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
}

Status quick_check(sqlite3* db, const std::filesystem::path& data_dir) {
  Result<std::string> first = query_text(db, "PRAGMA quick_check");
  if (!first.ok()) return first.failure();
  if (first.value() != "ok") return Error{integrity_failed_message(data_dir)};
  return ok_status();
}

// The wait for other copies' locks, then the quick check; neither writes.
Status check_database(sqlite3* db, const std::filesystem::path& data_dir) {
  Status waiting = exec_batch(db, "PRAGMA busy_timeout=5000");
  if (!waiting.ok()) return waiting;
  return quick_check(db, data_dir);
}

Result<sqlite3*> open_database(const std::string& name, int mode) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, mode | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db != nullptr ? sqlite_message(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return Error{message};
  }
  return db;
}

// Whether a read failed because SQLite could not make its log files in a folder it may not write,
// while no log of earlier runs is left there.
bool read_only_folder_without_log(const std::filesystem::path& data_dir, const std::filesystem::path& db_path,
                                  sqlite3* db) {
  int code = sqlite3_extended_errcode(db) & 0xff;
  if (code != SQLITE_READONLY && code != SQLITE_CANTOPEN) return false;
  if (db_path.native().rfind("file:", 0) == 0) return false;  // already a URI of the user's own
  std::error_code ec;
  if (!std::filesystem::is_regular_file(db_path, ec) || std::filesystem::exists(db_path.native() + "-wal", ec)) {
    return false;
  }
  const std::filesystem::path folder = data_dir.empty() ? std::filesystem::path(".") : data_dir;
  return access(folder.c_str(), W_OK) != 0;
}

// A URI that opens the file without locks or log files, for a database that nothing can change.
std::string immutable_uri(const std::filesystem::path& db_path) {
  std::string absolute = std::filesystem::absolute(db_path).string();
  std::string uri = "file:";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : absolute) {
    if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

// A database made with smaller pages is rebuilt with the large ones, once. VACUUM is all or nothing, so a rebuild
// that fails (no room on the disk) leaves the database as it was: whole, only slower to save.
void use_large_pages(sqlite3* db) {
  Result<std::string> page = query_text(db, "PRAGMA page_size");
  if (!page.ok() || page.value() == kPageBytes) return;
  Result<std::string> pages = query_text(db, "PRAGMA page_count");
  // The page size of a database with nothing written yet is simply set; a logged one must leave its log mode first.
  const std::string set = std::string("PRAGMA page_size=") + kPageBytes;
  if (pages.ok() && pages.value() == "0") {
    exec_batch(db, set.c_str());
    return;
  }
  Result<std::string> mode = query_text(db, "PRAGMA journal_mode=DELETE");
  if (!mode.ok() || mode.value() != "delete") return;
  exec_batch(db, (set + "; VACUUM").c_str());
}

// Writes only what is missing: the page size, the log mode, the table and the version, each when it differs.
Status prepare_schema(sqlite3* db) {
  const bool read_only = sqlite3_db_readonly(db, "main") == 1;
  if (!read_only) use_large_pages(db);
  Result<std::string> mode = query_text(db, "PRAGMA journal_mode");
  if (!mode.ok()) return mode.failure();
  if (mode.value() != "wal" && !read_only) {
    Status wal = exec_batch(db, "PRAGMA journal_mode=WAL");
    if (!wal.ok()) return wal;
  }
  Result<std::string> table = query_text(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='workspace'");
  if (!table.ok()) return table.failure();
  if (table.value() == "0") {
    Status created = exec_batch(db, kCreateTableSql);
    if (!created.ok()) return created;
  }
  Result<std::string> version = query_text(db, "PRAGMA user_version");
  if (!version.ok()) return version.failure();
  if (version.value() != "1") return exec_batch(db, "PRAGMA user_version=1");
  return ok_status();
}

}  // namespace

std::string integrity_failed_message(const std::filesystem::path& data_dir) {
  std::error_code failed;
  std::filesystem::path folder = std::filesystem::absolute(data_dir, failed);
  return "Database integrity check failed. Preserve " + (failed ? data_dir : folder).string() +
         " and restore from backup.";
}

Result<std::filesystem::path> held_data_dir(const AppState& state) {
  struct stat held {};
  if (state.data_dir_fd < 0 || fstat(state.data_dir_fd, &held) != 0) return state.data_dir;
  auto names_held = [&held](const std::filesystem::path& path) {
    struct stat now {};
    return stat(path.empty() ? "." : path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino;
  };
  if (names_held(state.data_dir)) return state.data_dir;
  // The system names the open folder's present place; it counts only once that place is seen to be the folder.
  std::error_code failed;
  std::filesystem::path moved =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(state.data_dir_fd), failed);
  if (!failed && moved.is_absolute() && names_held(moved)) return moved;
  std::filesystem::path shown = std::filesystem::absolute(state.data_dir, failed);
  return Error{std::string(kCannotSavePrefix) + "the data folder " + (failed ? state.data_dir : shown).string() +
               " was moved or deleted while Vestrand runs, and its new place cannot be found. " +
               std::string(kKeepWorkAdvice) + "."};
}

std::optional<std::string> stored_theme(const std::filesystem::path& data_dir) {
  std::filesystem::path db_path = data_dir / kDatabaseFileName;
  std::error_code missing;
  if (!std::filesystem::is_regular_file(db_path, missing)) return std::nullopt;
  // Without a log the file alone holds every committed change, and an immutable read leaves no log files behind.
  bool logged = std::filesystem::exists(db_path.native() + "-wal", missing);
  Result<sqlite3*> opened =
      open_database(logged ? db_path.string() : immutable_uri(db_path), SQLITE_OPEN_READONLY);
  if (!opened.ok()) return std::nullopt;
  // The page writes the settings last, so the end of the text holds them; reading only that end keeps
  // a large workspace from delaying the window.
  std::string tail;
  sqlite3_blob* blob = nullptr;
  if (sqlite3_blob_open(opened.value(), "main", "workspace", "data", 1, 0, &blob) == SQLITE_OK) {
    int size = sqlite3_blob_bytes(blob);
    int from = std::max(0, size - kThemeTailBytes);
    tail.resize(static_cast<std::size_t>(size - from));
    if (sqlite3_blob_read(blob, tail.data(), size - from, from) != SQLITE_OK) tail.clear();
  }
  sqlite3_blob_close(blob);
  sqlite3_close_v2(opened.value());

  constexpr std::string_view kSettings = "\"settings\":";
  std::size_t at = tail.rfind(kSettings);
  if (at == std::string::npos) return std::nullopt;
  rapidjson::Document settings;
  settings.Parse<rapidjson::kParseStopWhenDoneFlag>(tail.data() + at + kSettings.size(), tail.size() - at - kSettings.size());
  if (settings.HasParseError()) return std::nullopt;
  const rapidjson::Value* theme = find_member(settings, "theme");
  if (theme == nullptr || !theme->IsString()) return std::nullopt;
  return std::string(as_view(*theme));
}

Result<std::filesystem::path> user_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".local" / "share";
  std::vector<char> buffer(16384);
  passwd pw;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
    return std::filesystem::path(found->pw_dir) / ".local" / "share";
  }
  return Error{"could not resolve the per-user data folder: neither XDG_DATA_HOME nor a home folder is known"};
}

std::optional<std::string> data_dir_variable() {
  const char* raw = std::getenv("VESTRAND_DATA_DIR");
  return raw != nullptr ? std::optional<std::string>(raw) : std::nullopt;
}

Result<std::filesystem::path> choose_data_dir(const std::optional<std::string>& env_data_dir,
                                              const Result<std::filesystem::path>& user_data) {
  // The per-user folder must resolve even when the variable names the folder.
  if (!user_data.ok()) return user_data.failure();
  return env_data_dir ? std::filesystem::path(*env_data_dir) : user_data.value() / kAppIdentifier;
}

Result<std::unique_ptr<AppState>> setup_storage() { return setup_storage(data_dir_variable(), user_data_dir()); }

Result<std::unique_ptr<AppState>> setup_storage(const std::optional<std::string>& env_data_dir,
                                                const Result<std::filesystem::path>& user_data) {
  Result<std::filesystem::path> chosen = choose_data_dir(env_data_dir, user_data);
  if (!chosen.ok()) return chosen.failure();
  std::filesystem::path data_dir = chosen.value();

  Status made = create_dir_all(data_dir);
  if (!made.ok()) return made.failure();

  std::filesystem::path db_path = data_dir / kDatabaseFileName;
  Result<sqlite3*> opened = open_database(db_path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!opened.ok()) return opened.failure();
  sqlite3* db = opened.value();
  auto state = std::make_unique<AppState>();
  state->data_dir = data_dir;
  state->data_dir_fd = open(data_dir.empty() ? "." : data_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  state->db.connection = db;  // closed by ~AppState on every failure path below

  // Nothing is written before the check has passed, so a refused database stays exactly as it was.
  Status checked = check_database(db, data_dir);
  if (!checked.ok() && read_only_folder_without_log(data_dir, db_path, db)) {
    // SQLite cannot read a logged database in a folder where it cannot make its log files; with
    // no log left over, the file alone holds every committed change.
    sqlite3_close_v2(db);
    state->db.connection = nullptr;
    Result<sqlite3*> reopened = open_database(immutable_uri(db_path), SQLITE_OPEN_READONLY);
    if (!reopened.ok()) return reopened.failure();
    db = state->db.connection = reopened.value();
    checked = check_database(db, data_dir);
  }
  if (!checked.ok()) return checked.failure();
  Status settings = exec_batch(db, kConnectionSettings.c_str());
  if (!settings.ok()) return settings.failure();
  Status prepared = prepare_schema(db);
  if (!prepared.ok()) return prepared.failure();
  // With the log files made, so a later look can tell whether they are still the ones the connection writes.
  remember_database_files(*state);
  return Result<std::unique_ptr<AppState>>(std::move(state));
}

}  // namespace vestrand
