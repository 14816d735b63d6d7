#pragma once

#include "lib/process_slot.h"

namespace lumeno {

// The TeX Live installer process of the running installation.
struct InstallState {
  ProcessSlot installer_process;
};

}  // namespace lumeno
