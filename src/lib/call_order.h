#pragma once

#include <cstdint>
#include <memory>

namespace lumeno {

struct CallOrderQueue;

// One call's place in a CallOrder. wait() returns once every earlier place
// has been passed on; pass() lets the next one go. A place dropped without
// being passed on passes on by itself, so a call that fails before its ordered
// step (an unreadable argument, a task never run) never stops the ones behind.
class CallTurn {
 public:
  CallTurn(std::shared_ptr<CallOrderQueue> queue, std::uint64_t number)
      : queue_(std::move(queue)), number_(number) {}
  CallTurn(CallTurn&& other) noexcept
      : queue_(std::move(other.queue_)), number_(other.number_) {}
  CallTurn& operator=(CallTurn&&) = delete;
  CallTurn(const CallTurn&) = delete;
  ~CallTurn() { pass(); }

  void wait() const;
  void pass();

 private:
  std::shared_ptr<CallOrderQueue> queue_;
  std::uint64_t number_;
};

// Keeps the order in which calls were made for a step they run later on
// threads of their own. Every call runs as its own task, so two calls made one
// after the other may reach their bodies in either order; a call that takes its
// turn when it is dispatched (on the one thread that dispatches) and waits for
// it before the step gets the order back, while the rest of each call runs
// side by side. The step between wait() and pass() should be short: every later
// turn waits for it.
class CallOrder {
 public:
  CallOrder();
  CallTurn take();

 private:
  std::shared_ptr<CallOrderQueue> queue_;
};

}  // namespace lumeno
