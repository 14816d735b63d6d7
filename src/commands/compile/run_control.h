#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "lib/process_slot.h"
#include "lib/run_generation.h"
#include "platform/child_process.h"

namespace lumeno::compile {

// One compile run's hold on the shared process slot: its generation, and the
// slot where its engine (or its BibTeX or Biber) waits so a stop can reach it.
struct RunControl {
  std::shared_ptr<ProcessSlot> slot;
  std::shared_ptr<RunGeneration> generation;
  std::uint64_t id = 0;

  // A stop or a newer compile has come since this run began.
  bool stopped() const { return !generation->is_current(id); }

  // See RunGeneration::start_parked: nothing once the run is stopped.
  std::expected<std::optional<platform::StartedProcess>, std::string> start_parked(
      const platform::ProcessSpec& spec) const {
    return generation->start_parked(id, *slot, spec);
  }
};

}  // namespace lumeno::compile
