#pragma once

#include <string>
#include <string_view>

namespace lumeno::compile {

// A file name as a tool's argument, so it cannot be read as anything else: TeX
// takes a leading "-" for an option and a leading "&" for a format to load, and
// BibTeX and Biber take a leading "-" for an option. Such a name is passed as
// "./" followed by the name, which names the same file.
std::string file_argument(std::string_view file);

// The main file as the engine's argument. As file_argument, and a name that
// begins with "\" also gets "./": TeX reads an argument that begins with a
// control sequence as TeX code, not as a file. Inside a file name TeX still
// expands a control sequence, so each "\" goes as "\string\", which TeX turns
// back into the character itself.
std::string engine_file_argument(std::string_view file);

}  // namespace lumeno::compile
