#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commands/updater/update_limits.h"

namespace lumeno::updater {

// Unpacks an update package (a tar archive, gzip-compressed) held in memory
// into `folder`, which must be an empty folder of ours. Only regular files and
// folders are taken, each under a relative name without "..", so nothing can
// land outside `folder`; files keep their owner's permission bits and at most
// read and execute for the others (never set-id bits). A package with a link,
// a device or any other kind of entry, a name that would leave the folder, a
// name twice, more than `limits.entries` entries or more than
// `limits.unpacked_bytes` of contents is refused whole; what was written
// stays for the caller to remove. The result is the files' names relative to
// `folder`, in the package's order. The error is the whole message
// ("The update package ...").
std::expected<std::vector<std::filesystem::path>, std::string> unpack_package(
    std::string_view package, const std::filesystem::path& folder, const UpdateLimits& limits);

}  // namespace lumeno::updater
