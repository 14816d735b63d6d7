/*
 * Limits how many messages are under way at once. A ticket from enter() shares ownership of the
 * gate and calls leave() when destroyed or overwritten, which lowers the count and wakes waiting
 * senders. wait_for_room() reserves nothing: the count rises only in enter().
 */
#include "lib/transit_gate.h"

#include <utility>

namespace lumeno {

TransitTicket& TransitTicket::operator=(TransitTicket&& other) noexcept {
  if (this != &other) {
    if (gate_) gate_->leave();
    gate_ = std::move(other.gate_);
  }
  return *this;
}

TransitTicket::~TransitTicket() {
  if (gate_) gate_->leave();
}

void TransitGate::wait_for_room(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  while (!open_for_good_ && in_transit_ >= limit_) {
    // Counting departures shows that a message left even if another entered meanwhile and
    // in_transit_ looks unchanged; each departure starts the patience afresh.
    const auto departures_before = departures_;
    room_.wait_for(lock, patience,
                   [&] { return open_for_good_ || departures_ != departures_before; });
    if (departures_ == departures_before) return;
  }
}

TransitTicket TransitGate::enter() {
  {
    std::lock_guard lock(mutex_);
    ++in_transit_;
  }
  return TransitTicket(shared_from_this());
}

void TransitGate::open_for_good() {
  {
    std::lock_guard lock(mutex_);
    open_for_good_ = true;
  }
  room_.notify_all();
}

std::size_t TransitGate::in_transit() const {
  std::lock_guard lock(mutex_);
  return in_transit_;
}

void TransitGate::leave() {
  {
    std::lock_guard lock(mutex_);
    --in_transit_;
    ++departures_;
  }
  room_.notify_all();
}

}  // namespace lumeno
