#include "shell/asset_scheme.h"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "assets/serve_asset.h"
#include "shell/app_origin.h"

namespace lumeno::shell {
namespace {

void fail(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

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

void AssetScheme::register_with(WebKitWebContext* context) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(
      context, scheme.c_str(),
      [](WebKitURISchemeRequest* request, void* self) { on_request(request, self); }, this,
      nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), scheme.c_str());
}

void AssetScheme::on_request(void* request_pointer, void* self_pointer) {
  auto* request = static_cast<WebKitURISchemeRequest*>(request_pointer);
  const auto& self = *static_cast<AssetScheme*>(self_pointer);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (uri == nullptr || !is_app_origin_uri(uri)) return fail(request, "Not an address of this application");

  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = assets::serve_asset(self.table_, path != nullptr ? path : "");
  if (!served) return fail(request, "No such file in the application");
  if (served->match != assets::AssetMatch::Exact) {
    g_debug("asset %s served by fallback from %s", served->key.c_str(), path);
  }

  const auto length = static_cast<gint64>(served->bytes.size());
  const std::string content_type(served->content_type);
  GInputStream* stream = stream_of(std::move(served->bytes));
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", self.policy_.c_str());
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace lumeno::shell
