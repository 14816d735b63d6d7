#pragma once

#include <memory>

#include "commands/compile/build_generation.h"
#include "lib/process_slot.h"

namespace lumeno {

// The process of the running build (its engine, or its BibTeX or Biber) and
// the generation that says which run may still start one. Both are shared, so
// that a build task keeps its share for its passes.
struct CompileState {
  std::shared_ptr<ProcessSlot> engine_process = std::make_shared<ProcessSlot>();
  std::shared_ptr<compile::BuildGeneration> generation =
      std::make_shared<compile::BuildGeneration>();
};

}  // namespace lumeno
