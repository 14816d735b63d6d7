#pragma once

#include <expected>
#include <string>

#include "commands/compile/package_manager.h"

namespace lumeno::compile {

// Readies the user's own TeX tree (TEXMFHOME, as kpsewhich reports it) for
// tlmgr's user mode: without its package database every user-mode action
// fails with "user mode not initialized", so `tlmgr init-usertree` makes it,
// once, when it is missing. Error: "tlmgr init-usertree failed: {stdout}{stderr}"
// or "Failed to run tlmgr: {error}".
std::expected<void, std::string> ensure_user_tree(const PackageManagerSetup& setup);

}  // namespace lumeno::compile
