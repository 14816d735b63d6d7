#include "platform/http_client.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <charconv>
#include <memory>
#include <string_view>

namespace lumeno::platform {
namespace {

// libcurl's own process-wide state (TLS library, resolver) must be set up once
// before the first handle; a function-local static does that exactly once,
// however many threads arrive at the same time.
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

// 127.0.0.0/8 in dotted-quad form (libcurl's parser has already normalised
// other IPv4 spellings to it).
bool is_loopback_ipv4(std::string_view host) {
  int parts = 0;
  int first = -1;
  while (!host.empty()) {
    const auto dot = host.find('.');
    const auto part = host.substr(0, dot);
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value > 255) {
      return false;
    }
    if (parts == 0) first = value;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
    if (host.empty()) return false;
  }
  return parts == 4 && first == 127;
}

bool is_loopback_host(std::string_view host) {
  return equals_ignoring_case(host, "localhost") || host == "[::1]" || is_loopback_ipv4(host);
}

// Why the URL may not be fetched, or nothing when it may.
std::optional<std::string> url_refusal(const std::string& url) {
  UrlHandle parsed(curl_url());
  if (!parsed) return "Out of memory";
  if (curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return "invalid URL";
  }
  CurlText scheme;
  CurlText host;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK) {
    return "invalid URL";
  }
  const std::string_view scheme_text(scheme.text);
  if (scheme_text == "https") return std::nullopt;
  if (scheme_text == "http" && is_loopback_host(host.text)) return std::nullopt;
  return "only https, or plain http to this machine, may be fetched";
}

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// A header name is an HTTP token; a value may hold anything but control
// characters (a tab excepted). A line break would end the header and let the
// rest of the value pass as headers of its own. Values are never repeated in
// the message: they may be secrets.
std::optional<std::string> header_refusal(const std::string& name, const std::string& value) {
  if (name.empty()) return "Refused header: empty name";
  for (const char c : name) {
    if (is_control(c) || c == ':' || c == ' ' || static_cast<unsigned char>(c) >= 0x80) {
      return "Refused header: its name holds a character that cannot be sent";
    }
  }
  for (const char c : value) {
    if (c != '\t' && is_control(c)) {
      return "Refused header `" + name + "`: its value holds a control character";
    }
  }
  return std::nullopt;
}

// What the callbacks share during one transfer.
struct Transfer {
  Transfer(const HttpRequest& request_to_send, CURL* easy)
      : request(request_to_send), handle(easy), following(request_to_send.max_redirects > 0) {}

  const HttpRequest& request;
  CURL* handle;
  bool following;
  std::string body;
  // A reason of ours to stop, which replaces libcurl's "callback aborted".
  std::optional<std::string> refusal;
  // The response being read: its status and whether libcurl will follow it.
  long block_status = 0;
  bool block_has_location = false;
  std::optional<long> answered_status;
};

constexpr std::string_view kStoppedText = "The transfer was stopped";

std::optional<std::size_t> announced_size(CURL* handle) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK ||
      length < 0) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(length);
}

// Called once per header line, the status line included. A response counts
// as the answer once its headers are complete and it is not a redirect that
// libcurl goes on to follow.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    transfer.answered_status.reset();
    transfer.block_has_location = false;
    transfer.block_status = 0;
    const auto blank = line.find(' ');
    if (blank != std::string_view::npos && line.size() >= blank + 4) {
      long status = 0;
      const char* first = line.data() + blank + 1;
      std::from_chars(first, first + 3, status);
      transfer.block_status = status;
    }
    return length;
  }
  if (starts_with_ignoring_case(line, "location:")) {
    transfer.block_has_location = true;
    return length;
  }
  if (line == "\r\n" || line == "\n") {
    const long status = transfer.block_status;
    const bool followed =
        transfer.following && status >= 300 && status < 400 && transfer.block_has_location;
    if (status >= 200 && !followed) transfer.answered_status = status;
  }
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const auto& limit = transfer.request.max_body_bytes;
  if (limit && transfer.body.size() + length > *limit) {
    transfer.refusal = "Response body larger than " + std::to_string(*limit) + " bytes";
    return 0;  // anything but `length` stops the transfer
  }
  transfer.body.append(data, length);
  if (transfer.request.on_progress) {
    transfer.request.on_progress(transfer.body.size(), announced_size(transfer.handle));
  }
  return length;
}

// Runs before every connection, the first and each redirect's: a redirect to
// plain http outside this machine stops before anything reaches that host.
// The socket is close-on-exec, so no child process we start inherits it.
// libcurl calls this while the transfer runs, at least once a second even
// when nothing arrives, and during the connection's set-up.
int on_transfer_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (!transfer.request.should_stop || !transfer.request.should_stop()) return 0;
  transfer.refusal = std::string(kStoppedText);
  return 1;  // anything but 0 aborts the transfer
}

curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
  auto& transfer = *static_cast<Transfer*>(user);
  const char* url = nullptr;
  curl_easy_getinfo(transfer.handle, CURLINFO_EFFECTIVE_URL, &url);
  if (auto refused = url_refusal(url == nullptr ? "" : url)) {
    transfer.refusal = "Refused redirect: " + *refused;
    return CURL_SOCKET_BAD;
  }
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::string failure_text(CURLcode code, const char* detail) {
  if (detail[0] != '\0') return detail;
  return curl_easy_strerror(code);
}

