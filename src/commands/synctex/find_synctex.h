#pragma once

#include <expected>
#include <optional>
#include <string>

#include "platform/environment.h"

namespace lumeno::synctex {

// The synctex program: in `texlive_path` when it holds one, else beside the
// detected TeX Live installation's engines. The error is the user-facing
// message. Runs detection (and so a version probe) when the given folder
// has no synctex.
std::expected<std::string, std::string> find_synctex(const std::optional<std::string>& texlive_path,
                                                     const platform::Environment& environment);

}  // namespace lumeno::synctex
