#include "shell/ui_queue.h"

#include <glib.h>

#include "shell/gtk_thread.h"

namespace lumeno::shell {

UiQueue::~UiQueue() {
  std::lock_guard lock(mutex_);
  if (source_id_ != 0) g_source_remove(source_id_);
}

void UiQueue::post(std::move_only_function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
  // One idle source drains everything queued; a new one is added only when
  // none is pending.
  if (source_id_ == 0) source_id_ = g_idle_add_full(G_PRIORITY_DEFAULT, &UiQueue::drain, this, nullptr);
}

int UiQueue::drain(void* self) {
  expect_gtk_thread("UiQueue::drain");
  auto& queue = *static_cast<UiQueue*>(self);
  std::deque<std::move_only_function<void()>> batch;
  {
    std::lock_guard lock(queue.mutex_);
    batch.swap(queue.pending_);
    queue.source_id_ = 0;
  }
  for (auto& work : batch) work();
  if (queue.after_each_batch_) queue.after_each_batch_();
  return G_SOURCE_REMOVE;
}

}  // namespace lumeno::shell
