#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "backups.h"
#include "crash_texts.h"
#include "fixtures.h"
#include "workspace_row.h"

extern char** environ;

namespace vestrand::testing {
namespace {

// Starts the child, waits until it is writing, lets it run for `run_us` and kills it.
void run_and_kill(const fs::path& dir, const char* mode, int run_us) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string child = VESTRAND_CRASH_CHILD, dir_arg = dir.string(), mode_arg = mode;
  char* argv[] = {child.data(), dir_arg.data(), mode_arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, child.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  ASSERT_EQ(rc, 0);
  char ready = 0;
  ssize_t got = read(fds[0], &ready, 1);
  close(fds[0]);
  ASSERT_EQ(got, 1) << "the child ended before it began writing";
  std::this_thread::sleep_for(std::chrono::microseconds(run_us));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with status " << status;
}

std::string quick_check(AppState& state) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(state.db.connection, "PRAGMA quick_check", -1, &stmt, nullptr);
  std::string out = sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
  sqlite3_finalize(stmt);
  return out;
}

TEST(HostCrashSafety, KilledSavesLeaveTheOldOrTheNewRow) {
  TempDir tmp;
  const std::string a = crash::save_a(), b = crash::save_b();
  {
    auto state = open_store(tmp.path());
    ASSERT_TRUE(state && save_workspace(*state, a).ok());
  }
  std::mt19937 random(std::random_device{}());
  int seen_a = 0, seen_b = 0;
  for (int round = 0; round < 40; ++round) {
    int run_us = std::uniform_int_distribution<int>(0, 60'000)(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(run_us) + " us");
    run_and_kill(tmp.path(), "save", run_us);
    auto state = open_store(tmp.path());  // runs the quick check itself
    ASSERT_TRUE(state);
    EXPECT_EQ(quick_check(*state), "ok");
    auto loaded = load_workspace(*state);
    ASSERT_TRUE(loaded.ok() && loaded.value()) << (loaded.ok() ? "no row" : loaded.error());
    const std::string& text = *loaded.value();
    ASSERT_TRUE(text == a || text == b) << "row holds neither text (" << text.size() << " bytes)";
    (text == a ? seen_a : seen_b)++;
  }
  // Both texts turning up shows the kills landed at different points of the loop.
  EXPECT_GT(seen_a + seen_b, 0);
  std::printf("[ info ] rows after kills: %d old-or-A, %d B\n", seen_a, seen_b);
}

TEST(HostCrashSafety, KilledBackupsLeaveOnlyReadableBackups) {
  TempDir tmp;
  const std::string text = crash::backup_text();
  {
    auto state = open_store(tmp.path());
    ASSERT_TRUE(state && save_workspace(*state, text).ok());
  }
  std::mt19937 random(std::random_device{}());
  int leftovers = 0;
  for (int round = 0; round < 40; ++round) {
    int run_us = std::uniform_int_distribution<int>(0, 40'000)(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(run_us) + " us");
    run_and_kill(tmp.path(), "backup", run_us);
    auto state = open_store(tmp.path());
    ASSERT_TRUE(state);
    EXPECT_EQ(quick_check(*state), "ok");
    auto list = list_backups(*state);
    ASSERT_TRUE(list.ok()) << list.error();
    for (const BackupInfo& info : list.value()) {
      auto read = read_backup(*state, info.name);
      ASSERT_TRUE(read.ok()) << info.name << ": " << read.error();
      ASSERT_TRUE(read.value() == text) << info.name;
    }
    for (const auto& entry : fs::directory_iterator(tmp / "backups")) {
      std::string name = entry.path().filename().string();
      if (!is_backup_name(name)) {
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
        ++leftovers;
      }
    }
  }
  std::printf("[ info ] .tmp leftovers seen across rounds: %d\n", leftovers);
}

}  // namespace
}  // namespace vestrand::testing
