#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// The rows of parse_bibtex and find_bib_files.
std::vector<CommandRow> bibtex_command_rows();

}  // namespace lumeno
