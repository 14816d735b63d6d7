/*
 * Looks the engine name up in a fixed list by exact, case-sensitive text, so "PDFLaTeX" or
 * "pdflatex.exe" is refused.
 */
#include "commands/compile/engine_names.h"

#include <algorithm>
#include <array>

namespace lumeno::compile {

bool is_supported_engine(std::string_view engine) {
  constexpr std::array<std::string_view, 4> kEngines = {"pdflatex", "xelatex", "lualatex",
                                                        "latex"};
  return std::ranges::find(kEngines, engine) != kEngines.end();
}

}  // namespace lumeno::compile
