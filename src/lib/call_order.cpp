#include "lib/call_order.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace lumeno {

struct CallOrderQueue {
  std::mutex mutex;
  std::condition_variable moved;
  std::uint64_t next_number = 0;
  // The turn that may go now; every turn below it has been passed on.
  std::uint64_t going = 0;
  // Turns passed on before their time, skipped when `going` reaches them.
  std::set<std::uint64_t> passed_early;
};

CallOrder::CallOrder() : queue_(std::make_shared<CallOrderQueue>()) {}

CallTurn CallOrder::take() {
  std::lock_guard guard(queue_->mutex);
  return CallTurn(queue_, queue_->next_number++);
}

void CallTurn::wait() const {
  if (!queue_) return;
  std::unique_lock guard(queue_->mutex);
  queue_->moved.wait(guard, [&] { return queue_->going == number_; });
}

void CallTurn::pass() {
  if (!queue_) return;
  const std::shared_ptr<CallOrderQueue> queue = std::move(queue_);
  {
    std::lock_guard guard(queue->mutex);
    if (queue->going != number_) {
      queue->passed_early.insert(number_);
      return;
    }
    ++queue->going;
    while (queue->passed_early.erase(queue->going) == 1) ++queue->going;
  }
  queue->moved.notify_all();
}

}  // namespace lumeno
