#include "platform/path_join.h"

namespace lumeno::platform {

std::string join_path(std::string_view parent, std::string_view name) {
  std::string joined;
  joined.reserve(parent.size() + 1 + name.size());
  joined.append(parent);
  if (!parent.ends_with('/')) joined.push_back('/');
  joined.append(name);
  return joined;
}

}  // namespace lumeno::platform
