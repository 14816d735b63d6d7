/*
 * Appends the newline to a copy first, so one fwrite carries the whole line.
 */
#include "commands/lsp/lsp_trace.h"

#include <cstdio>
#include <string>

namespace lumeno::lsp {

void lsp_trace(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace lumeno::lsp
