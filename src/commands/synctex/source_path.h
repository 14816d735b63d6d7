#pragma once

#include <string>

namespace lumeno::synctex {

// The engine names its sources below the working folder as the system reports
// it, with every link resolved; a project opened through a link would then get
// its own files back under another spelling, and the editor would open a
// second copy of a file it already shows. A source that lies below a folder of
// the PDF's path, as that folder resolves, is named below the folder as the
// PDF's path spells it; any other source is left as it is.
std::string source_as_given(const std::string& file, const std::string& pdf_path);

}  // namespace lumeno::synctex
