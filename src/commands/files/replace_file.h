#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace lumeno::files {

// Gives the file at `path` exactly `bytes` as its contents in one step: the
// bytes go to a new file beside it, which is flushed to the disk and then
// renamed over the old one. Whatever fails (a full disk, a crash, a lost
// power), the file holds either its old or its new contents, never a part.
//
// An existing file keeps its permission bits (and, where allowed, its owner
// and group); a new one gets 0666 less the umask. A link at `path` is written
// through: the file it leads to is replaced and the link stays. A file that may
// not be written to is refused as opening it for writing would be. The error is
// an errno value; on failure the file beside it is removed again.
std::expected<void, int> replace_file_contents(const std::string& path, std::string_view bytes);

}  // namespace lumeno::files
