#pragma once

#include "lib/process_slot.h"
#include "lib/run_generation.h"

namespace lumeno {

class TaskPool;

// The TeX Live installer process of the running installation, and the
// generation that says which installation run may still start it: a newer
// install_texlive passes the older run's generation, so the older run, still
// downloading, can never start its installer over the newer one's.
struct InstallState {
  ProcessSlot installer_process;
  RunGeneration generation;

  // When the program ends: stops the running installer.
  void stop_for_exit(TaskPool& tasks);
};

}  // namespace lumeno
