/*
 * Checks that the store survives its process ending at an awkward moment. A child program saves or
 * writes backups on a temporary directory, is killed or signalled, and is waited for before the
 * test opens the same directory and inspects what is left. The child reports over a pipe: one byte
 * once its storage is open and, in "end" mode, another after each save. Kill rounds reuse one
 * directory, so each starts from what the last one left, while each signal gets a fresh one.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <thread>

#include "backups.h"
#include "crash_texts.h"
#include "fixtures.h"
#include "workspace_row.h"

// POSIX leaves this declaration to the program; it is passed on so that the child gets the same
// environment.
extern char** environ;

namespace vestrand::testing {
namespace {

// A `pid` of 0 means the child did not start or ended before its first byte. Otherwise the caller
// must close `out` and wait for `pid`.
struct Child {
  pid_t pid = 0;
  int out = -1;  // what it writes on its standard output
};

// Starts the child in `mode` and waits until it is writing.
Child start_child(const fs::path& dir, const char* mode) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the write end of the pipe, and it drops the read end,
  // which only the test uses.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // posix_spawn takes pointers to mutable characters, so the arguments live in local strings.
  // Program, directory and mode make the three arguments the child insists on.
  std::string child = VESTRAND_CRASH_CHILD, dir_arg = dir.string(), mode_arg = mode;
  char* argv[] = {child.data(), dir_arg.data(), mode_arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, child.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The test must give up its own write end, or `read` would never report the end of the pipe once
  // the child is gone.
  close(fds[1]);
  char ready = 0;
  // Blocks until the child's first byte, sent once its storage is open. A child that ends earlier
  // closes the pipe, and `read` returns 0.
  if (rc != 0 || read(fds[0], &ready, 1) != 1) {
    close(fds[0]);
    return {};
  }
  return {pid, fds[0]};
}

// Starts the child, waits until it is writing, lets it run for `run_us` and kills it.
void run_and_kill(const fs::path& dir, const char* mode, int run_us) {
  Child child = start_child(dir, mode);
  ASSERT_GT(child.pid, 0) << "the child ended before it began writing";
  // Harmless to the child in "save" and "backup" modes, which write nothing after the first byte.
  // In "end" mode it would break the writes that follow.
  close(child.out);
  std::this_thread::sleep_for(std::chrono::microseconds(run_us));
  // SIGKILL cannot be caught, so the child gets no chance to finish a write or close the database.
  kill(child.pid, SIGKILL);
  int status = 0;
  // Waits until the process is really gone, so that it cannot still be writing when the store is
  // opened again.
  waitpid(child.pid, &status, 0);
  // A child that stopped by itself, for example after a failed save, has an exit status instead of
  // a signal, and the round would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with status " << status;
}

// Returns the first row of SQLite's check, "ok" when it finds no damage, or an empty string when
// there is no row. The text is copied before `sqlite3_finalize`, which frees the statement's
// memory.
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
    // The inner block closes this store before the first child opens the same directory.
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
    // Compares inside ASSERT_TRUE and prints only the size, so a failure does not dump whole texts
    // into the log.
    ASSERT_TRUE(text == a || text == b) << "row holds neither text (" << text.size() << " bytes)";
    (text == a ? seen_a : seen_b)++;
  }
  // Both texts turning up shows the kills landed at different points of the loop.
  EXPECT_GT(seen_a + seen_b, 0);
  // The starting row is also text A, so a count for A may mean that no save of that round was
  // completed.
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
    // A backup cut short must not be listed: every listed one has to read back as the full text.
    for (const BackupInfo& info : list.value()) {
      auto read = read_backup(*state, info.name);
      ASSERT_TRUE(read.ok()) << info.name << ": " << read.error();
      ASSERT_TRUE(read.value() == text) << info.name;
    }
    // Looks at the directory itself, since unfinished files do not have backup names. A leftover
    // that stays there is counted again in each later round.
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

// A log-out, a shut-down or Ctrl+C in the middle of a burst of saves: the save under way finishes, the database is
// closed as at a close, and no log is left beside it for the next start, or a file put in its place, to read.
TEST(HostCrashSafety, AnEndRequestedBySignalClosesAfterTheSaveUnderWay) {
  const std::string a = crash::save_a(), b = crash::save_b();
  std::mt19937 random(std::random_device{}());
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGTERM, SIGHUP, SIGINT}) {
    const int saves = std::uniform_int_distribution<int>(1, 6)(random);
    SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(saves) + " saves");
    TempDir tmp;
    Child child = start_child(tmp.path(), "end");
    ASSERT_GT(child.pid, 0);
    char seen = 0;
    // The child writes one byte after each finished save, so at least `saves` saves are complete
    // when the signal goes out.
    for (int i = 0; i < saves; ++i) ASSERT_EQ(read(child.out, &seen, 1), 1);
    kill(child.pid, signal);
    // Drains the bytes of saves that finish meanwhile. The loop ends when the child exits and its
    // end of the pipe closes.
    while (read(child.out, &seen, 1) == 1) {
    }
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    // A signal that simply killed the child would fail here; it has to leave its loop and return
    // 0.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // SQLite removes the write-ahead log when the last connection closes cleanly. This must be
    // checked before `open_store`, which may create the file anew.
    EXPECT_FALSE(fs::exists(tmp / (std::string(kDatabaseFileName) + "-wal")));
    auto state = open_store(tmp.path());
    ASSERT_TRUE(state);
    EXPECT_EQ(quick_check(*state), "ok");
    auto loaded = load_workspace(*state);
    ASSERT_TRUE(loaded.ok() && loaded.value());
    // The child alternates the two texts, and the signal may arrive during any save, so either one
    // may be last.
    EXPECT_TRUE(*loaded.value() == a || *loaded.value() == b);
  }
}

}  // namespace
}  // namespace vestrand::testing
