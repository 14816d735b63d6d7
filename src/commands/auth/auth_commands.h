#pragma once

#include <vector>

#include "lib/command_row.h"

namespace lumeno {

// verify_session, poll_auth_token, sign_out.
std::vector<CommandRow> auth_command_rows();

}  // namespace lumeno
