#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>

#include "backups.h"
#include "commands.h"
#include "database.h"
#include "database_watch.h"
#include "fixtures.h"
#include "json_text.h"
#include "workspace_row.h"

extern char** environ;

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

// A data folder in a fresh temporary folder whose store has saved `text`; `linked`, its database is a link from the
// start to a file in another folder.
struct SavedStore {
  explicit SavedStore(const std::string& text, bool linked = false) {
    if (linked) {
      target = tmp / "elsewhere" / "kept.sqlite";
      fs::create_directories(target.parent_path());
      fs::create_directories(folder);
      write_bytes(target, "");
      fs::create_symlink(target, database);
    }
    state = open_store(folder);
    if (state && !save_workspace(*state, text).ok()) state.reset();
  }
  TempDir tmp;
  fs::path folder = tmp / "data";
  fs::path database = folder / kDatabaseFileName;
  // The file the database's name leads to.
  fs::path target = database;
  std::unique_ptr<AppState> state;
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

// Another program writing the file at `at` through SQLite's shell; it runs, its connection open, until it is ended or
// killed.
class OtherWriter {
 public:
  OtherWriter(const fs::path& at, const std::string& sql) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "sqlite3", file = at.string();
    char* argv[] = {program.data(), file.data(), nullptr};
    if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    input_ = fds[1];
    const std::string line = sql + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      ADD_FAILURE() << "sqlite3 took no input";
    }
  }
  ~OtherWriter() { end(); }
  bool running() const { return pid_ > 0; }
  // Killed: whatever it committed stays in the log it leaves behind.
  void kill_it() {
    if (pid_ > 0) kill(pid_, SIGKILL);
    end();
  }
  void end() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int input_ = -1;
};

// Waits until another program that opens `at` reads `want`, within a limit a busy machine meets.
void wait_for_row(const fs::path& at, const std::string& want) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (row_at(at, true) != want && std::chrono::steady_clock::now() < limit) {
  }
  ASSERT_EQ(row_at(at, true), want);
}

