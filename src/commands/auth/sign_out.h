#pragma once

#include <expected>
#include <string>

#include "lib/app_handle.h"

namespace lumeno {

// Forgets the signed-in user locally: the token and the user's details are
// cleared from the application settings, everything else is kept. The
// service is not told.
std::expected<void, std::string> sign_out(AppHandle& app);

}  // namespace lumeno
