#include <sqlite3.h>
#include <unistd.h>

#include "commands.h"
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

TEST(HostStorage, DamagedDatabaseFailsQuickCheckAndIsLeftAsItWas) {
  TempDir tmp;
  {
    auto state = open_store(tmp.path());
    ASSERT_TRUE(state);
    WorkspaceSpec w;
    ProjectSpec p = project("p1");
    p.name = "\"" + std::string(20000, 'n') + "\"";
    w.projects = {p};
    ASSERT_TRUE(save_workspace(*state, w.json()).ok());
  }  // closing checkpoints the log into the database file
  fs::path db = tmp / "vestrand.sqlite";
  std::string bytes = read_bytes(db);
  ASSERT_GT(bytes.size(), 3u * 4096);
  // Page 3 is the row's first overflow page; its first four bytes name the next one.
  bytes.replace(2 * 4096, 4, std::string("\x00\x00\xff\xff", 4));
  write_bytes(db, bytes);

  auto result = setup_storage(tmp.path().string(), Result<fs::path>(tmp / "xdg"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Database integrity check failed. Preserve AppData and restore from backup.");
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
