#pragma once

#include <chrono>
#include <expected>
#include <string>

#include "commands/compile/package_manager.h"

namespace lumeno::compile {

// kpsewhich answers from the file-name database at once; past this it hangs.
inline constexpr std::chrono::seconds kKpsewhichLimit{30};

// Installs the package from the setup's repository ("install", the package,
// "--repository=" and the address). Errors: "Failed to run tlmgr: {error}",
// "tlmgr install failed: {stdout}{stderr}", and, for a name that is no package
// name or a package manager that outlives its limit, texts saying so; a setup
// whose tlmgr is unusable gives the reason.
std::expected<void, std::string> install_package(const PackageManagerSetup& setup,
                                                 const std::string& package);

// Whether kpsewhich, run from the project root, now finds the file. The package
// manager can end with code 0 without installing anything (a package it cannot
// install in user mode), so its word alone is not taken.
std::expected<void, std::string> confirm_file_found(const PackageManagerSetup& setup,
                                                    const std::string& file,
                                                    const std::string& project_root);

// install_package, then confirm_file_found for the missing file.
std::expected<void, std::string> install_package_task(const PackageManagerSetup& setup,
                                                      const std::string& package,
                                                      const std::string& file,
                                                      const std::string& project_root);

}  // namespace lumeno::compile
