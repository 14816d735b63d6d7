#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace lumeno::shell {

// Hands work from any thread to the GTK thread, strictly in the order it was
// posted: answers, channel messages and events of one sender must reach the
// page in the order they were sent, which separate idle sources do not
// promise.
class UiQueue {
 public:
  // `after_each_batch` runs on the GTK thread once the work drained in one
  // turn of the main loop has run (the page connection sends what that work
  // queued for the page).
  explicit UiQueue(std::move_only_function<void()> after_each_batch = {})
      : after_each_batch_(std::move(after_each_batch)) {}
  UiQueue(const UiQueue&) = delete;
  UiQueue& operator=(const UiQueue&) = delete;
  // Work still queued when the loop has ended is dropped unrun.
  ~UiQueue();

  void post(std::move_only_function<void()> work);

 private:
  static int drain(void* self);

  std::move_only_function<void()> after_each_batch_;
  std::mutex mutex_;
  std::deque<std::move_only_function<void()>> pending_;
  unsigned source_id_ = 0;
};

}  // namespace lumeno::shell
