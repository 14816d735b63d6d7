#pragma once

#include <string>

namespace lumeno::watcher {

// The path the watcher reports below: `path` made absolute against the
// current folder, without trailing separators, so that every reported path is
// a full path with single separators. Otherwise it is kept as given (no
// resolving of "..", which could leave a linked folder).
std::string watch_root(const std::string& path);

}  // namespace lumeno::watcher
