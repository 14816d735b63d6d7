#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno::context {

// The policy every response of the application's own origin carries: scripts,
// styles, fonts and workers from that origin only, no inline script, no
// plug-ins or frames; connections to that origin and to the product service's
// origin (taken from `service_url`, whose path is dropped; left out when it is
// not a plain http(s) origin), images also from https and data: addresses.
std::string app_content_security_policy(std::string_view service_url);

// "scheme://host[:port]" of an http(s) address, or nothing when the text is
// not a plain http(s) origin with an optional path (a user part, blanks, ";"
// or "," among them). The page learns the service's origin from this too, so
// it calls exactly the origin the policy admits.
std::optional<std::string> http_origin(std::string_view url);

}  // namespace lumeno::context
