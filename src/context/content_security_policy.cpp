#include "context/content_security_policy.h"

namespace lumeno::context {
namespace {

bool is_host_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == ':' || c == '[' || c == ']';
}

}  // namespace

// The text comes from a setting and ends up in a header, so anything else
// makes it no source at all rather than a changed policy.
std::optional<std::string> http_origin(std::string_view url) {
  std::size_t scheme_end = 0;
  if (url.starts_with("https://")) {
    scheme_end = 8;
  } else if (url.starts_with("http://")) {
    scheme_end = 7;
  } else {
    return std::nullopt;
  }
  const std::size_t host_end = url.find_first_of("/?#", scheme_end);
  const std::string_view origin = url.substr(0, host_end);
  if (origin.size() == scheme_end) return std::nullopt;
  for (std::size_t i = scheme_end; i < origin.size(); ++i) {
    if (!is_host_character(origin[i])) return std::nullopt;
  }
  return std::string(origin);
}

std::string app_content_security_policy(std::string_view service_url) {
  std::string connect = "connect-src 'self'";
  if (const auto origin = http_origin(service_url)) connect += " " + *origin;
  return "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: https:; font-src 'self'; " +
         connect +
         "; worker-src 'self'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
         "form-action 'none'";
}

}  // namespace lumeno::context
