/*
 * Chooses a media type by cutting the extension off a path, lower-casing it and scanning a fixed
 * table for an exact match. A path without a known extension falls through to the general binary
 * type.
 */
#include "assets/content_type.h"

#include <array>
#include <string>
#include <utility>

namespace lumeno::assets {
namespace {

// Extensions must be lower case here, since the lookup lower-cases only the path's side.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"css", "text/css"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain"},
}};

// The text after the last "." of the last component; a name that only starts
// with a dot (".hidden") has none.
std::string_view extension_of(std::string_view path) {
  // The last component is cut out first, so a dot in a folder name does not count: "v1.2/README"
  // has no extension.
  const std::size_t separator = path.find_last_of("/\\");
  const std::string_view name =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  const std::size_t dot = name.rfind('.');
  // "app.min.js" gives "js", while a name ending in a dot gives an empty extension, which matches
  // no row.
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  std::string extension(extension_of(path));
  for (char& c : extension) {
    // Only ASCII letters are changed, so the result does not depend on the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return type;
  }
  return "application/octet-stream";
}

}  // namespace lumeno::assets
