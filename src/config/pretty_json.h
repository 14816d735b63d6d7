#pragma once

#include <expected>
#include <string>

#include "lib/json.h"

namespace lumeno::config {

// The settings files' form: "{" on the first line, one line per member
// indented by two blanks ("key": value), lists opened on the key's line with
// their elements indented by four, "}" alone on the last line and no line
// break after it; strings escape only quotes, backslashes and control
// characters. Members keep the order of the record. Fails with the writer's
// message for a string that is not UTF-8.
std::expected<std::string, std::string> to_pretty_json(const RecordJson& value);

}  // namespace lumeno::config
