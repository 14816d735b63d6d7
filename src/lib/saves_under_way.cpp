/*
 * Counts the saves in progress under one mutex; the save that brings the count to zero wakes
 * whoever waits for the end.
 */
#include "lib/saves_under_way.h"

namespace lumeno {

bool SavesUnderWay::any() {
  std::lock_guard lock(mutex_);
  return count_ != 0;
}

bool SavesUnderWay::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // With no save under way this returns true at once, even when the deadline has already passed.
  return none_left_.wait_until(lock, deadline, [this] { return count_ == 0; });
}

void SavesUnderWay::enter() {
  std::lock_guard lock(mutex_);
  ++count_;
}

void SavesUnderWay::leave() {
  std::lock_guard lock(mutex_);
  if (--count_ == 0) none_left_.notify_all();
}

}  // namespace lumeno
