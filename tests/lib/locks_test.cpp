#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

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
