/*
 * Builds what the sign-in calls send: a request with shared limits, and a poll address whose code
 * is made fit for a query. The code is cleaned in a fixed order: dropped characters, trailing
 * trim, fragment cut, then encoding.
 */
#include "commands/auth/service_request.h"

#include <chrono>

namespace lumeno::auth {
namespace {

bool is_dropped(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and being
// trimmed.
bool is_trimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The special-query percent-encode set of the URL Standard ("#" never gets
// here: it starts the fragment).
bool needs_encoding(unsigned char byte) {
  return byte < 0x21 || byte > 0x7E || byte == '"' || byte == '<' || byte == '>' ||
         byte == '\'';
}

}  // namespace

platform::HttpRequest service_request(const ServiceEndpoint& endpoint, std::string url) {
  platform::HttpRequest request;
  request.url = std::move(url);
  request.max_redirects = 10;
  request.connect_timeout = std::chrono::seconds(30);
  request.low_speed_bytes = 1;
  request.low_speed_time = std::chrono::seconds(60);
  request.ca_file = endpoint.ca_file;
  return request;
}

std::string poll_address(const ServiceEndpoint& endpoint, const std::string& code) {
  std::string kept;
  for (const char c : code) {
    if (!is_dropped(c)) kept.push_back(c);
  }
  while (!kept.empty() && is_trimmed(kept.back())) kept.pop_back();
  // The cut follows the trim, so a blank before the "#" survives and is encoded: "ab #x" becomes
  // "ab%20".
  const auto fragment = kept.find('#');
  if (fragment != std::string::npos) kept.resize(fragment);

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string query;
  for (const char c : kept) {
    const auto byte = static_cast<unsigned char>(c);
    if (!needs_encoding(byte)) {
      query.push_back(c);
      continue;
    }
    query.push_back('%');
    query.push_back(kHex[byte >> 4]);
    query.push_back(kHex[byte & 0x0F]);
  }
  return endpoint.base_url + "/api/auth/desktop-poll?code=" + query;
}

}  // namespace lumeno::auth
