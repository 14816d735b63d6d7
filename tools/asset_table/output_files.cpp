#include "asset_table/output_files.h"

#include <fcntl.h>

#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/replace_file.h"
#include "platform/unique_fd.h"

namespace lumeno::asset_tools {

std::expected<bool, std::string> write_if_changed(const std::string& path, std::string_view contents) {
  const platform::UniqueFd existing(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (existing) {
    const auto old_contents = platform::read_to_end(existing.get());
    if (old_contents && *old_contents == contents) return false;
  }
  // In one step, so an interrupted run never leaves half a file that a later
  // build would take as up to date.
  if (auto written = platform::replace_file(path, contents); !written) {
    return std::unexpected("Cannot write " + path + ": " + platform::os_error_text(written.error()));
  }
  return true;
}

}  // namespace lumeno::asset_tools
