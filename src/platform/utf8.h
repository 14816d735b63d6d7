#pragma once

#include <string>
#include <string_view>

namespace lumeno::platform {

// Returns the bytes as valid UTF-8: each ill-formed sequence (taken as its
// maximal subpart, as Unicode recommends) becomes U+FFFD. Valid text is
// returned unchanged.
std::string to_valid_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace lumeno::platform
