#pragma once

#include <string>
#include <string_view>

namespace lumeno::platform {

// `text`, a key file such as mimeapps.list, with `key` set to `value` in
// `group`, every other line kept byte for byte (other groups and keys,
// comments, blank lines, line endings). Keys compare without the blanks
// around "=". An existing line of the key in the group is replaced (later
// duplicates, which readers might prefer, are dropped); otherwise the line is
// added after the group's last entry; a missing group is added at the end.
// A group named twice counts as one, as readers merge them.
std::string set_key_file_value(std::string_view text, std::string_view group, std::string_view key,
                               std::string_view value);

}  // namespace lumeno::platform
