#pragma once

#include <string>
#include <string_view>

namespace lumeno::lsp {

// The file URI the language server is given for a path: backslashes become
// "/", an upper-case drive letter is lowered, and "%", space, "#" and "?" are
// percent-escaped; nothing else is. The front end makes its document URIs by
// the same steps, so one file has one URI on both sides.
std::string path_to_file_uri(std::string_view path);

}  // namespace lumeno::lsp
