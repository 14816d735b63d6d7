#pragma once

#include <string_view>

namespace lumeno::compile {

// The engine comes from the page and names the program we run: only these
// four are accepted, "pdflatex", "xelatex", "lualatex" and "latex".
bool is_supported_engine(std::string_view engine);

}  // namespace lumeno::compile