// The test process's descriptors used up for the time it lives, so the system gives no new one (no watch either).
class NoMoreDescriptors {
 public:
  NoMoreDescriptors() {
    getrlimit(RLIMIT_NOFILE, &kept_);
    const int lowest_free = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(lowest_free);
    rlimit lowered = kept_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~NoMoreDescriptors() { setrlimit(RLIMIT_NOFILE, &kept_); }

 private:
  rlimit kept_{};
};

// Everything written to `file` so far.
std::string all_of(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
  return text;
}

// What the program does once the database is lost to it, whether or not a save comes: the watch on every name the
// database lives under sees it (a linked database's target and its log included), the log is given up into the
// program's own file once and never again, so another writer's commits to a file that took the name stay its own, even
// across the program's end; no command reads through the connection any more, so the other writer's workspace and its
// backup folder are never taken for the program's own. A link put at the name or the log deleted by hand counts as
// lost; the file the program's own name leads to holds its last save, as a kill now would leave it; a file put in its
// place is left as it was put there. Without a watch to be had, that is said once and the next save looks instead.
TEST(HostWorkspaceRowGone, TheLossIsNoticedAtOnceAndTheLogGivenUpOnce) {
  enum class Change {
    none, replaced, link_at_name, log_deleted, target_log_deleted, target_replaced, replaced_unwatched
  };
  // Another program that commits to the file at the name once the loss is noticed: still running when the program
  // ends, or killed before, its log left.
  enum class Other { none, running, killed };
  struct Case {
    const char* name;
    Change change;
    Other other = Other::none;
    bool linked = false;  // the database's name a link from the start, to a file in a folder of its own
  };
  const std::string first = workspace_with_settings("{\"n\":1}");
  const std::string later = workspace_with_settings("{\"n\":2}");
  set_folder_opener("true");
  for (const Case& c :
       {Case{"nothing changed, another program read it", Change::none},
        Case{"linked from the start, nothing changed", Change::none, Other::none, true},
        Case{"replaced, nothing saved after", Change::replaced},
        Case{"replaced, then written by another program still running", Change::replaced, Other::running},
        Case{"replaced, then written by another program that was killed", Change::replaced, Other::killed},
        Case{"moved away, a link to it put at its name", Change::link_at_name},
        Case{"its log deleted by hand", Change::log_deleted},
        Case{"its log deleted by hand, then written by another program still running", Change::log_deleted,
             Other::running},
        Case{"its log deleted by hand, then written by another program that was killed", Change::log_deleted,
             Other::killed},
        Case{"linked from the start, its target's log deleted", Change::target_log_deleted, Other::none, true},
        Case{"linked from the start, its target's log deleted, then written by another program that was killed",
             Change::target_log_deleted, Other::killed, true},
        Case{"linked from the start, a copy renamed over its target", Change::target_replaced, Other::none, true},
        Case{"replaced, no watch to be had", Change::replaced_unwatched}}) {
    SCOPED_TRACE(c.name);
    SavedStore saved_store(first, c.linked);
    const fs::path &tmp = saved_store.tmp.path(), &folder = saved_store.folder, &database = saved_store.database;
    const fs::path& file = saved_store.target;
    auto& state = saved_store.state;
    ASSERT_TRUE(state);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> warnings(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(warnings);
    std::unique_ptr<FolderWatch> watch;
    if (c.change == Change::replaced_unwatched) {
      NoMoreDescriptors used_up;
      watch = watch_database(*state, warnings.get());
    } else {
      watch = watch_database(*state, warnings.get());
    }
    const bool watched = c.change != Change::replaced_unwatched;
    ASSERT_EQ(watch->fd() >= 0, watched);
    const std::string database_shown = fs::absolute(database).string();
    EXPECT_EQ(all_of(warnings.get()),
              watched ? ""
                      : "Vestrand cannot watch the database " + database_shown +
                            " for deletion or replacement (inotify_init1: Too many open files; the user's limit of "
                            "inotify instances may be used up): a deleted or replaced database will only be noticed "
                            "at the next save or close request\n");

    std::string put_there;  // the bytes of a file put in place of the program's
    switch (c.change) {
      case Change::none:
        EXPECT_EQ(row_at(database), first);
        break;
      case Change::replaced:
      case Change::replaced_unwatched:
      case Change::target_replaced:
        put_restore_in_place(tmp, file);
        put_there = read_bytes(file);
        break;
      case Change::link_at_name:
        fs::rename(database, tmp / "moved.sqlite");
        fs::create_symlink(tmp / "moved.sqlite", database);
        break;
      case Change::log_deleted:
      case Change::target_log_deleted:
        fs::remove(file.string() + "-wal");
        fs::remove(file.string() + "-shm");
        break;
    }
    // The watch reports it without a save, and the program does what it does on the watch's report; without a watch
    // the next save finds it.
    pollfd ready{watch->fd(), POLLIN, 0};
    const bool reported =
        watched && poll(&ready, 1, c.change == Change::none ? 0 : 10'000) == 1 && watch->take_changes();
    EXPECT_EQ(reported, watched && c.change != Change::none);
    Status noticed = ok_status();
    if (reported) noticed = with_db(*state, [&](sqlite3*) { return check_database_named(*state); });
    if (!watched) noticed = save_workspace(*state, later);
    EXPECT_EQ(noticed.ok(), c.change == Change::none);
    EXPECT_EQ(database_lost(*state), c.change != Change::none);
    if (c.change == Change::none) {
      ASSERT_TRUE(save_workspace(*state, later).ok());
      EXPECT_EQ(load_text(*state), later);
      state.reset();
      EXPECT_EQ(row_at(database), later);
      continue;
    }
    const std::string lost = noticed.ok() ? std::string() : noticed.error();
    EXPECT_EQ(
        lost.rfind(std::string(kCannotSavePrefix) + "the database " + database_shown + " was deleted or replaced", 0),
        0u)
        << lost;
    // Nothing of the program's log reaches a file that took the name; a file it still has holds its last save.
    const bool put_in_place = !put_there.empty();
    const std::string own = put_in_place ? "restored" : first;
    EXPECT_EQ(row_at(database, true), own);
    // Another program opens the file put there and ends, as the last one on it: it finds it as it was put there.
    if (put_in_place && c.other == Other::none) {
      EXPECT_EQ(row_at(database), own);
      EXPECT_EQ(read_bytes(file), put_there);
    }
    // Another program commits to the file now at the name, which names its backup folder in the settings.
    const fs::path their_backups = tmp / "their-backups";
    const std::string theirs =
        workspace_with_settings("{\"backupDirectory\":" + json_string(their_backups.string()) + "}");
    std::optional<OtherWriter> writer;
    if (c.other != Other::none) {
      writer.emplace(database, "UPDATE workspace SET data='" + theirs + "' WHERE id=1;");
      ASSERT_TRUE(writer->running());
      wait_for_row(database, theirs);
      if (c.other == Other::killed) writer->kill_it();
    }
    const std::string now_there = writer ? theirs : own;
    // The page's retries, each command that reads the database, and the end of the program take nothing from it and
    // read nothing of it: each refuses with the lost state's text.
    for (int retry = 0; retry < 3; ++retry) EXPECT_EQ(save_workspace(*state, later).error(), lost);
    for (const auto& [command, args] :
         {std::pair{"load_workspace", ""}, std::pair{"list_backups", ""}, std::pair{"create_backup", ""},
          std::pair{"open_backup_folder", ""}, std::pair{"read_backup", "{\"name\":\"vestrand-1.backup\"}"}}) {
      SCOPED_TRACE(command);
      Result<Reply> answer = dispatch_command(*state, command, args);
      EXPECT_FALSE(answer.ok()) << answer.value().body.substr(0, 200);
      if (!answer.ok()) {
        EXPECT_EQ(answer.error(), lost);
      }
    }
    EXPECT_FALSE(fs::exists(their_backups));
    EXPECT_FALSE(fs::exists(folder / "backups"));
    EXPECT_EQ(row_at(database, true), now_there);
    // The program ends, the other program still running or its log left behind: what it committed stays.
    state.reset();
    EXPECT_EQ(row_at(database, true), now_there);
    if (writer) writer->end();
    EXPECT_EQ(row_at(database), now_there);
    if (put_in_place && !writer) {
      EXPECT_EQ(read_bytes(file), put_there);
    }
  }
  set_folder_opener("xdg-open");
}

}  // namespace
}  // namespace vestrand::testing
