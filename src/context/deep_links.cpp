/*
 * Picks links out of a command line by prefix alone: what follows the prefix goes unchecked, and
 * an empty list yields no links.
 */
#include "context/deep_links.h"

#include <string_view>

namespace lumeno::context {
namespace {

constexpr std::string_view kLinkPrefix = "lumeno://";

}  // namespace

std::vector<std::string> deep_link_arguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> links;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    if (arguments[index].starts_with(kLinkPrefix)) links.push_back(arguments[index]);
  }
  return links;
}

}  // namespace lumeno::context
