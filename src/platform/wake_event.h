#pragma once

#include <expected>

#include "platform/unique_fd.h"

namespace lumeno::platform {

// A descriptor one thread makes readable to wake another that waits on it
// beside its other descriptors (an eventfd).
class WakeEvent {
 public:
  // The error is an errno value.
  static std::expected<WakeEvent, int> create();

  // Makes the descriptor readable; it stays so.
  void signal();

  int descriptor() const { return fd_.get(); }

 private:
  explicit WakeEvent(UniqueFd fd) : fd_(std::move(fd)) {}

  UniqueFd fd_;
};

}  // namespace lumeno::platform
