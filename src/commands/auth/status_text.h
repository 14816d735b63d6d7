#pragma once

#include <string>

namespace lumeno::auth {

// An HTTP status as "401 Unauthorized": the code, a blank and its reason
// phrase from the IANA registry (RFC 9110), or "<unknown status code>" for a
// code that has none.
std::string status_text(long status);

}  // namespace lumeno::auth
