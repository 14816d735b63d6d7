/*
 * Runs queued tasks on threads started on demand. One mutex guards the queue, the worker list and
 * the idle count, and one condition variable serves both the idle workers and a waiting shutdown.
 * An ending worker moves its own thread handle to finished_, and a later spawn() or shutdown joins
 * it, since a thread cannot join itself.
 */
#include "lib/task_pool.h"

#include <cstdio>
#include <exception>
#include <system_error>

namespace lumeno {

TaskPool::TaskPool(Options options) : options_(options) {}

TaskPool::~TaskPool() { shutdown(); }

void TaskPool::shutdown() { (void)shutdown_until(std::chrono::steady_clock::time_point::max()); }

bool TaskPool::shutdown_until(std::chrono::steady_clock::time_point deadline) {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  {
    std::unique_lock lock(mutex_);
    // Workers remove themselves from workers_ as they end; wait for all of them.
    const auto all_ended = [&] { return workers_.empty(); };
    if (deadline == std::chrono::steady_clock::time_point::max()) {
      wake_.wait(lock, all_ended);
    } else if (!wake_.wait_until(lock, deadline, all_ended)) {
      return false;
    }
  }
  join_finished();
  return true;
}

void TaskPool::spawn(std::move_only_function<void()> task) {
  join_finished();
  std::unique_lock lock(mutex_);
  queue_.push_back(std::move(task));
  // The new task is already in the queue here: 2 idle workers are enough for 2 queued tasks, but a
  // third starts a thread. A worker that was notified but has not woken yet still counts as idle,
  // so comparing with the queue's size keeps it from being promised to two tasks.
  if (idle_ >= queue_.size()) {
    lock.unlock();
    wake_.notify_one();
    return;
  }
  try {
    // The lock stays held, so the new worker cannot reach its list entry before the thread is
    // stored there.
    auto self = workers_.emplace(workers_.end());
    *self = std::thread([this, self] { work(self); });
  } catch (const std::system_error& error) {
    // No thread to be had: the task stays queued and the next free worker takes it.
    workers_.pop_back();
    std::fprintf(stderr, "[tasks] could not start a worker: %s\n", error.what());
  }
}

std::size_t TaskPool::worker_count() {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

void TaskPool::work(std::list<std::thread>::iterator self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      // Looked at only once the queue is empty, so a stop still lets the queued tasks run.
      if (stopping_) break;
      ++idle_;
      const bool woken = wake_.wait_for(lock, options_.idle_timeout,
                                        [&] { return !queue_.empty() || stopping_; });
      --idle_;
      // idle_ no longer includes this worker: with kept_idle at 2, a third idle worker sees 2
      // others and ends, while those two see 1 each and stay.
      if (!woken && idle_ >= options_.kept_idle) break;
      continue;
    }
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "[tasks] a task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "[tasks] a task failed with an unknown exception\n");
    }
    task = nullptr;  // release what the task held before taking the lock again
    lock.lock();
  }
  finished_.push_back(std::move(*self));
  workers_.erase(self);
  wake_.notify_all();
}

void TaskPool::join_finished() {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(mutex_);
    finished.swap(finished_);
  }
  // Joined outside the lock, so a thread's last steps hold up neither spawn() nor the other
  // workers.
  for (auto& thread : finished) {
    if (thread.joinable()) thread.join();
  }
}

}  // namespace lumeno
