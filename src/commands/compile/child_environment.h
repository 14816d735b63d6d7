#pragma once

#include "platform/environment.h"

namespace lumeno::compile {

// The changes that give a child exactly `base` as its environment. The tools of
// a compile run in the environment the application carries (the program's own
// at start), not in whatever the process holds later; tests hand in their own.
platform::EnvironmentChanges environment_for_child(const platform::Environment& base);

}  // namespace lumeno::compile
