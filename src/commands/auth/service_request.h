#pragma once

#include <string>

#include "commands/auth/service_endpoint.h"
#include "platform/http_client.h"

namespace lumeno::auth {

// A GET to the service at `url`, with the limits every call to it gets: at
// most ten redirects, 30 s to connect, and an end to a transfer that moves
// less than a byte a second for 60 s (a reply that never comes would
// otherwise hold its task forever).
platform::HttpRequest service_request(const ServiceEndpoint& endpoint, std::string url);

// The poll address for `code`, as a WHATWG URL parser makes it of
// "{base}/api/auth/desktop-poll?code={code}": tabs and line breaks dropped,
// trailing blanks and control characters trimmed, a "#" ending the query
// (what follows is never sent), and the bytes a query may not hold
// percent-encoded. A "%" already in the code is kept as it is.
std::string poll_address(const ServiceEndpoint& endpoint, const std::string& code);

}  // namespace lumeno::auth
