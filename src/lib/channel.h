#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace lumeno {

// The progress channel of one call (its `onEvent` argument). The window layer
// implements it; tests implement it with a recording sink.
//
// Guarantees asked of every implementation: send() may be called from any
// thread and returns without waiting for the page to handle that message; the
// messages of one channel reach the page's handler once each, in the order
// send() was called. A failed send (the page is gone) is reported to the
// sender only, who may ignore it. The window's channels hold a sender back
// (never on the GTK thread) while thousands of its earlier messages are still
// on their way, so a sender that never pauses goes at the page's pace.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual std::uint32_t id() const = 0;
  // `json_text` is one compact JSON value.
  virtual std::expected<void, std::string> send(std::string json_text) = 0;
};

}  // namespace lumeno
