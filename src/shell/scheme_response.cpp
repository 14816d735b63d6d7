/*
 * Turns a SchemeResponse into a WebKit answer, or fails the request with an error. The body is
 * moved into a memory stream, the status and headers are attached, and the finished response goes
 * to the request. Each GLib object made on the way is released once its next holder has its own
 * reference.
 */
#include "shell/scheme_response.h"

#include <webkit2/webkit2.h>

namespace lumeno::shell {
namespace {

// Wraps the bytes without copying them: the vector moves to the heap, and the GBytes deletes it
// when its last reference goes. The caller owns the returned stream.
GInputStream* stream_of(std::vector<std::uint8_t> bytes) {
  auto* owned = new std::vector<std::uint8_t>(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](void* vector) { delete static_cast<std::vector<std::uint8_t>*>(vector); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  return stream;
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response,
                           const std::string& content_security_policy) {
  // Read before the body is moved away on the next line, which would leave nothing to measure.
  const auto length = static_cast<gint64>(response.body.size());
  GInputStream* stream = stream_of(std::move(response.body));
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  const auto status = static_cast<guint>(response.status);
  webkit_uri_scheme_response_set_status(answer, status, soup_status_get_phrase(status));
  webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy.c_str());
  soup_message_headers_append(headers, "Content-Type", response.content_type.c_str());
  if (response.no_store) soup_message_headers_append(headers, "Cache-Control", "no-store");
  // Appending does not replace: a name already set above would be sent a second time.
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
}

void fail_scheme_request(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  // WebKit keeps its own copy of the error, so this one is freed here.
  g_error_free(error);
}

}  // namespace lumeno::shell
