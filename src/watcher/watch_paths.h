#pragma once

#include <string>
#include <string_view>

namespace lumeno::watcher {


// Whether `path` is `folder` itself or lies anywhere below it. "/a/bc" is not
// below "/a/b": only whole components count.
bool is_same_or_below(std::string_view path, std::string_view folder);

// `path`, which is `from` or lies below it, moved to lie at the same place
// below `to`.
std::string rebase_path(std::string_view path, std::string_view from, std::string_view to);

}  // namespace lumeno::watcher
