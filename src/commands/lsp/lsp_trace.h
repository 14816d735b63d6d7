#pragma once

#include <string_view>

namespace lumeno::lsp {

// Writes one trace line ("[LSP] ...") to the program's standard error, in one
// piece so that lines of different threads never interleave.
void lsp_trace(std::string_view line);

}  // namespace lumeno::lsp
