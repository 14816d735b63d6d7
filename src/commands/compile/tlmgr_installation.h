#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/compile/package_manager.h"

namespace lumeno::compile {

// The installation a tlmgr manages, as it reports it itself.
struct TlmgrInstallation {
  std::optional<int> release;  // "TeX Live (https://tug.org/texlive) version 2022"
  std::string root;            // "tlmgr using installation: /usr/share/texlive"; empty when unsaid
};

// Reads the lines of `tlmgr --version`.
TlmgrInstallation parse_tlmgr_version(std::string_view output);

// Runs `tlmgr --version` from the setup's bin folder. Nothing when tlmgr cannot
// run or says nothing usable.
std::optional<TlmgrInstallation> probe_tlmgr_installation(const PackageManagerSetup& setup);

// Whether this user may install into the installation itself: its package
// database and the folder that holds it are writable. Debian's TeX Live has no
// package database at all, and an installation owned by another user refuses
// the write; both only take packages into the user's own tree.
bool installation_accepts_packages(const std::string& root);

}  // namespace lumeno::compile
