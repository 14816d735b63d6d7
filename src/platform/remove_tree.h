#pragma once

#include <expected>
#include <string>

namespace lumeno::platform {

// Removes the folder at `path` (not a link) with everything below it. Links
// below it are removed as links: their targets are never entered, even when a
// folder is swapped for a link while the removal runs. Entries another program
// adds meanwhile are removed too, a bounded number of times. The walk keeps its
// own stack, so no depth of nesting can exhaust the thread's. The error is an
// errno value; what was removed before a failure stays removed.
std::expected<void, int> remove_tree(const std::string& path);

}  // namespace lumeno::platform
