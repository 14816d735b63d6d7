#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/json.h"

namespace lumeno::watcher {

inline constexpr std::string_view kFileChangedEvent = "file-changed";

// What the page receives for one debounced batch of changes.
struct FileChangedPayload {
  std::vector<std::string> paths;  // full native paths, in the batch's order
};

void to_json(Json& json, const FileChangedPayload& payload);

}  // namespace lumeno::watcher
