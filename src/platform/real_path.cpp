/*
 * Wraps the system's realpath and turns its null result into an errno value.
 */
#include "platform/real_path.h"

#include <climits>
#include <cerrno>
#include <cstdlib>

#include "platform/path_text.h"

namespace lumeno::platform {

std::expected<std::string, int> real_path(const std::string& path) {
  // realpath reads only up to the first NUL, so "a\0b" would resolve as "a".
  if (holds_nul(path)) return std::unexpected(EINVAL);
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return std::unexpected(errno);
  return std::string(resolved);
}

}  // namespace lumeno::platform