template <typename Value>
bool set(CURL* handle, CURLoption option, Value value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

bool configure(CURL* handle, Transfer& transfer, curl_slist* headers, char* error_buffer) {
  const auto& request = transfer.request;
  bool ok = true;
  ok = ok && set(handle, CURLOPT_URL, request.url.c_str());
  ok = ok && set(handle, CURLOPT_HTTPGET, 1L);
  ok = ok && set(handle, CURLOPT_ERRORBUFFER, error_buffer);
  // Worker threads must not get SIGALRM from the resolver's time-outs.
  ok = ok && set(handle, CURLOPT_NOSIGNAL, 1L);
  ok = ok && set(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  ok = ok && set(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  ok = ok && set(handle, CURLOPT_FOLLOWLOCATION, transfer.following ? 1L : 0L);
  ok = ok && set(handle, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
  // Custom Authorization headers go to the first host only (libcurl's
  // default; spelled out because the sign-in token depends on it).
  ok = ok && set(handle, CURLOPT_UNRESTRICTED_AUTH, 0L);
  ok = ok && set(handle, CURLOPT_CONNECTTIMEOUT_MS,
                 static_cast<long>(request.connect_timeout.count() * 1000));
  ok = ok && set(handle, CURLOPT_LOW_SPEED_LIMIT, request.low_speed_bytes);
  ok = ok && set(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.low_speed_time.count()));
  ok = ok && set(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_limit.count() * 1000));
  if (request.should_stop) {
    ok = ok && set(handle, CURLOPT_NOPROGRESS, 0L);
    ok = ok && set(handle, CURLOPT_XFERINFOFUNCTION, &on_transfer_progress);
    ok = ok && set(handle, CURLOPT_XFERINFODATA, &transfer);
  }
  if (request.max_body_bytes) {
    ok = ok && set(handle, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(*request.max_body_bytes));
  }
  if (request.ca_file) {
    ok = ok && set(handle, CURLOPT_CAINFO, request.ca_file->c_str());
    // Only the given authorities: the system's folder of certificates is off.
    ok = ok && set(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  // A proxy's "Connection established" must not pass for the server's answer.
  ok = ok && set(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  ok = ok && set(handle, CURLOPT_HTTPHEADER, headers);
  ok = ok && set(handle, CURLOPT_HEADERFUNCTION, &on_header);
  ok = ok && set(handle, CURLOPT_HEADERDATA, &transfer);
  ok = ok && set(handle, CURLOPT_WRITEFUNCTION, &on_body);
  ok = ok && set(handle, CURLOPT_WRITEDATA, &transfer);
  ok = ok && set(handle, CURLOPT_OPENSOCKETFUNCTION, &on_open_socket);
  ok = ok && set(handle, CURLOPT_OPENSOCKETDATA, &transfer);
  return ok;
}

std::unexpected<HttpFailure> no_answer(std::string message) {
  return std::unexpected(HttpFailure{std::move(message), std::nullopt});
}

}  // namespace

bool is_allowed_url(const std::string& url) {
  (void)curl_ready();
  return !url_refusal(url).has_value();
}

std::expected<HttpResponse, HttpFailure> http_exchange(const HttpRequest& request) {
  if (!curl_ready()) return no_answer("The HTTP library could not be initialised");
  if (auto refused = url_refusal(request.url)) return no_answer("Cannot fetch this address: " + *refused);
  if (request.should_stop && request.should_stop()) return no_answer(std::string(kStoppedText));
  HeaderList headers;
  for (const auto& [name, value] : request.headers) {
    if (auto refused = header_refusal(name, value)) return no_answer(std::move(*refused));
    // "Name:" with nothing after it would tell libcurl to drop the header;
    // "Name;" is its spelling for an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* appended = curl_slist_append(headers.get(), line.c_str());
    if (appended == nullptr) return no_answer("Out of memory");
    (void)headers.release();
    headers.reset(appended);
  }
  EasyHandle handle(curl_easy_init());
  if (!handle) return no_answer("The HTTP library could not be initialised");

  Transfer transfer(request, handle.get());
  char error_buffer[CURL_ERROR_SIZE] = {};
  if (!configure(handle.get(), transfer, headers.get(), error_buffer)) {
    return no_answer("The HTTP library refused its settings");
  }
  const CURLcode result = curl_easy_perform(handle.get());
  if (result != CURLE_OK) {
    std::string message = transfer.refusal ? *transfer.refusal : failure_text(result, error_buffer);
    if (result == CURLE_FILESIZE_EXCEEDED && request.max_body_bytes) {
      message = "Response body larger than " + std::to_string(*request.max_body_bytes) + " bytes";
    }
    return std::unexpected(HttpFailure{std::move(message), transfer.answered_status});
  }
  HttpResponse response;
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &response.status);
  const char* final_url = nullptr;
  curl_easy_getinfo(handle.get(), CURLINFO_EFFECTIVE_URL, &final_url);
  if (final_url != nullptr) response.final_url = final_url;
  response.body = std::move(transfer.body);
  return response;
}

std::expected<HttpResponse, std::string> http_get(const HttpRequest& request) {
  auto exchanged = http_exchange(request);
  if (!exchanged) return std::unexpected(std::move(exchanged.error().message));
  return std::move(*exchanged);
}

}  // namespace lumeno::platform
