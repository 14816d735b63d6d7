/*
 * Decides by name alone which entries the tree and project listings omit.
 */
#include "commands/files/directory_listing.h"

namespace lumeno::files {

bool is_left_out_of_listings(std::string_view name) {
  return name.starts_with('.') || name == "target" || name == "node_modules";
}

}  // namespace lumeno::files
