#pragma once

#include <expected>
#include <string>

namespace lumeno {

// Whether `path`, a path below `project_root`, stays inside the project once
// the system follows the links on the way: a link in the project that leads
// out of it (to a file, or to a folder the path goes on into) is refused, as
// is a link that leads nowhere, since writing through it would make a file
// wherever it points. The names after the last entry that exists are taken as
// they are (a file about to be made). The project root itself may be reached
// through links. Answers nothing when the path is inside.
std::expected<void, std::string> check_project_path(const std::string& project_root,
                                                    const std::string& path);

}  // namespace lumeno
