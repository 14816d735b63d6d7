/*
 * Keeps one shared reference to a child process under a lock, so that its owner and a stopping
 * task cannot both take it out.
 */
#include "lib/process_slot.h"

#include <mutex>

namespace lumeno {

void ProcessSlot::park(std::shared_ptr<platform::ChildProcess> process) {
  std::lock_guard lock(lock_);
  process_ = std::move(process);
}

bool ProcessSlot::take_back(const platform::ChildProcess& process) {
  std::lock_guard lock(lock_);
  if (process_.get() != &process) return false;
  process_.reset();
  return true;
}

std::expected<void, std::string> ProcessSlot::take_and_kill() {
  std::lock_guard lock(lock_);
  const auto process = std::move(process_);
  process_.reset();
  if (!process) return {};
  // A failed kill returns before the wait, which could otherwise block with the lock held while
  // the process runs on.
  if (auto killed = process->kill(); !killed) return killed;
  if (auto ended = process->wait(); !ended) return std::unexpected(ended.error());
  return {};
}

bool ProcessSlot::holds(const platform::ChildProcess& process) {
  std::lock_guard lock(lock_);
  return process_.get() == &process;
}

bool ProcessSlot::empty() {
  std::lock_guard lock(lock_);
  return process_ == nullptr;
}

}  // namespace lumeno
