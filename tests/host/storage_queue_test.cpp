#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "backups.h"
#include "commands.h"
#include "fixtures.h"
#include "json_text.h"
#include "storage_queue.h"

namespace vestrand::testing {
namespace {

using namespace std::chrono_literals;

TEST(StorageQueue, RunsJobsOneAtATimeInPushOrderOffThePushingThread) {
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> on_pusher{false};
  const auto pusher = std::this_thread::get_id();
  {
    StorageQueue queue;
    // Pushed from two threads in turn, each push after the other's, so the order of pushes is known.
    for (int i = 0; i < 200; ++i) {
      auto job = [&, i] {
        if (running.fetch_add(1) != 0) overlapped = true;
        if (std::this_thread::get_id() == pusher) on_pusher = true;
        if (i % 50 == 0) std::this_thread::sleep_for(2ms);  // a slow job holds back the ones behind it
        order.push_back(i);
        running.fetch_sub(1);
      };
      if (i % 2) std::thread([&] { queue.push(job); }).join();
      else queue.push(job);
    }
  }  // the destructor runs what is queued before it returns
  std::vector<int> expected(200);
  for (int i = 0; i < 200; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(on_pusher);
}

TEST(StorageQueue, PushNeverWaitsForARunningJobAndAThrowingJobEndsOnlyItself) {
  StorageQueue queue;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> later_ran;
  queue.push([released] { released.wait(); });
  queue.push([] { throw std::runtime_error("boom"); });
  queue.push([] { throw 5; });
  const auto start = std::chrono::steady_clock::now();
  queue.push([&later_ran] { later_ran.set_value(); });
  // The first job is still held: the pushes above returned without it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  auto later = later_ran.get_future();
  EXPECT_EQ(later.wait_for(50ms), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(later.wait_for(60s), std::future_status::ready);
}

// The host's commands through the queue, as the program runs them: each answer comes back in order, a failed save
// leaves the queue and the stored row as they were, and a backup queued after saves holds the last of them.
class QueuedCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    state = open_store(tmp.path());
    ASSERT_TRUE(state);
  }
  void call(std::string name, std::string args, std::optional<std::string> data = std::nullopt) {
    queue.push([this, name = std::move(name), args = std::move(args), data = std::move(data)] {
      std::optional<std::string_view> text;
      if (data) text = *data;
      auto r = dispatch_command(*state, name, args, text);
      std::lock_guard<std::mutex> lock(mutex);
      answers.push_back(name + " " + (r.ok() ? r.value().json() : "error: " + r.error()));
    });
  }
  std::vector<std::string> finish() {
    std::promise<void> done;
    queue.push([&done] { done.set_value(); });
    done.get_future().wait();
    std::lock_guard<std::mutex> lock(mutex);
    return answers;
  }
  TempDir tmp;
  std::unique_ptr<AppState> state;
  StorageQueue queue;
  std::mutex mutex;
  std::vector<std::string> answers;
};

TEST_F(QueuedCommands, AFailedSaveStopsNothingAndABackupSeesEverySaveBeforeIt) {
  const std::string first = workspace_of_size(3'000'000, "a");
  const std::string last = workspace_of_size(3'000'000, "b");
  call("save_workspace", "{}", first);
  call("save_workspace", "{}", std::string("{\"schemaVersion\":2}"));
  call("save_workspace", "{}", last);
  call("create_backup", "{}");
  call("load_workspace", "{}");
  std::vector<std::string> got = finish();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "save_workspace null");
  EXPECT_EQ(got[1], "save_workspace error: Unsupported workspace schema");
  EXPECT_EQ(got[2], "save_workspace null");
  ASSERT_TRUE(got[3].starts_with("create_backup \"vestrand-")) << got[3];
  EXPECT_EQ(got[4], "load_workspace " + json_string(last));
  std::string name = got[3].substr(std::string("create_backup \"").size());
  name.pop_back();
  auto backup = read_backup(*state, name);
  ASSERT_TRUE(backup.ok()) << backup.error();
  EXPECT_EQ(backup.value(), last);
}

}  // namespace
}  // namespace vestrand::testing
