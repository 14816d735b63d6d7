#pragma once

#include <optional>
#include <string>

#include "commands/compile/package_manager.h"

namespace lumeno::compile {

// Asks the package manager which package provides the file ("search",
// "--global", "--file", "/{file}" against the setup's repository). Nothing when
// it names none, cannot be started or outlives its limit.
std::optional<std::string> resolve_package_for_file(const PackageManagerSetup& setup,
                                                    const std::string& file);

// The package to install for the file: the one the search names, else the
// file's stem; nothing when neither is a valid package name.
std::optional<std::string> resolve_package_task(const PackageManagerSetup& setup,
                                                const std::string& file);

}  // namespace lumeno::compile
