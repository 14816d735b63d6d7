#pragma once

#include <string>
#include <string_view>

namespace lumeno::platform {

// Returns the bytes as valid UTF-8: each ill-formed sequence (taken as its
// maximal subpart, as Unicode recommends) becomes U+FFFD. Valid text is
// returned unchanged.
std::string to_valid_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Appends one Unicode scalar value (not a surrogate, at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace lumeno::platform
