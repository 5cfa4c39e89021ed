#include <grp.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "commands.h"
#include "database.h"
#include "fixtures.h"
#include "workspace_row.h"

namespace vestrand::testing {
namespace {

std::string pragma_text(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK);
  std::string out;
  if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return out;
}

TEST(HostStorage, FirstStartCreatesFolderAndEmptyDatabase) {
  TempDir tmp;
  auto result = setup_storage(std::nullopt, Result<fs::path>(tmp / "xdg"));
  ASSERT_TRUE(result.ok()) << result.error();
  AppState& state = *result.value();
  EXPECT_EQ(state.data_dir, tmp / "xdg" / kAppIdentifier);
  EXPECT_TRUE(fs::is_regular_file(tmp / "xdg" / kAppIdentifier / "vestrand.sqlite"));
  EXPECT_EQ(pragma_text(state.db.connection, "SELECT count(*) FROM workspace"), "0");
  auto loaded = dispatch_command(state, "load_workspace", "{}");
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value().json(), "null");
}

TEST(HostStorage, BatchSettingsApplied) {
  TempDir tmp;
  auto state = open_store(tmp.path());
  ASSERT_TRUE(state);
  sqlite3* db = state->db.connection;
  EXPECT_EQ(pragma_text(db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(pragma_text(db, "PRAGMA synchronous"), "2");
  EXPECT_EQ(pragma_text(db, "PRAGMA busy_timeout"), "5000");
  EXPECT_EQ(pragma_text(db, "PRAGMA user_version"), "1");
  EXPECT_EQ(pragma_text(db, "SELECT sql FROM sqlite_master WHERE name='workspace'"),
            "CREATE TABLE workspace(id INTEGER PRIMARY KEY CHECK(id=1),data TEXT NOT NULL,updated INTEGER NOT NULL)");
}

TEST(HostStorage, DataDirFromVariable) {
  TempDir tmp;
  struct Case {
    const char* label;
    std::string value;  // relative to the temporary folder, which is the working folder here
  } cases[] = {
      {"nested, missing levels", "one/two/three"},
      {"spaces kept", " spaced dir "},
      {"relative", "rel"},
      {"absolute", (tmp / "abs").string()},
  };
  CwdGuard cwd(tmp.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = setup_storage(c.value, Result<fs::path>(tmp / "xdg"));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value()->data_dir.string(), c.value);
    EXPECT_TRUE(fs::is_regular_file(fs::path(c.value) / "vestrand.sqlite"));
  }
  EXPECT_FALSE(fs::exists(tmp / "xdg" / kAppIdentifier));
}

TEST(HostStorage, EmptyVariableUsesWorkingFolder) {
  TempDir tmp;
  CwdGuard cwd(tmp.path());
  auto result = setup_storage(std::string(), Result<fs::path>(tmp / "xdg"));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value()->data_dir.string(), "");
  EXPECT_TRUE(fs::is_regular_file(tmp / "vestrand.sqlite"));
}

TEST(HostStorage, VariableNamingAFileFails) {
  TempDir tmp;
  write_bytes(tmp / "plain-file", "x");
  auto result = setup_storage((tmp / "plain-file").string(), Result<fs::path>(tmp / "xdg"));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find(" (os error "), std::string::npos) << result.error();
  EXPECT_EQ(read_bytes(tmp / "plain-file"), "x");
}

TEST(HostStorage, UnresolvableUserFolderFailsEvenWithVariable) {
  TempDir tmp;
  auto result = setup_storage((tmp / "data").string(), Result<fs::path>(Error{"no home folder"}));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "no home folder");
  EXPECT_FALSE(fs::exists(tmp / "data"));
}

