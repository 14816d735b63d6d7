#pragma once

#include <string_view>

namespace lumeno::assets {

// The media type a file is served with, from its extension (letter case
// ignored); "application/octet-stream" for any other.
std::string_view content_type_for(std::string_view path);

}  // namespace lumeno::assets
