#include "storage_queue.h"

#include <system_error>

namespace vestrand {
namespace {

void run_guarded(const StorageQueue::Job& job) {
  try {
    job();
  } catch (...) {
    // The job has answered what it could; the jobs behind it still run.
  }
}

}  // namespace

StorageQueue::StorageQueue() {
  try {
    worker_ = std::thread([this] { work(); });
    threaded_ = true;
  } catch (const std::system_error&) {
    threaded_ = false;
  }
}

StorageQueue::~StorageQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
}

void StorageQueue::push(Job job) {
  if (!threaded_) {
    std::lock_guard<std::recursive_mutex> lock(inline_);
    run_guarded(job);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void StorageQueue::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    run_guarded(job);
  }
}

}  // namespace vestrand
