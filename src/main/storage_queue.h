#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vestrand {

// Runs the host's storage commands on a thread of their own, one at a time and in the order they were pushed, so
// the window's thread never waits for a database or file write.
class StorageQueue {
 public:
  using Job = std::function<void()>;

  // Starts the thread; where none can be had, jobs run at once on the pushing thread, still in order.
  StorageQueue();
  // Runs every job already pushed, then ends the thread.
  ~StorageQueue();
  StorageQueue(const StorageQueue&) = delete;
  StorageQueue& operator=(const StorageQueue&) = delete;

  // Queues `job` behind every job pushed before it. A job that throws ends only itself.
  void push(Job job);

 private:
  void work();

  std::mutex mutex_;
  std::recursive_mutex inline_;  // orders jobs run on the pushing thread when there is no worker
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  bool threaded_ = false;
  std::thread worker_;
};

}  // namespace vestrand
