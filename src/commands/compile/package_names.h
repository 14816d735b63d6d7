#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno::compile {

// Whether the text can be a TeX Live package name: ^[A-Za-z0-9][A-Za-z0-9._-]*$.
// Names reach the package manager from logs that a document controls, so
// anything else (a leading "-" above all, which it would take for an option)
// never does.
bool is_package_name(std::string_view name);

// The name of the file's last path component without its last extension (foo
// for foo.sty, foo.bar for foo.bar.sty, chap1 for chap1, plot for
// figures/plot.png); nothing when there is no last component or it is "." or
// "..". A name that is only an extension (.sty) is kept whole.
std::optional<std::string> file_stem(std::string_view file);

}  // namespace lumeno::compile
