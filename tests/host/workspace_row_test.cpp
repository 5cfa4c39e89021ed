#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

#include "commands.h"
#include "fixtures.h"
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

}  // namespace
}  // namespace vestrand::testing
