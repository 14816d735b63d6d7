#pragma once

#include <memory>

#include "lib/process_slot.h"

namespace lumeno {

// The engine process of the running build. Shared, so that a build task keeps
// its share of the slot for its engine passes.
struct CompileState {
  std::shared_ptr<ProcessSlot> engine_process = std::make_shared<ProcessSlot>();
};

}  // namespace lumeno
