#pragma once

#include <string_view>

namespace lumeno::context {

// Whether the shell may hand `url` to the system's default program: it must
// match ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ (a "file:" address, for
// one, never does).
bool may_open_outside(std::string_view url);

// Whether a link the page opens in a new window ("_blank") goes to the
// default program instead: it begins with "http://", "https://", "mailto:" or
// "tel:" and the open pattern admits it.
bool opens_in_default_program(std::string_view url);

}  // namespace lumeno::context
