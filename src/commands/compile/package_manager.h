#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/environment.h"

namespace lumeno::compile {

// What the TeX Live package manager, and kpsewhich after it, run with.
struct PackageManagerSetup {
  std::string bin_folder;  // where tlmgr and kpsewhich are
  std::string repository;  // the TeX Live repository address
  platform::Environment environment;
  // Packages go into the user's own tree (tlmgr's user mode), for an
  // installation this user may not write.
  bool user_mode = false;
  // Why tlmgr cannot take packages at all (its user tree could not be made);
  // empty when it can.
  std::string unusable{};
  // The program's end: a package manager still running then is killed, as
  // nothing will use what it installs.
  std::stop_token ending{};
};

// A search fetches the repository's package database, which can take a while
// on a slow line; an installation also fetches the package. Past these limits
// the package manager is taken to hang and is killed.
inline constexpr std::chrono::minutes kTlmgrSearchLimit{3};
inline constexpr std::chrono::minutes kTlmgrInstallLimit{10};

// tlmgr in the bin folder, started directly (no shell), with "--usermode"
// first in user mode, then `arguments`, the setup's environment plus
// TEXLIVE_INSTALL_ENV_NOCHECK=1, and an empty input.
platform::ProcessSpec tlmgr_spec(const PackageManagerSetup& setup,
                                 std::vector<std::string> arguments);

}  // namespace lumeno::compile
