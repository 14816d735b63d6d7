#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace lumeno::texlive {

// The names of the bin sub-folders that hold programs for this machine
// ("x86_64-linux" on x86_64, "aarch64-linux" on aarch64), in the order they
// are looked for; empty on a machine TeX Live has no such folder for.
std::vector<std::string> texlive_platform_folders();

// The folders that may hold a TeX Live installation's programs, in search
// order: the years under /usr/local/texlive, then those under ~/texlive, then
// every piece of PATH split at ":" (an empty PATH is one empty piece), as it
// is. A folder can appear twice (a root's and again in PATH), and a piece can
// be empty or relative: the searches pass over those.
std::vector<std::string> texlive_candidates(const platform::Environment& environment);

// The bin folders under one root: for each year folder, newest first, each of
// `platform_folders` under its bin folder that exists. A root that cannot be
// listed gives nothing.
std::vector<std::string> scan_texlive_root(const std::string& root,
                                           const std::vector<std::string>& platform_folders);

// Orders year-folder names by their bytes, a name that another one starts
// with being the lesser: 999 > 2025 > 2024 > 202.
std::strong_ordering compare_year_folders(std::string_view left, std::string_view right);

}  // namespace lumeno::texlive
