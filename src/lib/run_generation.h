#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "lib/fair_mutex.h"
#include "lib/process_slot.h"
#include "platform/child_process.h"

namespace lumeno {

// Which run (of a compile, of an installation) may still start processes. A
// new run opens a new generation and a stop closes the current one; a run
// whose generation has passed is stopped, wherever it is (a compile's engine
// pass, BibTeX or Biber, package work; an installation's download), and
// starts nothing more.
//
// Opening or closing a generation kills what the slot holds, and starting a
// process parks it, each under this gate's lock: so a run whose generation has
// passed can never start a process, nor park one over a newer run's engine,
// and the killed process has ended before a newer run can start its own (two
// engines never write one build folder). The lock is always taken before the
// slot's own.
class RunGeneration {
 public:
  struct Advanced {
    std::uint64_t generation;
    // The failure of killing the process the slot held, in the system's words.
    std::expected<void, std::string> stopped;
  };

  // Ends the current generation and opens the next: kills and waits for
  // whatever the slot holds. Returns the new generation.
  Advanced advance(ProcessSlot& slot);

  // Ends `generation` as advance() does, but only while it is still the
  // current one: a generation opened since (a newer run) is left alone, and
  // nothing happens. Returns whether it advanced.
  bool advance_if_current(std::uint64_t generation, ProcessSlot& slot);

  bool is_current(std::uint64_t generation);

  // The current generation, read without waiting for the lock (a caller that
  // must not block, such as the GTK thread, then hands it to
  // advance_if_current on a task).
  std::uint64_t latest() const { return current_.load(); }

  // Starts the process and parks it in the slot, as one step, while
  // `generation` is current; nothing (no process started) once it has passed.
  // The error is the start's failure in the system's words.
  std::expected<std::optional<platform::StartedProcess>, std::string> start_parked(
      std::uint64_t generation, ProcessSlot& slot, const platform::ProcessSpec& spec);

 private:
  FairMutex mutex_;
  // Changed under the lock only.
  std::atomic<std::uint64_t> current_ = 0;
};

}  // namespace lumeno
