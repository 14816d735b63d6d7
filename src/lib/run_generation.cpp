/*
 * Numbers runs so that a newer one overtakes an older: the number changes and the slot's process
 * is killed under one mutex, which also covers checking the number and starting a process.
 */
#include "lib/run_generation.h"

#include <mutex>

namespace lumeno {

RunGeneration::Advanced RunGeneration::advance(ProcessSlot& slot) {
  std::lock_guard lock(mutex_);
  ++current_;
  return Advanced{current_, slot.take_and_kill()};
}

bool RunGeneration::advance_if_current(std::uint64_t generation, ProcessSlot& slot) {
  std::lock_guard lock(mutex_);
  if (current_ != generation) return false;
  ++current_;
  (void)slot.take_and_kill();
  return true;
}

bool RunGeneration::is_current(std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  return current_ == generation;
}

std::expected<std::optional<platform::StartedProcess>, std::string> RunGeneration::start_parked(
    std::uint64_t generation, ProcessSlot& slot, const platform::ProcessSpec& spec) {
  std::lock_guard lock(mutex_);
  // A run numbered 4 that finds 5 here was overtaken: it starts nothing and gets an empty
  // optional, not an error.
  if (current_ != generation) return std::optional<platform::StartedProcess>();
  auto started = platform::start_process(spec);
  if (!started) return std::unexpected(std::move(started.error()));
  // Parked before the mutex is released, so the next advance finds this process in the slot.
  slot.park(started->process);
  return std::optional<platform::StartedProcess>(std::move(*started));
}

}  // namespace lumeno
