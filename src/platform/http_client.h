#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumeno::platform {

// One HTTP GET, with the limits every outside service gets from us: servers
// are verified against the system's certificate store; plain http is allowed
// only to a loopback address (for local stand-ins); no connection attempt
// hangs, and a transfer that stalls is aborted.
struct HttpRequest {
  std::string url;
  // Sent as given. A header whose name or value holds a control character is
  // refused before anything is sent. An Authorization header is never sent
  // to another host after a redirect.
  std::vector<std::pair<std::string, std::string>> headers;
  int max_redirects = 10;
  std::chrono::seconds connect_timeout{30};
  // Aborted when fewer than `low_speed_bytes` per second arrive for this long.
  std::chrono::seconds low_speed_time{60};
  long low_speed_bytes = 1;
  // The whole exchange, redirects and body included, ends by this time: a
  // server that trickles its answer cannot hold a caller for ever.
  std::chrono::seconds total_limit{600};
  // Asked about once a second while the exchange runs, and before it starts;
  // true stops it with "The transfer was stopped" (the program is ending, or
  // the work it was for was stopped).
  std::function<bool()> should_stop;
  // A body larger than this is refused as soon as the size is known.
  std::optional<std::size_t> max_body_bytes;
  // Called as the body arrives: bytes so far, and the announced size if any.
  std::function<void(std::size_t received, std::optional<std::size_t> total)> on_progress;
  // A PEM file of the only authorities to trust instead of the system's store;
  // for tests that stand up a server with a certificate of their own.
  std::optional<std::string> ca_file;
};

struct HttpResponse {
  long status = 0;  // of the last response, after redirects
  std::string body;
  std::string final_url;
};

// Performs the request, blocking the calling thread until it ends; safe from
// any number of threads at once, each call with connections of its own that
// end with it. `on_progress` is called on the calling thread. Sends
// "Accept: */*" and no User-Agent unless `headers` say otherwise. An answer
// of any status is a response; a body that broke off, or passed
// `max_body_bytes`, is a failure, never a shortened response. The error is
// the transfer's failure text ("Could not connect to server", ...).
std::expected<HttpResponse, std::string> http_get(const HttpRequest& request);

// Why a request failed. `answered_status` is set when the server's answer had
// begun (its status line and headers arrived) and reading its body then
// failed, for callers that tell "no answer" from "a broken answer".
struct HttpFailure {
  std::string message;
  std::optional<long> answered_status;
};

// http_get with the failure told apart.
std::expected<HttpResponse, HttpFailure> http_exchange(const HttpRequest& request);

// Whether the URL may be fetched at all: https, or http to a loopback address
// (127.0.0.0/8, ::1, localhost).
bool is_allowed_url(const std::string& url);

}  // namespace lumeno::platform
