#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::texlive {

// How long `pdflatex --version` may take before it counts as printing nothing:
// a hung program must not hold detection (and the compile or SyncTeX call
// waiting on it) for ever.
inline constexpr std::chrono::seconds kVersionProbeLimit{10};

// True when the text, lower-cased by the full Unicode rules, holds "miktex".
bool mentions_miktex(std::string_view text);

// True for a folder path that belongs to MiKTeX, which is not TeX Live.
bool is_miktex_path(std::string_view path);

// The first line `program --version` prints on its standard output; nothing
// when it cannot start, does not end within kVersionProbeLimit, prints nothing
// or prints bytes that are not UTF-8.
std::optional<std::string> pdflatex_version(const std::string& program);

// The engines among "pdflatex", "xelatex", "lualatex", "latex" (in this order)
// that the bin folder holds as programs.
std::vector<std::string> list_engines(const std::string& bin_folder);

}  // namespace lumeno::texlive
