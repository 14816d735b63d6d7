#pragma once

#include <optional>
#include <string>

#include "commands/compile/package_manager.h"

namespace lumeno::compile {

// Fits the package manager to the installation it manages, once per compile
// run, before its first search: the repository (`configured` when given, else
// the one for the release tlmgr reports), user mode when the installation is
// not this user's to write, and the user tree made when user mode needs it. A
// user tree that cannot be made leaves the reason in `unusable`.
PackageManagerSetup prepare_package_manager(PackageManagerSetup setup,
                                            const std::optional<std::string>& configured);

}  // namespace lumeno::compile
