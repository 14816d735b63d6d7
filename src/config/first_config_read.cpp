/*
 * Hands one background result from a pool task to at most one caller through a promise and a
 * future, with the mutex guarding only the slot.
 */
#include "config/first_config_read.h"

#include <utility>

namespace lumeno::config {

void FirstConfigRead::begin(TaskPool& tasks, std::move_only_function<AppConfigRead()> read) {
  std::promise<AppConfigRead> answer;
  {
    std::lock_guard hold(mutex_);
    pending_ = answer.get_future();
  }
  // A read whose future was dropped still finishes; its answer goes nowhere.
  tasks.spawn([answer = std::move(answer), read = std::move(read)]() mutable {
    answer.set_value(read());
  });
}

std::optional<AppConfigRead> FirstConfigRead::take() {
  std::optional<std::future<AppConfigRead>> taken;
  {
    std::lock_guard hold(mutex_);
    // Emptied under the lock but waited on after it, so a slow read does not block drop().
    taken.swap(pending_);
  }
  if (!taken) return std::nullopt;
  return taken->get();
}

void FirstConfigRead::drop() {
  std::lock_guard hold(mutex_);
  pending_.reset();
}

}  // namespace lumeno::config
