/*
 * Builds the rows that bind three command names to their handlers. The two lambdas work out the
 * service endpoint from the app's environment on each call, so the request functions need no app
 * handle; sign_out is bound directly and takes the handle itself.
 */
#include "commands/auth/auth_commands.h"

#include <string>

#include "commands/auth/poll_auth_token.h"
#include "commands/auth/sign_out.h"
#include "commands/auth/verify_session.h"

namespace lumeno {

std::vector<CommandRow> auth_command_rows() {
  return {
      make_command(
          "verify_session",
          [](const std::string& token, AppHandle& app) {
            return verify_session(token, auth::service_endpoint(app.environment()));
          },
          Arg<std::string>{"token"}, App{}),
      make_command(
          "poll_auth_token",
          [](const std::string& code, AppHandle& app) {
            return poll_auth_token(code, auth::service_endpoint(app.environment()));
          },
          Arg<std::string>{"code"}, App{}),
      make_command("sign_out", &sign_out, App{}),
  };
}

}  // namespace lumeno
