/*
 * Works on path texts alone, without asking the disk.
 */
#include "commands/files/path_text.h"

namespace lumeno::files {

std::string join_path_text(std::string_view parent, std::string_view name) {
  std::string joined;
  joined.reserve(parent.size() + 1 + name.size());
  joined.append(parent);
  // "/a/" and "b" give "/a/b"; an empty parent also gets the slash, so "" and "b" give "/b".
  if (!parent.ends_with('/')) joined.push_back('/');
  joined.append(name);
  return joined;
}

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

}  // namespace lumeno::files
