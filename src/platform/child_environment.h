#pragma once

#include "platform/environment.h"

namespace lumeno::platform {

// The changes that give a child exactly `base` as its environment. The tools of
// a compile run in the environment the application carries (the program's own
// at start), not in whatever the process holds later; tests hand in their own.
EnvironmentChanges environment_for_child(const Environment& base);

}  // namespace lumeno::platform
