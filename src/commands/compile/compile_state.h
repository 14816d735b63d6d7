#pragma once

#include <memory>

#include "commands/texlive/texlive_probe.h"

#include "lib/process_slot.h"
#include "lib/run_generation.h"

namespace lumeno {

class TaskPool;

// The process of the running build (its engine, or its BibTeX or Biber) and
// the generation that says which run may still start one. Both are shared, so
// that a build task keeps its share for its passes.
struct CompileState {
  std::shared_ptr<ProcessSlot> engine_process = std::make_shared<ProcessSlot>();
  std::shared_ptr<RunGeneration> generation =
      std::make_shared<RunGeneration>();
  // A build without a chosen TeX Live folder looks for one every time.
  std::shared_ptr<texlive::RememberedVersions> texlive_versions =
      std::make_shared<texlive::RememberedVersions>();

  // When the program ends: stops the running build.
  void stop_for_exit(TaskPool& tasks);
};

}  // namespace lumeno
