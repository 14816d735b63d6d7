#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace lumeno::shell {

// Answers a request of the app's scheme with a body and its status. Every
// answer carries the page's Content-Security-Policy (workers take theirs from
// their own script's response). `no_store` keeps the web view from reusing an
// answer whose file may change between requests.
struct SchemeResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
  bool no_store = false;
  std::vector<std::pair<std::string, std::string>> headers;
};

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response,
                           const std::string& content_security_policy);

// Fails the request as a load error (the page sees a network failure).
void fail_scheme_request(WebKitURISchemeRequest* request, const char* message);

}  // namespace lumeno::shell
