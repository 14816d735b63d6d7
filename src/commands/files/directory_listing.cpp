#include "commands/files/directory_listing.h"

#include <sys/stat.h>

#include "commands/files/path_text.h"

namespace lumeno::files {

bool names_folder(const std::string& path) {
  if (holds_nul(path)) return false;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_left_out_of_listings(std::string_view name) {
  return name.starts_with('.') || name == "target" || name == "node_modules";
}

}  // namespace lumeno::files
