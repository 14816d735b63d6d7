#pragma once

#include "commands/compile/build_generation.h"
#include "lib/process_slot.h"

namespace lumeno {

// The TeX Live installer process of the running installation, and the
// generation that says which installation run may still start it: a newer
// install_texlive passes the older run's generation, so the older run, still
// downloading, can never start its installer over the newer one's.
struct InstallState {
  ProcessSlot installer_process;
  compile::BuildGeneration generation;
};

}  // namespace lumeno
