#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace lumeno {

class TransitGate;

// One message in transit: it leaves when the ticket is destroyed, however that
// happens (handled, dropped with its page, or never run at all).
class TransitTicket {
 public:
  TransitTicket() = default;
  explicit TransitTicket(std::shared_ptr<TransitGate> gate) : gate_(std::move(gate)) {}
  TransitTicket(TransitTicket&&) noexcept = default;
  TransitTicket& operator=(TransitTicket&& other) noexcept;
  TransitTicket(const TransitTicket&) = delete;
  TransitTicket& operator=(const TransitTicket&) = delete;
  ~TransitTicket();

 private:
  std::shared_ptr<TransitGate> gate_;
};

// Holds a fast sender back while too many of its messages are still on their
// way: a program that prints without end would otherwise queue lines faster
// than the receiver takes them, and the queue, not the receiver, would decide
// the memory used and how long anything behind it waits.
class TransitGate : public std::enable_shared_from_this<TransitGate> {
 public:
  explicit TransitGate(std::size_t limit) : limit_(limit) {}

  // Blocks while `limit` messages are in transit, until one leaves or the gate
  // is opened for good. A receiver that lets nothing leave for `patience`
  // is taken for stuck (a lost completion) and the sender is let through, so
  // a sender never hangs on a receiver that is gone.
  void wait_for_room(std::chrono::milliseconds patience);

  // Counts one more message in transit until the ticket is destroyed.
  TransitTicket enter();

  // Nobody waits any more (the receiver is gone); messages still count.
  void open_for_good();

  std::size_t in_transit() const;

 private:
  friend class TransitTicket;
  void leave();

  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::size_t in_transit_ = 0;
  std::uint64_t departures_ = 0;
  bool open_for_good_ = false;
};

}  // namespace lumeno
