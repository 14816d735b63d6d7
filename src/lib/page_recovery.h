#pragma once

#include <chrono>
#include <optional>

namespace lumeno {

// What the window does when the process that renders its page ends: the
// first time, it loads the page anew; when the page's process ends again
// soon after such a reload, the page cannot be kept alive and the window
// gives up (says so, and closes).
class PageRecovery {
 public:
  enum class Step { Reload, GiveUp };
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds kAtOnce{10};

  Step on_page_process_end(Clock::time_point now) {
    if (last_reload_ && now - *last_reload_ < kAtOnce) return Step::GiveUp;
    last_reload_ = now;
    return Step::Reload;
  }

 private:
  std::optional<Clock::time_point> last_reload_;
};

}  // namespace lumeno
