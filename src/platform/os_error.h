#pragma once

#include <string>

namespace lumeno::platform {

// The system's text for an errno value in the form every user-facing message
// uses: "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

// os_error_text for the current errno.
std::string last_os_error_text();

}  // namespace lumeno::platform
