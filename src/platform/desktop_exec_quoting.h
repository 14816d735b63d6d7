#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace lumeno::platform {

// One argument of a desktop entry's Exec value, as the value is written in the
// file: in double quotes, with '"', '`', '$' and '\' escaped by a backslash,
// then every backslash doubled again because the value is itself a string
// value, and '%' written as "%%" so no field code is read into it. Fails for
// an argument with a line feed or a carriage return, which no Exec line can
// hold.
std::expected<std::string, std::string> quote_exec_argument(std::string_view argument);

}  // namespace lumeno::platform
