#pragma once

#include <expected>
#include <optional>
#include <string>

#include "commands/auth/service_endpoint.h"

namespace lumeno {

// Asks the service whether the browser sign-in started with `code` has
// produced a token: the token, or nothing while it has not. Stores nothing.
std::expected<std::optional<std::string>, std::string> poll_auth_token(
    const std::string& code, const auth::ServiceEndpoint& endpoint);

}  // namespace lumeno
