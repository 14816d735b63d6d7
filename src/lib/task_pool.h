#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace lumeno {

// The pool every command call and background run is started on.
//
// Guarantees: spawn() never runs the task itself and never waits for it. A task
// starts at once on an idle worker, or on a new worker when none is idle, so a
// task that blocks (on a process, a pipe, the network, a lock) never delays
// another one. Workers idle for longer than `idle_timeout` end, down to
// `kept_idle` of them. There is no order between tasks. An exception that
// escapes a task is logged and the worker goes on.
//
// The destructor lets every started and queued task finish, then joins.
class TaskPool {
 public:
  struct Options {
    std::size_t kept_idle = 2;
    std::chrono::milliseconds idle_timeout{10'000};
  };

  TaskPool() : TaskPool(Options{}) {}
  explicit TaskPool(Options options);
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;
  ~TaskPool();

  void spawn(std::move_only_function<void()> task);

  // Lets every started and queued task finish and joins the workers, as the
  // destructor does; for an owner whose tasks borrow objects that go before
  // the pool. A task spawned afterwards still runs, on a worker that ends
  // with it.
  void shutdown();

  // shutdown() that waits until `deadline` at most. Returns whether every
  // task ended; if not, the tasks still running keep their workers, and the
  // owner must not destroy the pool or what they borrow (the program ends
  // around them instead).
  bool shutdown_until(std::chrono::steady_clock::time_point deadline);

  // Workers alive now (for tests and the benchmark).
  std::size_t worker_count();

 private:
  void work(std::list<std::thread>::iterator self);
  void join_finished();

  const Options options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::move_only_function<void()>> queue_;
  std::list<std::thread> workers_;
  std::vector<std::thread> finished_;  // ended workers, joined by the next spawn or the destructor
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace lumeno
