/*
 * Answers WebKit's requests for the application's scheme. Registration hands WebKit a raw pointer
 * to the object, and each request comes back through it to one handler, which checks the origin,
 * then tries the PDF route, then the embedded table. A request ends in a failure, a PDF answer or
 * a finished asset response.
 */
#include "shell/asset_scheme.h"

#include <webkit2/webkit2.h>

#include <string_view>

#include "assets/serve_asset.h"
#include "commands/pdf/pdf_route.h"
#include "shell/app_origin.h"
#include "shell/pdf_scheme_route.h"
#include "shell/scheme_response.h"

namespace lumeno::shell {

void AssetScheme::register_with(WebKitWebContext* context) {
  // WebKit needs a null-terminated string, which a string_view does not promise.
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
  if (uri == nullptr || !is_app_origin_uri(uri)) {
    return fail_scheme_request(request, "Not an address of this application");
  }

  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string_view url_path = path != nullptr ? path : "";
  // Tested before the table, so an asset stored under this same path would not be reached.
  if (url_path == pdf::kPdfRoutePath) return serve_pdf_request(request, self.policy_);

  auto served = assets::serve_asset(self.table_, url_path);
  if (!served) return fail_scheme_request(request, "No such file in the application");
  // Only a trace: a fallback match is still answered with status 200.
  if (served->match != assets::AssetMatch::Exact) {
    g_debug("asset %s served by fallback from %s", served->key.c_str(), path);
  }
  finish_scheme_request(request, {200, std::string(served->content_type), std::move(served->bytes), false, {}},
                        self.policy_);
}

}  // namespace lumeno::shell
