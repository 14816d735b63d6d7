#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "lib/call_order.h"
#include "lib/fair_mutex.h"
#include "lib/poisoning_mutex.h"

namespace lumeno {
namespace {

TEST(FairMutex, WaitersGetTheLockInTheOrderTheyAsked) {
  FairLocked<std::vector<int>> order;
  auto first = order.lock();  // hold it while the others queue up
  std::vector<std::thread> waiters;
  for (int i = 0; i < 5; ++i) {
    waiters.emplace_back([&order, i] { order.lock()->push_back(i); });
    // Start the next waiter only once this one is in the queue.
    while (order.queued() < static_cast<std::uint64_t>(i) + 2) std::this_thread::yield();
  }
  { auto released = std::move(first); }
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(*order.lock(), (std::vector<int>{0, 1, 2, 3, 4}));
}

// Turns are taken in one order and their holders run in another: each holder
// records itself between wait() and pass(), and the record must follow the
// order the turns were taken in, whichever turns were dropped unused.
TEST(CallOrder, HoldersGoInTheOrderTheirTurnsWereTaken) {
  struct Case {
    const char* name;
    std::vector<int> start_order;  // which turn's thread starts when
    std::vector<int> dropped;      // turns let go without waiting
  };
  const std::vector<Case> cases = {
      {"started in order", {0, 1, 2, 3}, {}},
      {"started backwards", {3, 2, 1, 0}, {}},
      {"the first dropped last", {1, 2, 3, 0}, {0}},
      {"dropped in the middle, before and after the others", {2, 0, 3, 1}, {1, 2}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    CallOrder order;
    std::vector<std::optional<CallTurn>> turns;
    for (int i = 0; i < 4; ++i) turns.emplace_back(order.take());
    std::mutex record_mutex;
    std::vector<int> record;
    std::vector<std::thread> holders;
    for (const int i : each.start_order) {
      CallTurn turn = std::move(*turns[i]);
      const bool dropped = std::find(each.dropped.begin(), each.dropped.end(), i) != each.dropped.end();
      holders.emplace_back([&, i, dropped, turn = std::move(turn)]() mutable {
        if (dropped) return;  // the turn passes on as the thread's copy goes
        turn.wait();
        {
          std::lock_guard guard(record_mutex);
          record.push_back(i);
        }
        turn.pass();
      });
      // Give each thread a moment to reach its wait before the next starts.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto& holder : holders) holder.join();
    std::vector<int> expected;
    for (int i = 0; i < 4; ++i) {
      if (std::find(each.dropped.begin(), each.dropped.end(), i) == each.dropped.end()) expected.push_back(i);
    }
    EXPECT_EQ(record, expected);
  }
}

TEST(CallOrder, ALaterTurnWaitsUntilTheEarlierPasses) {
  CallOrder order;
  std::optional<CallTurn> first(order.take());
  CallTurn second = order.take();
  std::atomic<bool> second_went = false;
  std::thread waiter([&] {
    second.wait();
    second_went = true;
    second.pass();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(second_went) << "went before the earlier turn passed";
  first->wait();  // the first turn never waits
  first.reset();  // and passes on when dropped
  waiter.join();
  EXPECT_TRUE(second_went);
  // Turns taken after all of them had passed go at once.
  CallTurn third = order.take();
  third.wait();
}

TEST(PoisoningMutex, AHolderThatThrowsPoisonsTheLock) {
  PoisoningMutex<int> guarded;
  EXPECT_EQ(guarded.with_lock([](int& value) { return ++value; }), 1);
  EXPECT_THROW(guarded.with_lock([](int&) -> int { throw std::runtime_error("midway"); }),
               std::runtime_error);
  EXPECT_TRUE(guarded.poisoned());
  const auto later = guarded.with_lock([](int& value) { return value; });
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), "the lock is poisoned");
}

}  // namespace
}  // namespace lumeno
