#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// read_pdf_file as a row of the command table.
std::vector<CommandRow> pdf_command_rows();

}  // namespace lumeno
