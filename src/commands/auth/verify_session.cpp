/*
 * Checks a sign-in token by sending it as a bearer header and reading the user from the reply. The
 * checks run in order over token, transport, status, record and user, and the first that fails
 * supplies the error text.
 */
#include "commands/auth/verify_session.h"

#include <algorithm>

#include "commands/auth/service_request.h"
#include "commands/auth/status_text.h"
#include "platform/utf8.h"

namespace lumeno {
namespace {

// A line break in a header value would end the header and let the rest pass
// as headers of its own; a tab is allowed.
bool holds_control_character(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Unsigned, so UTF-8 bytes from 0x80 up do not compare as negative and count as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
  });
}

}  // namespace

std::expected<auth::SessionUser, std::string> verify_session(const std::string& token,
                                                       const auth::ServiceEndpoint& endpoint) {
  if (holds_control_character(token)) {
    return std::unexpected(std::string(
        "Network error: the sign-in token holds a control character and cannot be sent"));
  }
  auto request = service_request(endpoint, endpoint.base_url + "/api/auth/desktop-session");
  request.headers = {{"Authorization", "Bearer " + token}};
  auto response = platform::http_exchange(request);
  if (!response) {
    const auto& failure = response.error();
    if (failure.answered_status) return std::unexpected("Failed to read response: " + failure.message);
    return std::unexpected("Network error: " + failure.message);
  }
  // Converted before the status check because the body goes into the error text as well as to the
  // record reader.
  const std::string body = platform::to_valid_utf8(response->body);
  // Tested before parsing, so a 401 with an HTML body reports its status and not a parse failure.
  if (response->status < 200 || response->status > 299) {
    return std::unexpected("Session invalid (status " + auth::status_text(response->status) +
                           "): " + body);
  }
  auto session = config::read_record_text<auth::SessionResponse>(body);
  if (!session) return std::unexpected("Failed to parse session: " + session.error());
  if (!session->user) return std::unexpected(std::string("No user in session response"));
  return std::move(*session->user);
}

}  // namespace lumeno