TEST(HostStorage, NonDatabaseFileFailsAtTheBatch) {
  TempDir tmp;
  const std::string junk(8192, 'j');
  write_bytes(tmp / "vestrand.sqlite", junk);
  auto result = setup_storage(tmp.path().string(), Result<fs::path>(tmp / "xdg"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "file is not a database");
  EXPECT_EQ(read_bytes(tmp / "vestrand.sqlite"), junk);
}

// The page size the program makes its databases with; the damage below is placed by it.
constexpr std::size_t kPage = 65536;

// The page size a database file's header gives (bytes 16-17, big-endian; 1 stands for 65536).
std::size_t page_size_of(const std::string& file) {
  std::size_t size = (static_cast<unsigned char>(file[16]) << 8) | static_cast<unsigned char>(file[17]);
  return size == 1 ? 65536 : size;
}

TEST(HostStorage, DamagedDatabaseFailsQuickCheckAndIsLeftAsItWas) {
  TempDir tmp;
  {
    auto state = open_store(tmp.path());
    ASSERT_TRUE(state);
    WorkspaceSpec w;
    ProjectSpec p = project("p1");
    p.name = "\"" + std::string(kPage + kPage / 2, 'n') + "\"";
    w.projects = {p};
    ASSERT_TRUE(save_workspace(*state, w.json()).ok());
  }  // closing checkpoints the log into the database file
  fs::path db = tmp / "vestrand.sqlite";
  std::string bytes = read_bytes(db);
  ASSERT_EQ(page_size_of(bytes), kPage);
  ASSERT_GE(bytes.size(), 3u * kPage);
  // Page 3 is the row's first overflow page; its first four bytes name the next one.
  bytes.replace(2 * kPage, 4, std::string("\x00\x00\xff\xff", 4));
  write_bytes(db, bytes);

  auto result = setup_storage(tmp.path().string(), Result<fs::path>(tmp / "xdg"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Database integrity check failed. Preserve " + tmp.path().string() + " and restore from backup.");
  std::string after = read_bytes(db);
  EXPECT_EQ(after.size(), bytes.size());
  // Re-applying the batch may only bump the header's change counters (offsets 24-27 and 92-95).
  for (std::size_t i = 0; i < after.size(); ++i) {
    bool counter = (i >= 24 && i < 28) || (i >= 92 && i < 96);
    if (!counter && after[i] != bytes[i]) {
      ADD_FAILURE() << "byte " << i << " changed";
      break;
    }
  }
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> folder_bytes(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) out[entry.path().filename().string()] = read_bytes(entry.path());
  return out;
}

// A database holding one save whose project name fills pages 2 and 3, closed again.
std::string make_saved_database(const fs::path& dir) {
  WorkspaceSpec w;
  ProjectSpec p = project("p1");
  p.name = "\"" + std::string(kPage + kPage / 2, 'n') + "\"";
  w.projects = {p};
  auto state = open_store(dir);
  if (!state || !save_workspace(*state, w.json()).ok()) ADD_FAILURE() << "could not save the fixture";
  return w.json();
}

TEST(HostStorage, RefusedStartLeavesTheDamagedFileByteIdentical) {
  struct Case {
    const char* label;
    std::size_t offset;  // into the file
    std::string bytes;
  } cases[] = {
      // Page 2 holds the row; its header's cell count and first cell pointer are made to disagree.
      {"page 2 cell pointer", kPage + 8, std::string("\xff\xf0", 2)},
      {"page 2 free-block chain", kPage + 1, std::string("\x00\x10", 2)},
      {"page 3 overflow link", 2 * kPage, std::string("\x00\x00\xff\xff", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir tmp;
    make_saved_database(tmp.path());
    fs::path db = tmp / "vestrand.sqlite";
    std::string bytes = read_bytes(db);
    ASSERT_EQ(page_size_of(bytes), kPage);
    ASSERT_GE(bytes.size(), 3u * kPage);
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    write_bytes(db, bytes);
    std::map<std::string, std::string> before = folder_bytes(tmp.path());

    auto result = setup_storage(tmp.path().string(), Result<fs::path>(tmp / "xdg"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), integrity_failed_message(tmp.path()));
    EXPECT_TRUE(folder_bytes(tmp.path()) == before) << "the refused start changed the folder";
  }
}

TEST(HostStorage, ADatabaseMadeWithSmallPagesIsRebuiltWithLargeOnesAndKeepsItsRow) {
  struct Case {
    const char* label;
    const char* mode;
  } cases[] = {{"logged", "wal"}, {"rollback journal", "delete"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir tmp;
    WorkspaceSpec w;
    ProjectSpec p = project("p1");
    p.name = "\"" + std::string(3 * kPage, 'n') + "\"";
    w.projects = {p};
    const std::string text = w.json();
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((tmp / "vestrand.sqlite").c_str(), &db), SQLITE_OK);
      std::string made = std::string("PRAGMA page_size=4096; PRAGMA journal_mode=") + c.mode +
                         "; CREATE TABLE workspace(id INTEGER PRIMARY KEY CHECK(id=1),data TEXT NOT NULL,updated INTEGER NOT NULL);";
      ASSERT_EQ(sqlite3_exec(db, made.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_stmt* insert = nullptr;
      sqlite3_prepare_v2(db, "INSERT INTO workspace VALUES(1,?1,7)", -1, &insert, nullptr);
      sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
      sqlite3_finalize(insert);
      sqlite3_close(db);
    }
    ASSERT_EQ(page_size_of(read_bytes(tmp / "vestrand.sqlite")), 4096u);
    {
      auto state = open_store(tmp.path());
      ASSERT_TRUE(state);
      Result<std::optional<std::string>> loaded = load_workspace(*state);
      ASSERT_TRUE(loaded.ok() && loaded.value()) << (loaded.ok() ? "no row" : loaded.error());
      EXPECT_EQ(*loaded.value(), text);
      sqlite3_stmt* mode = nullptr;
      sqlite3_prepare_v2(state->db.connection, "PRAGMA journal_mode", -1, &mode, nullptr);
      ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
      EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
      sqlite3_finalize(mode);
      EXPECT_TRUE(save_workspace(*state, text).ok());
    }
    EXPECT_EQ(page_size_of(read_bytes(tmp / "vestrand.sqlite")), kPage);
  }
}

// The window's first colours come from this read, which runs before the start's own checks and so
// must leave the data folder exactly as it was.
TEST(HostStorage, StoredThemeIsReadWithoutWriting) {
  struct Case {
    const char* label;
    std::optional<std::string> settings;  // nullopt: no row
    std::optional<std::string> theme;
  } cases[] = {
      {"dark", "{\"theme\":\"dark\"}", "dark"},
      {"the last of two", "{\"theme\":\"light\",\"theme\":\"system\"}", "system"},
      {"none", "{}", std::nullopt},
      {"not a string", "{\"theme\":1}", std::nullopt},
      {"no row", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir tmp;
    {
      auto state = open_store(tmp.path());
      ASSERT_TRUE(state);
      if (c.settings) {
        ASSERT_TRUE(save_workspace(*state, workspace_with_settings(*c.settings)).ok());
      }
    }
    std::map<std::string, std::string> before = folder_bytes(tmp.path());
    EXPECT_EQ(stored_theme(tmp.path()), c.theme);
    EXPECT_TRUE(folder_bytes(tmp.path()) == before) << "reading the theme changed the folder";
  }
  TempDir empty;
  EXPECT_EQ(stored_theme(empty / "missing"), std::nullopt);
  EXPECT_FALSE(fs::exists(empty / "missing"));
}

TEST(HostStorage, ValidStartWritesOnlyWhatIsMissing) {
  TempDir tmp;
  make_saved_database(tmp.path());
  std::string bytes = read_bytes(tmp / "vestrand.sqlite");
  {
    auto state = open_store(tmp.path());
    ASSERT_TRUE(state);
    EXPECT_EQ(pragma_text(state->db.connection, "PRAGMA user_version"), "1");
  }
  EXPECT_TRUE(read_bytes(tmp / "vestrand.sqlite") == bytes) << "a start without a save changed the file";

  // A database of another origin gains the log mode, the table and the version.
  TempDir other;
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((other / "vestrand.sqlite").c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE notes(x); PRAGMA user_version=7;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  auto state = open_store(other.path());
  ASSERT_TRUE(state);
  EXPECT_EQ(pragma_text(state->db.connection, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(pragma_text(state->db.connection, "PRAGMA user_version"), "1");
  EXPECT_EQ(pragma_text(state->db.connection, "SELECT count(*) FROM workspace"), "0");
}

// Runs `body` in a child process that cannot write `dir`: as an unprivileged user when run as
// root (who may write anything), else under the folder's own permissions. Answers the child's
// failure text, empty on success.
template <class F>
std::string in_child_without_write_access(F&& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string failure;
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
      failure = "could not drop privileges";
    } else {
      failure = body();
    }
    if (!failure.empty() && write(fds[1], failure.data(), failure.size()) < 0) _exit(2);
    _exit(failure.empty() ? 0 : 1);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && out.empty())) return "the child failed with status " + std::to_string(status);
  return out;
}

void make_read_only(const fs::path& dir) {
  for (const auto& entry : fs::directory_iterator(dir)) {
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
}

TEST(HostStorage, ReadOnlyFolderOpensAndIsNotWritten) {
  const std::string first = workspace_with_settings("{\"n\":1}"), second = workspace_with_settings("{\"n\":2}");
  struct Case {
    const char* label;
    bool log_left;  // the last save is still in the write-ahead log of a program that was killed
  } cases[] = {{"closed cleanly", false}, {"log files left over", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir tmp;
    fs::permissions(tmp.path(), fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
    fs::path dir = tmp / "data";
    std::string expected = first;
    {
      auto state = open_store(dir);
      ASSERT_TRUE(state && save_workspace(*state, first).ok());
      if (c.log_left) {
        state.reset();
        state = open_store(dir);
        ASSERT_TRUE(state && save_workspace(*state, second).ok());
        expected = second;
        fs::create_directory(tmp / "killed");
        for (const char* name : {"vestrand.sqlite", "vestrand.sqlite-wal", "vestrand.sqlite-shm"}) {
          ASSERT_TRUE(fs::exists(dir / name)) << name;
          fs::copy_file(dir / name, tmp / "killed" / name);
        }
      }
    }
    if (c.log_left) dir = tmp / "killed";
    make_read_only(dir);
    std::map<std::string, std::string> before = folder_bytes(dir);

    std::string failure = in_child_without_write_access([&]() -> std::string {
      auto opened = setup_storage(dir.string(), Result<fs::path>(tmp / "xdg"));
      if (!opened.ok()) return "setup_storage: " + opened.error();
      auto loaded = load_workspace(*opened.value());
      if (!loaded.ok() || !loaded.value() || *loaded.value() != expected) return "the stored text did not load";
      if (save_workspace(*opened.value(), first + " ").ok()) return "a save succeeded in a read-only folder";
      return "";
    });
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(folder_bytes(dir) == before) << "the read-only folder was written";
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);  // lets TempDir remove it
  }
}

TEST(HostStorage, RepeatedLargeSavesKeepTheFilesNearTheWorkspaceSize) {
  TempDir tmp;
  const std::size_t size = 40'000'000;
  // c has a's length: it is written over a in place rather than after a is freed.
  const std::string a = workspace_of_size(size), b = workspace_of_size(size - 4096, "b"), c = workspace_of_size(size, "c");
  fs::path db = tmp / "vestrand.sqlite", log = tmp / "vestrand.sqlite-wal";
  auto log_size = [&]() -> std::uintmax_t { return fs::exists(log) ? fs::file_size(log) : 0; };
  // A first start saves one text; the next loads it and saves back a changed one, then others.
  const std::vector<std::vector<const std::string*>> starts = {{&a}, {&b, &a, &c, &c}};
  for (std::size_t start = 0; start < starts.size(); ++start) {
    auto state = open_store(tmp.path());
    ASSERT_TRUE(state);
    ASSERT_TRUE(load_workspace(*state).ok());
    for (const std::string* text : starts[start]) {
      SCOPED_TRACE("start " + std::to_string(start + 1) + ", save of " + std::to_string(text->size()) + " bytes");
      ASSERT_TRUE(save_workspace(*state, *text).ok());
      EXPECT_LT(fs::file_size(db), size + size / 10);
      EXPECT_LE(log_size(), kLogSizeLimitBytes);
      auto loaded = load_workspace(*state);
      ASSERT_TRUE(loaded.ok() && loaded.value());
      EXPECT_TRUE(*loaded.value() == *text) << "the saved text loads back";
    }
  }
}

TEST(HostStorage, UserDataDirFollowsXdgRules) {
  const char* saved_xdg = getenv("XDG_DATA_HOME");
  const char* saved_home = getenv("HOME");
  std::string xdg_copy = saved_xdg ? saved_xdg : "", home_copy = saved_home ? saved_home : "";
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  } cases[] = {
      {"/x/data", "/home/u", "/x/data"},
      {"relative/data", "/home/u", "/home/u/.local/share"},
      {nullptr, "/home/u", "/home/u/.local/share"},
      {"", "/home/v", "/home/v/.local/share"},
  };
  for (const Case& c : cases) {
    if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1); else unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    auto dir = user_data_dir();
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(dir.value(), fs::path(c.expected));
  }
  if (saved_xdg) setenv("XDG_DATA_HOME", xdg_copy.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  if (saved_home) setenv("HOME", home_copy.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
}  // namespace vestrand::testing
