/*
 * Turns the path of a URL into a file path and, separately, a path into the form of a table key.
 * requested_path removes the outer slashes, decodes the escapes and supplies the default page;
 * asset_key joins the components with single slashes.
 */
#include "assets/request_path.h"

#include <optional>

#include "platform/utf8.h"

namespace lumeno::assets {
namespace {

std::optional<int> hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return std::nullopt;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    // An escape needs two characters after the percent sign; a shorter or non-hex one is copied as
    // it stands.
    if (c == '%' && at + 2 < text.size()) {
      const auto high = hex_value(text[at + 1]);
      const auto low = hex_value(text[at + 2]);
      if (high && low) {
        // "%2F" gives 2 * 16 + 15 = 47, the slash.
        bytes.push_back(static_cast<char>(*high * 16 + *low));
        at += 2;
        continue;
      }
    }
    bytes.push_back(c);
  }
  // Checked once the whole text is decoded, because one character may be spread over several
  // escapes.
  return platform::to_valid_utf8(bytes);
}

// Both kinds of slash separate components, and empty and "." ones are dropped: "a//./b\c" becomes
// "/a/b/c".
std::string asset_key(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view component = path.substr(start, end - start);
    if (!component.empty() && component != ".") {
      key += '/';
      key += component;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

std::string requested_path(std::string_view url_path) {
  // Done before decoding, so an escaped slash at the end is kept; "/" becomes empty here and ends
  // up as index.html.
  if (url_path.ends_with('/')) url_path.remove_suffix(1);
  std::string path = percent_decode(url_path);
  if (path.empty()) return "index.html";
  if (path.starts_with('/')) path.erase(0, 1);
  return path;
}

}  // namespace lumeno::assets
