#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>

#include "lib/task_pool.h"

namespace lumeno {
namespace {

TEST(TaskPool, IdleWorkersAreReusedAndExtraOnesEnd) {
  TaskPool pool({.kept_idle = 1, .idle_timeout = std::chrono::milliseconds(50)});
  constexpr int kTasks = 8;
  std::latch all_running(kTasks);
  std::latch release(1);
  for (int i = 0; i < kTasks; ++i) {
    pool.spawn([&] {
      all_running.count_down();
      release.wait();
    });
  }
  all_running.wait();  // every task runs at once: none waits for a free worker
  EXPECT_EQ(pool.worker_count(), static_cast<std::size_t>(kTasks));
  release.count_down();

  // Without work the extra workers end, down to the one kept idle.
  for (int waited = 0; waited < 500 && pool.worker_count() > 1; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(pool.worker_count(), 1u);

  // The kept worker takes the next task without a new thread.
  std::promise<void> done;
  pool.spawn([&] { done.set_value(); });
  EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_LE(pool.worker_count(), 2u);
}

TEST(TaskPool, ATaskThatThrowsDoesNotStopThePool) {
  TaskPool pool({.kept_idle = 1, .idle_timeout = std::chrono::seconds(10)});
  pool.spawn([] { throw std::runtime_error("task failure"); });
  pool.spawn([] { throw 7; });
  std::promise<void> done;
  pool.spawn([&] { done.set_value(); });
  EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(TaskPool, DestructionFinishesEveryStartedTask) {
  std::atomic<int> finished = 0;
  {
    TaskPool pool;
    for (int i = 0; i < 20; ++i) {
      pool.spawn([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++finished;
      });
    }
  }
  EXPECT_EQ(finished, 20);
}

}  // namespace
}  // namespace lumeno
