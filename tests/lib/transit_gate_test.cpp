/*
 * Checks the gate that limits how many messages are in transit between a sender and a receiver.
 * enter() counts a message and hands out a ticket, and the message leaves when that ticket is
 * destroyed or overwritten. wait_for_room() holds a sender back while the count is at the limit,
 * until one leaves, the gate is opened for good or the patience runs out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/transit_gate.h"

namespace lumeno {
namespace {

using namespace std::chrono_literals;

// Long enough that a sender let through must have been let through by a
// departure, not by the gate giving up on the receiver.
constexpr auto kLongPatience = std::chrono::milliseconds(60000);

std::future<void> sender_waiting_for_room(const std::shared_ptr<TransitGate>& gate) {
  return std::async(std::launch::async, [gate] { gate->wait_for_room(kLongPatience); });
}

// The sender runs under launch::async, so its status is never deferred; a timeout means
// wait_for_room has not returned yet.
bool still_waiting(std::future<void>& sender) {
  return sender.wait_for(100ms) == std::future_status::timeout;
}

TEST(TransitGate, ASenderWaitsWhileTheLimitIsInTransitUntilOneLeaves) {
  struct Case {
    const char* name;
    std::function<void(std::vector<TransitTicket>&, TransitGate&)> let_one_go;
  };
  const std::vector<Case> cases = {
      {"a ticket destroyed", [](auto& tickets, auto&) { tickets.pop_back(); }},
      {"a ticket replaced by an empty one", [](auto& tickets, auto&) { tickets.back() = {}; }},
      {"the receiver gone for good", [](auto&, auto& gate) { gate.open_for_good(); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    auto gate = std::make_shared<TransitGate>(2);
    std::vector<TransitTicket> tickets;
    tickets.push_back(gate->enter());
    gate->wait_for_room(kLongPatience);  // one in transit: room for another
    tickets.push_back(gate->enter());

    auto sender = sender_waiting_for_room(gate);
    EXPECT_TRUE(still_waiting(sender));
    each.let_one_go(tickets, *gate);
    sender.get();
  }
}

TEST(TransitGate, EachMessageLeavesOnceHoweverItsTicketIsPassedOn) {
  auto gate = std::make_shared<TransitGate>(10);
  {
    TransitTicket first = gate->enter();
    TransitTicket second = gate->enter();
    // The tickets moved from must no longer count as messages: if they left as well, the count
    // would not come out at 0 after the block.
    TransitTicket moved = std::move(first);
    std::vector<TransitTicket> carried;
    carried.push_back(std::move(second));
    carried.push_back(std::move(moved));
    EXPECT_EQ(gate->in_transit(), 2u);
    carried.back() = gate->enter();  // the message it held leaves, the new one counts
    EXPECT_EQ(gate->in_transit(), 2u);
  }
  EXPECT_EQ(gate->in_transit(), 0u);
}

TEST(TransitGate, AReceiverThatLetsNothingLeaveIsNotWaitedForPastThePatience) {
  auto gate = std::make_shared<TransitGate>(1);
  auto held = gate->enter();
  // The one place is held throughout, so only the 20 ms running out can end this wait. Giving up
  // lets nothing leave, and the count stays at 1.
  gate->wait_for_room(20ms);
  EXPECT_EQ(gate->in_transit(), 1u);
}

}  // namespace
}  // namespace lumeno
