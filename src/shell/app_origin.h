#pragma once

#include <string_view>

namespace lumeno::shell {

// The page is served from a URI scheme of our own, out of the executable.
// "lumeno" itself is the deep-link scheme, so the pages use another one.
inline constexpr std::string_view kAppScheme = "lumeno-app";
inline constexpr std::string_view kAppOrigin = "lumeno-app://localhost";
inline constexpr const char* kStartPage = "lumeno-app://localhost/index.html";

// Whether `uri` is a page or file of the application's own origin. Compared
// through the "/" after the host, so "lumeno-app://localhost.example/" is not.
inline bool is_app_origin_uri(std::string_view uri) {
  return uri.starts_with(kAppOrigin) && uri.size() > kAppOrigin.size() &&
         uri[kAppOrigin.size()] == '/';
}

}  // namespace lumeno::shell
