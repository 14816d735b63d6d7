#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno::compile {

// The package that `tlmgr search --global --file` names for the file: the
// package whose header ("name:") comes last before the first line that holds
// the file name. Lines are trimmed first; a "texlive.infra" header is passed
// over; lines before the first header never count.
std::optional<std::string> package_from_search_output(std::string_view output,
                                                      std::string_view file);

}  // namespace lumeno::compile
