#pragma once

#include <string>
#include <string_view>

namespace lumeno::platform {

// Full Unicode lower-casing of UTF-8 text, the same in every locale: the
// one-to-many mapping of U+0130 (to "i" and a combining dot above) and the
// final form of capital sigma at the end of a word are applied, as the Unicode
// standard's toLowercase defines them. Bytes that are not valid UTF-8 each
// become U+FFFD.
std::string lowercase_utf8(std::string_view text);

}  // namespace lumeno::platform
