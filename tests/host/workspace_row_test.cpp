#include <poll.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include "backups.h"
#include "commands.h"
#include "database.h"
#include "fixtures.h"
#include "folder_watch.h"
#include "json_text.h"
#include "workspace_row.h"

namespace vestrand::testing {
namespace {

using Clock = std::chrono::system_clock;

Clock::time_point fixed_time;
Clock::time_point fixed_now() { return fixed_time; }

sqlite3_int64 stored_updated(AppState& state) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(state.db.connection, "SELECT updated FROM workspace WHERE id=1", -1, &stmt, nullptr);
  sqlite3_int64 value = -1;
  if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return value;
}

std::string load_text(AppState& state) {
  auto loaded = load_workspace(state);
  if (!loaded.ok()) return "error: " + loaded.error();
  return loaded.value() ? *loaded.value() : "<none>";
}

class HostWorkspaceRow : public ::testing::Test {
 protected:
  void SetUp() override {
    state = open_store(tmp.path());
    ASSERT_TRUE(state);
  }
  TempDir tmp;
  std::unique_ptr<AppState> state;
};

TEST_F(HostWorkspaceRow, RoundTripIsByteForByte) {
  EXPECT_EQ(load_text(*state), "<none>");
  WorkspaceSpec w;
  ProjectSpec p = project("ø-1");
  p.name = "\"Tab\\tQuote\\\" – ’ \\u00e6 😀\"";
  p.extra = "\"zeta\":1,   \"alpha\" :\n 2";
  w.projects = {p};
  std::string text = "  " + w.json() + "\n";
  ASSERT_TRUE(save_workspace(*state, text).ok());
  EXPECT_EQ(load_text(*state), text);
}

TEST_F(HostWorkspaceRow, SecondSaveReplacesTextAndTime) {
  state->now = &fixed_now;
  fixed_time = Clock::time_point(std::chrono::milliseconds(1'700'000'000'123));
  ASSERT_TRUE(save_workspace(*state, workspace_with_settings("{\"n\":1}")).ok());
  EXPECT_EQ(stored_updated(*state), 1'700'000'000'123);
  fixed_time = Clock::time_point(std::chrono::microseconds(1'700'000'000'456'999));  // truncated, not rounded
  ASSERT_TRUE(save_workspace(*state, workspace_with_settings("{\"n\":2}")).ok());
  EXPECT_EQ(stored_updated(*state), 1'700'000'000'456);
  EXPECT_EQ(load_text(*state), workspace_with_settings("{\"n\":2}"));
}

TEST_F(HostWorkspaceRow, ClockBefore1970StoresZero) {
  state->now = &fixed_now;
  fixed_time = Clock::time_point(std::chrono::milliseconds(-86'400'000));
  ASSERT_TRUE(save_workspace(*state, WorkspaceSpec().json()).ok());
  EXPECT_EQ(stored_updated(*state), 0);
}

TEST_F(HostWorkspaceRow, FailedSaveKeepsPreviousRow) {
  const std::string first = workspace_with_settings("{}");
  ASSERT_TRUE(save_workspace(*state, first).ok());

  WorkspaceSpec bad;
  bad.schema_version = "2";
  auto rejected = save_workspace(*state, bad.json());
  ASSERT_FALSE(rejected.ok());
  EXPECT_EQ(rejected.error(), "Unsupported workspace schema");
  EXPECT_EQ(load_text(*state), first);

  // A large text is checked while it is written; a refused one is rolled back whole, of any length.
  std::string large = workspace_of_size(5'000'000), wrong_version = large, broken = large;
  wrong_version.replace(wrong_version.find("\"schemaVersion\":1"), 17, "\"schemaVersion\":2");
  broken.back() = ']';
  ASSERT_TRUE(save_workspace(*state, large).ok());
  for (const auto& [text, message] : {std::pair{wrong_version, std::string("Unsupported workspace schema")},
                                      std::pair{broken, std::string("Missing a comma or '}' after an object member at line 1 column 5000000")},
                                      std::pair{broken.substr(0, 4'500'000), std::string("Missing a closing quotation mark in string at line 1 column 4500001")}}) {
    auto refused = save_workspace(*state, text);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), message);
    EXPECT_EQ(sqlite3_get_autocommit(state->db.connection), 1);
    EXPECT_TRUE(load_text(*state) == large);
  }
  ASSERT_TRUE(save_workspace(*state, first).ok());

  // A failure inside the transaction rolls back and leaves no transaction open.
  ASSERT_EQ(sqlite3_exec(state->db.connection,
                         "CREATE TRIGGER refuse BEFORE UPDATE ON workspace BEGIN SELECT RAISE(ABORT,'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  auto failed = save_workspace(*state, workspace_with_settings("{\"later\":true}"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "refused");
  EXPECT_EQ(sqlite3_get_autocommit(state->db.connection), 1);
  EXPECT_EQ(load_text(*state), first);
}

// Another process's write transaction is waited for up to the 5 s busy timeout; past it the save fails and the
// previous row stays.
TEST_F(HostWorkspaceRow, WaitsForAnotherWriterUpToTheBusyTimeout) {
  struct Case {
    std::chrono::milliseconds held;
    bool saved;
  };
  for (const Case& c : {Case{std::chrono::milliseconds(1000), true}, Case{std::chrono::milliseconds(7000), false}}) {
    SCOPED_TRACE(c.held.count());
    const std::string first = workspace_with_settings("{}");
    const std::string later = workspace_with_settings("{\"later\":true}");
    ASSERT_TRUE(save_workspace(*state, first).ok());
    std::promise<bool> locked;
    std::thread holder([&] {
      sqlite3* other = nullptr;
      bool began = sqlite3_open((tmp / "vestrand.sqlite").c_str(), &other) == SQLITE_OK &&
                   sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
      locked.set_value(began);
      std::this_thread::sleep_for(c.held);
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    });
    ASSERT_TRUE(locked.get_future().get());
    auto began = std::chrono::steady_clock::now();
    Status result = save_workspace(*state, later);
    auto waited = std::chrono::steady_clock::now() - began;
    holder.join();
    EXPECT_EQ(result.ok(), c.saved);
    EXPECT_EQ(sqlite3_get_autocommit(state->db.connection), 1);
    if (c.saved) {
      EXPECT_GE(waited, c.held - std::chrono::milliseconds(100));
      EXPECT_EQ(load_text(*state), later);
    } else {
      EXPECT_EQ(result.error(), "database is locked");
      EXPECT_GE(waited, std::chrono::milliseconds(4900));
      EXPECT_EQ(load_text(*state), first);
    }
  }
}

TEST_F(HostWorkspaceRow, InvalidStoredRowIsReportedAndNeverChanged) {
  ASSERT_EQ(sqlite3_exec(state->db.connection,
                         "INSERT INTO workspace(id,data,updated) VALUES(1,'{\"schemaVersion\":2}',5)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(load_text(*state), "error: Unsupported workspace schema");
  EXPECT_EQ(stored_updated(*state), 5);
  ASSERT_TRUE(save_workspace(*state, WorkspaceSpec().json()).ok());
  EXPECT_EQ(load_text(*state), WorkspaceSpec().json());
}

TEST_F(HostWorkspaceRow, LargestTextRoundTrips) {
  const std::string text = workspace_of_size(50'000'000, "\xC3\xB8\\\"");
  ASSERT_TRUE(save_workspace(*state, text).ok());
  auto loaded = dispatch_command(*state, "load_workspace", "");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value().json(), json_string(text));
  EXPECT_EQ(load_text(*state), text);
}

// Another program on the file at `at`, SQLite's own shell: locks are the process's, so it must be one of its own.
// `still_running` leaves the log as a program that has not ended yet does, instead of folding it into the file as the
// last one to close a database does.
std::string shell_on(const fs::path& at, const std::string& sql, bool still_running = false) {
  std::string out;
  const std::string options = still_running ? "-cmd '.dbconfig no_ckpt_on_close on' " : "";
  if (FILE* shell = popen(("sqlite3 " + options + "'" + at.string() + "' \"" + sql + "\" 2>&1").c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, shell)) > 0;) out.append(chunk, n);
    pclose(shell);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (still_running && out.rfind("   no_ckpt_on_close on\n", 0) == 0) out.erase(0, out.find('\n') + 1);
  return out;
}

std::string row_at(const fs::path& at, bool still_running = false) {
  return shell_on(at, "SELECT data FROM workspace WHERE id=1;", still_running);
}

// A data folder in a fresh temporary folder whose store has saved `text`.
struct SavedStore {
  explicit SavedStore(const std::string& text) {
    if (state && !save_workspace(*state, text).ok()) state.reset();
  }
  TempDir tmp;
  fs::path folder = tmp / "data";
  fs::path database = folder / kDatabaseFileName;
  std::unique_ptr<AppState> state = open_store(folder);
};

// A database of another program's making (an older copy restored, a synced copy), renamed into place at `database`:
// with the program's own page size, so a log of either fits the other.
void put_restore_in_place(const fs::path& tmp, const fs::path& database) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((tmp / "restore.sqlite").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA page_size=65536; PRAGMA journal_mode=WAL; CREATE TABLE workspace(id INTEGER PRIMARY KEY CHECK(id=1),data "
                         "TEXT NOT NULL,updated INTEGER NOT NULL); INSERT INTO workspace VALUES(1,'restored',7);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  fs::rename(tmp / "restore.sqlite", database);
}

// The database's file deleted or replaced under the running program: every save is refused with the message, and
// nothing of this program reaches a file that took the name, neither then nor once it closes, with or without a save
// tried. The untouched case still saves.
TEST(HostWorkspaceRowGone, ASaveIsRefusedOnceTheDatabaseIsNoLongerTheFileTheFolderNames) {
  enum class Change { none, folder_deleted, replaced, replaced_and_read, replaced_and_closed };
  struct Case {
    const char* name;
    Change change;
  };
  const std::string first = workspace_with_settings("{\"n\":1}");
  const std::string later = workspace_with_settings("{\"n\":2}");
  for (const Case& c : {Case{"nothing changed", Change::none}, Case{"data folder deleted", Change::folder_deleted},
                        Case{"replaced by a rename", Change::replaced},
                        Case{"replaced, then read by another program", Change::replaced_and_read},
                        Case{"replaced, then closed without a save", Change::replaced_and_closed}}) {
    SCOPED_TRACE(c.name);
    SavedStore saved_store(first);
    const fs::path &tmp = saved_store.tmp.path(), &folder = saved_store.folder, &database = saved_store.database;
    auto& state = saved_store.state;
    ASSERT_TRUE(state);

    if (c.change == Change::folder_deleted) fs::remove_all(folder);
    if (c.change != Change::none && c.change != Change::folder_deleted) put_restore_in_place(tmp, database);
    // Another program finds no lock on the new file; what it leaves there is the new file's from then on.
    const std::string replaced = c.change == Change::replaced_and_read ? row_at(database) : "restored";
    if (c.change == Change::replaced_and_closed) {
      state.reset();
      EXPECT_EQ(row_at(database), "restored");
      continue;
    }
    const std::string before = c.change == Change::folder_deleted ? "" : read_bytes(database);

    Status saved = save_workspace(*state, later);
    if (c.change == Change::none) {
      ASSERT_TRUE(saved.ok()) << saved.error();
      EXPECT_EQ(load_text(*state), later);
      state.reset();
      EXPECT_EQ(row_at(database), later);
      continue;
    }
    ASSERT_FALSE(saved.ok());
    const std::string gone = "Vestrand can no longer save: the database " + database.string() +
                             " was deleted or replaced while Vestrand runs";
    EXPECT_EQ(saved.error().rfind(gone, 0), 0u) << saved.error();
    EXPECT_NE(saved.error().find("\"Gem som…\""), std::string::npos) << saved.error();
    // Tried again, it is refused again.
    EXPECT_EQ(save_workspace(*state, later).error(), saved.error());
    if (c.change == Change::folder_deleted) {
      state.reset();
      EXPECT_FALSE(fs::exists(folder));
      continue;
    }
    // A backup into the standard folder would sit among the new file's own.
    EXPECT_EQ(create_backup(*state).error(), saved.error());
    EXPECT_FALSE(fs::exists(folder / "backups"));
    EXPECT_EQ(read_bytes(database), before);
    EXPECT_EQ(row_at(database), replaced);

    state.reset();
    EXPECT_EQ(row_at(database), replaced);
  }
}

// What the program does once the database is lost to it, whether or not a save comes: the watch on the data folder
// sees it, the log is given up into the program's own file once and never again, so another writer's commits to a
// file that took the name stay its own; a link put at the name or the log deleted by hand counts as lost, and the
// file the next start reads holds the last save.
TEST(HostWorkspaceRowGone, TheLossIsNoticedAtOnceAndTheLogGivenUpOnce) {
  enum class Change { none, replaced, replaced_then_written, link_at_name, log_deleted };
  struct Case {
    const char* name;
    Change change;
  };
  const std::string first = workspace_with_settings("{\"n\":1}");
  const std::string later = workspace_with_settings("{\"n\":2}");
  for (const Case& c : {Case{"nothing changed, another program read it", Change::none},
                        Case{"replaced, nothing saved after", Change::replaced},
                        Case{"replaced, then written by another program", Change::replaced_then_written},
                        Case{"moved away, a link to it put at its name", Change::link_at_name},
                        Case{"its log deleted by hand", Change::log_deleted}}) {
    SCOPED_TRACE(c.name);
    SavedStore saved_store(first);
    const fs::path &tmp = saved_store.tmp.path(), &database = saved_store.database;
    auto& state = saved_store.state;
    ASSERT_TRUE(state);
    const std::string name = kDatabaseFileName;
    FolderWatch watch(state->data_dir_fd, {name, name + "-wal", name + "-shm"});
    ASSERT_GE(watch.fd(), 0);

    switch (c.change) {
      case Change::none:
        EXPECT_EQ(row_at(database), first);
        break;
      case Change::replaced:
      case Change::replaced_then_written:
        put_restore_in_place(tmp, database);
        break;
      case Change::link_at_name:
        fs::rename(database, tmp / "moved.sqlite");
        fs::create_symlink(tmp / "moved.sqlite", database);
        break;
      case Change::log_deleted:
        fs::remove(database.string() + "-wal");
        fs::remove(database.string() + "-shm");
        break;
    }
    // The watch reports it without a save: what the program then does is what it does on the folder's report.
    pollfd ready{watch.fd(), POLLIN, 0};
    const bool reported = poll(&ready, 1, c.change == Change::none ? 0 : 2000) == 1 && watch.take_changes();
    EXPECT_EQ(reported, c.change != Change::none);
    EXPECT_EQ(database_lost(*state), c.change != Change::none);
    Status noticed = with_db(*state, [&](sqlite3*) { return check_database_named(*state); });
    EXPECT_EQ(noticed.ok(), c.change == Change::none);
    if (c.change == Change::none) {
      ASSERT_TRUE(save_workspace(*state, later).ok());
      state.reset();
      EXPECT_EQ(row_at(database), later);
      continue;
    }
    // Nothing of the program's log reaches a file that took the name; a file it still has holds its last save.
    // The other programs keep running meanwhile, their commits in the log that the name gives them.
    const std::string own = c.change == Change::replaced || c.change == Change::replaced_then_written ? "restored" : first;
    EXPECT_EQ(row_at(database, true), own);
    std::string theirs = own;
    FILE* writer = nullptr;
    if (c.change == Change::replaced_then_written) {
      theirs = "theirs";
      writer = popen(("sqlite3 '" + database.string() + "' >/dev/null 2>&1").c_str(), "w");
      ASSERT_NE(writer, nullptr);
      fputs("UPDATE workspace SET data='theirs' WHERE id=1;\n", writer);
      fflush(writer);
      for (int tries = 0; tries < 500 && row_at(database, true) != theirs; ++tries) {
      }
    }
    // The page's retries, a backup and the end of the program take nothing away from it.
    for (int retry = 0; retry < 3; ++retry) {
      Status saved = save_workspace(*state, later);
      EXPECT_FALSE(saved.ok());
      if (saved.ok()) break;
      EXPECT_EQ(saved.error().rfind(std::string(kCannotSavePrefix), 0), 0u) << saved.error();
    }
    EXPECT_FALSE(create_backup(*state).ok());
    EXPECT_EQ(row_at(database, true), theirs);
    if (writer != nullptr) pclose(writer);
    state.reset();
    EXPECT_EQ(row_at(database), theirs);
  }
}

}  // namespace
}  // namespace vestrand::testing
