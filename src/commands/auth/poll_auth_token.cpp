/*
 * Sends one poll request and reads the token from the reply; repeating the poll is left to the
 * caller.
 */
#include "commands/auth/poll_auth_token.h"

#include "commands/auth/service_request.h"
#include "commands/auth/session_records.h"

namespace lumeno {

std::expected<std::optional<std::string>, std::string> poll_auth_token(
    const std::string& code, const auth::ServiceEndpoint& endpoint) {
  auto response = platform::http_exchange(service_request(endpoint, poll_address(endpoint, code)));
  if (!response) {
    const auto& failure = response.error();
    // With a status the service did answer, so the failure is reported as a bad reply and not as a
    // network error.
    if (failure.answered_status) {
      return std::unexpected("Failed to parse poll response: " + failure.message);
    }
    return std::unexpected("Network error: " + failure.message);
  }
  // The status is not looked at: the body alone says whether there is a token.
  auto poll = config::read_record_text<auth::PollResponse>(response->body);
  if (!poll) return std::unexpected(std::string("Failed to parse poll response: error decoding response body"));
  // No token is still a success, so callers must test both layers.
  return std::move(poll->token);
}

}  // namespace lumeno
