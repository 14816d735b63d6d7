#pragma once

#include <string>

#include "assets/asset_table.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace lumeno::shell {

// Serves the application's own origin (kAppScheme) from the embedded table,
// and PDF files from disk at kPdfRoutePath (commands/pdf/pdf_route.h).
// Every response carries `content_security_policy`: workers take their policy
// from their own script's response, so the page's alone would not cover them.
class AssetScheme {
 public:
  AssetScheme(const assets::AssetTable& table, std::string content_security_policy)
      : table_(table), policy_(std::move(content_security_policy)) {}
  AssetScheme(const AssetScheme&) = delete;
  AssetScheme& operator=(const AssetScheme&) = delete;

  // The scheme stays registered for the context's life; this object must
  // outlive the context's last request.
  void register_with(WebKitWebContext* context);

 private:
  static void on_request(void* request, void* self);

  const assets::AssetTable& table_;
  std::string policy_;
};

}  // namespace lumeno::shell
