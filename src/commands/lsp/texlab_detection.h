#pragma once

#include <expected>
#include <optional>
#include <string>

#include "lib/app_handle.h"

namespace lumeno {

// The program name looked for and installed.
inline constexpr const char* kTexlabProgram = "texlab";

// lsp_detect_texlab: the first of these that exists (links followed), as its
// path: the configuration folder's bin/texlab, texlab in each PATH entry
// (split at ":", empty entries skipped, so the working folder is never
// searched), ~/.local/bin/texlab and ~/.cargo/bin/texlab. Null when none
// exists. Never fails.
std::expected<std::optional<std::string>, std::string> lsp_detect_texlab(AppHandle& app);

}  // namespace lumeno
