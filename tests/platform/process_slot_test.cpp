#include "lib/process_slot.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "test_helpers.h"

namespace lumeno {
namespace {

using namespace std::chrono_literals;
using platform::ChildProcess;
using platform::ExitStatus;

// A `cat` reading a pipe we hold: it runs until we close its input (a normal
// end, code 0) or something kills it, so the two are easy to tell apart. Under
// `timeout` it ends by itself (code 124) should a faulty stop never kill it,
// so the test fails instead of hanging.
struct Held {
  std::shared_ptr<ChildProcess> process;
  platform::UniqueFd input;

  static Held start() {
    platform::ProcessSpec spec;
    spec.program = "timeout";
    spec.arguments = {"20", "cat"};
    spec.stdin_mode = platform::StdinMode::Pipe;
    auto started = platform::test::start_or_fail(spec);
    return Held{std::move(started.process), std::move(started.stdin_pipe)};
  }

  bool running() {
    auto status = process->wait_for(0ms);
    return status && !*status;
  }

  // Ends it the normal way and reports how it ended.
  std::optional<ExitStatus> finish() {
    input.reset();
    return platform::test::end_of(*process);
  }
};

bool killed(const std::optional<ExitStatus>& status) {
  return status && status->signal == SIGKILL;
}

TEST(ProcessSlot, StoppingAnEmptySlotSucceeds) {
  ProcessSlot slot;
  EXPECT_TRUE(slot.empty());
  EXPECT_TRUE(slot.take_and_kill());
  EXPECT_TRUE(slot.take_and_kill());
  EXPECT_TRUE(slot.empty());
}

TEST(ProcessSlot, TakingBackLeavesTheProcessRunning) {
  ProcessSlot slot;
  auto held = Held::start();
  ASSERT_TRUE(held.process);

  slot.park(held.process);
  EXPECT_TRUE(slot.holds(*held.process));
  EXPECT_FALSE(slot.empty());
  EXPECT_TRUE(slot.take_back(*held.process));
  EXPECT_TRUE(slot.empty());
  EXPECT_FALSE(slot.take_back(*held.process)) << "already taken back";
  EXPECT_EQ(held.process.use_count(), 1) << "the slot kept a reference";

  EXPECT_TRUE(held.running());
  const auto status = held.finish();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

TEST(ProcessSlot, ParkingOverAProcessReleasesItAndAStopReachesOnlyTheNewOne) {
  ProcessSlot slot;
  auto older = Held::start();
  auto newer = Held::start();
  ASSERT_TRUE(older.process && newer.process);

  slot.park(older.process);
  slot.park(newer.process);
  EXPECT_FALSE(slot.holds(*older.process));
  EXPECT_TRUE(slot.holds(*newer.process));
  EXPECT_EQ(older.process.use_count(), 1) << "the slot kept the released process";
  EXPECT_TRUE(older.running());

  ASSERT_TRUE(slot.take_and_kill());
  EXPECT_TRUE(slot.empty());
  auto newer_status = newer.process->wait_for(0ms);
  ASSERT_TRUE(newer_status && *newer_status) << "take_and_kill returned before the end";
  EXPECT_EQ((**newer_status).signal, SIGKILL);

  EXPECT_TRUE(older.running());
  const auto older_status = older.finish();
  ASSERT_TRUE(older_status);
  EXPECT_TRUE(older_status->success());
}

// A stop command and a second stop (or a closing window) can arrive together.
TEST(ProcessSlot, TwoStopsAtOnceBothSucceedAndTheProcessEndsOnce) {
  ProcessSlot slot;
  auto held = Held::start();
  ASSERT_TRUE(held.process);
  slot.park(held.process);

  std::latch go(2);
  std::vector<std::expected<void, std::string>> results(2);
  std::vector<std::thread> stoppers;
  for (int i = 0; i < 2; ++i) {
    stoppers.emplace_back([&, i] {
      go.arrive_and_wait();
      results[i] = slot.take_and_kill();
    });
  }
  for (auto& stopper : stoppers) stopper.join();

  for (const auto& result : results) EXPECT_TRUE(result) << result.error();
  EXPECT_TRUE(slot.empty());
  auto status = held.process->wait_for(0ms);
  ASSERT_TRUE(status && *status);
  EXPECT_EQ((**status).signal, SIGKILL);
}

TEST(ProcessSlot, StoppingAProcessThatAlreadyEndedTakesItOutWithoutError) {
  struct Case {
    const char* name;
    bool collected_first;
  };
  for (const Case c : {Case{"collected by its owner", true}, Case{"ended, not yet collected", false}}) {
    SCOPED_TRACE(c.name);
    auto started = platform::test::start_or_fail(platform::test::shell("exit 5"));
    ASSERT_TRUE(started.process);
    const auto pidfd = platform::test::watch(started.process->id());
    if (c.collected_first) {
      ASSERT_TRUE(started.process->wait());
    } else {
      platform::test::wait_until_ended_uncollected(pidfd);
    }
    ProcessSlot slot;
    slot.park(started.process);
    auto stopped = slot.take_and_kill();
    EXPECT_TRUE(stopped) << stopped.error();
    EXPECT_TRUE(slot.empty());
    const auto status = started.process->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 5);
  }
}

TEST(ProcessSlot, TakeBackLeavesWhatAnotherOwnerParkedMeanwhile) {
  ProcessSlot slot;
  auto mine = Held::start();
  auto theirs = Held::start();
  ASSERT_TRUE(mine.process && theirs.process);

  slot.park(mine.process);
  slot.park(theirs.process);
  EXPECT_FALSE(slot.take_back(*mine.process));
  EXPECT_TRUE(slot.holds(*theirs.process));

  EXPECT_TRUE(slot.take_back(*theirs.process));
  EXPECT_TRUE(mine.finish());
  EXPECT_TRUE(theirs.finish());
}

// The owner's side of a stop: it parked its process and blocked on its own
// reference; the stop must get through to it and the owner must see the end.
TEST(ProcessSlot, OwnerWaitingOnItsProcessSeesTheStop) {
  ProcessSlot slot;
  auto held = Held::start();
  ASSERT_TRUE(held.process);
  slot.park(held.process);

  std::optional<ExitStatus> owner_saw;
  bool owner_took_back = true;
  std::thread owner([&, process = held.process] {
    if (auto status = process->wait()) owner_saw = *status;
    owner_took_back = slot.take_back(*process);
  });
  bool running_before_stop = false;
  auto stop = std::async(std::launch::async, [&] {
    // Gives the owner time to block in its wait while checking it still runs.
    auto early = held.process->wait_for(50ms);
    running_before_stop = early && !*early;
    return slot.take_and_kill();
  });
  if (stop.wait_for(platform::test::kPatience) != std::future_status::ready) {
    ADD_FAILURE() << "the stop did not get through to a process its owner waits on";
    held.input.reset();  // lets cat end, so the owner and the stop return
  }
  const auto stopped = stop.get();
  owner.join();

  EXPECT_TRUE(running_before_stop);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(killed(owner_saw));
  EXPECT_FALSE(owner_took_back);
  EXPECT_TRUE(slot.empty());
  EXPECT_EQ(held.process.use_count(), 1);
}

}  // namespace
}  // namespace lumeno
