#pragma once

#include <string>
#include <string_view>

namespace lumeno::context {

// The policy every response of the application's own origin carries: scripts,
// styles, fonts and workers from that origin only, no inline script, no
// plug-ins or frames; connections to that origin and to the product service's
// origin (taken from `service_url`, whose path is dropped; left out when it is
// not a plain http(s) origin), images also from https and data: addresses.
std::string app_content_security_policy(std::string_view service_url);

}  // namespace lumeno::context
