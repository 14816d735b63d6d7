#include "context/link_opening.h"

#include <regex>
#include <string>

namespace lumeno::context {

bool may_open_outside(std::string_view url) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(std::string(url), pattern);
}

bool opens_in_default_program(std::string_view url) {
  const bool known_kind = url.starts_with("http://") || url.starts_with("https://") ||
                          url.starts_with("mailto:") || url.starts_with("tel:");
  return known_kind && may_open_outside(url);
}

}  // namespace lumeno::context
