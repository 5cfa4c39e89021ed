#include "storage.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "database.h"
#include "fs_ops.h"

namespace vestrand {
namespace {

constexpr const char* kSchemaBatch =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=5000; CREATE TABLE IF NOT EXISTS "
    "workspace(id INTEGER PRIMARY KEY CHECK(id=1),data TEXT NOT NULL,updated INTEGER NOT NULL); PRAGMA "
    "user_version=1;";

Status quick_check(sqlite3* db) {
  Statement stmt(db, "PRAGMA quick_check");
  if (!stmt.ok()) return Error{sqlite_message(db)};
  int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_DONE) return Error{kNoRowsMessage};
  if (rc != SQLITE_ROW) return Error{sqlite_message(db)};
  if (sqlite3_column_type(stmt.get(), 0) != SQLITE_TEXT) return Error{"Invalid column type at index 0: expected text"};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
  std::string_view first(text == nullptr ? "" : text, static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
  if (first != "ok") return Error{kIntegrityFailedMessage};
  return ok_status();
}

}  // namespace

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
  if (!user_data.ok()) return Error{user_data.error()};
  return env_data_dir ? std::filesystem::path(*env_data_dir) : user_data.value() / kAppIdentifier;
}

Result<std::unique_ptr<AppState>> setup_storage() { return setup_storage(data_dir_variable(), user_data_dir()); }

Result<std::unique_ptr<AppState>> setup_storage(const std::optional<std::string>& env_data_dir,
                                                const Result<std::filesystem::path>& user_data) {
  Result<std::filesystem::path> chosen = choose_data_dir(env_data_dir, user_data);
  if (!chosen.ok()) return Error{chosen.error()};
  std::filesystem::path data_dir = chosen.value();

  Status made = create_dir_all(data_dir);
  if (!made.ok()) return Error{made.error()};

  std::filesystem::path db_path = data_dir / kDatabaseFileName;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(db_path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db != nullptr ? sqlite_message(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return Error{message};
  }
  auto state = std::make_unique<AppState>();
  state->data_dir = data_dir;
  state->db.connection = db;  // closed by ~AppState on every failure path below

  Status batch = exec_batch(db, kSchemaBatch);
  if (!batch.ok()) return Error{batch.error()};
  Status checked = quick_check(db);
  if (!checked.ok()) return Error{checked.error()};
  return Result<std::unique_ptr<AppState>>(std::move(state));
}

}  // namespace vestrand
