/*
 * Holds the text rules for package names and cuts a path down to the stem that can stand in for
 * one.
 */
#include "commands/compile/package_names.h"

#include <algorithm>

namespace lumeno::compile {
namespace {

// Spelled out because std::isalnum depends on the locale.
bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool is_package_name(std::string_view name) {
  if (name.empty() || !is_ascii_alnum(name.front())) return false;
  return std::ranges::all_of(
      name, [](char c) { return is_ascii_alnum(c) || c == '.' || c == '_' || c == '-'; });
}

std::optional<std::string> file_stem(std::string_view file) {
  // Trailing separators and "." components name the folder before them.
  for (;;) {
    // The two cases can alternate: "a/foo.sty/./" loses "/", then "/.", and leaves "a/foo.sty",
    // whose stem is foo. "/" shrinks to nothing and yields nullopt.
    if (file.ends_with('/')) {
      file.remove_suffix(1);
    } else if (file.ends_with("/.")) {
      file.remove_suffix(2);
    } else {
      break;
    }
  }
  const auto slash = file.rfind('/');
  const auto name = slash == std::string_view::npos ? file : file.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const auto dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, dot));
}

}  // namespace lumeno::compile
