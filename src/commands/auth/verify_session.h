#pragma once

#include <expected>
#include <string>

#include "commands/auth/service_endpoint.h"
#include "commands/auth/session_records.h"

namespace lumeno {

// Asks the service who owns the sign-in token; stores nothing.
std::expected<auth::SessionUser, std::string> verify_session(const std::string& token,
                                                       const auth::ServiceEndpoint& endpoint);

}  // namespace lumeno
