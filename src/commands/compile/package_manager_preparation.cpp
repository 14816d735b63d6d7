/*
 * Asks tlmgr about its installation, then settles the repository, user mode and user tree from the
 * answer. The probe must come first, since the other choices rest on it.
 */
#include "commands/compile/package_manager_preparation.h"

#include <utility>

#include "commands/compile/tlmgr_installation.h"
#include "commands/compile/user_tree.h"
#include "commands/texlive/texlive_repository.h"

namespace lumeno::compile {

PackageManagerSetup prepare_package_manager(PackageManagerSetup setup,
                                            const std::optional<std::string>& configured) {
  const auto installation = probe_tlmgr_installation(setup);
  // After a failed probe the release goes in as nullopt, and user mode stays off, so no user tree
  // is made either.
  setup.repository =
      configured ? *configured
                 : texlive::repository_for_release(installation ? installation->release
                                                                : std::nullopt);
  // An installation tlmgr does not name is left to tlmgr's own choice.
  setup.user_mode = installation && !installation->root.empty() &&
                    !installation_accepts_packages(installation->root);
  if (setup.user_mode) {
    if (auto ready = ensure_user_tree(setup); !ready) setup.unusable = std::move(ready.error());
  }
  return setup;
}

}  // namespace lumeno::compile
