#include "config/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/replace_file.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"

namespace lumeno::config {
namespace {

std::unexpected<std::string> os_failure(int error_number = errno) {
  return std::unexpected(platform::os_error_text(error_number));
}

}  // namespace

std::expected<std::optional<std::string>, std::string> read_settings_text(
    const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::optional<std::string>();
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return os_failure();
  auto bytes = platform::read_to_end(fd.get());
  if (!bytes) return os_failure(bytes.error());
  if (!platform::is_valid_utf8(*bytes)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return std::optional<std::string>(std::move(*bytes));
}

std::expected<void, std::string> create_settings_folder(const std::filesystem::path& folder,
                                                        unsigned mode) {
  if (auto created = platform::create_folders(folder, mode); !created) {
    return os_failure(created.error().error);
  }
  return {};
}

std::expected<void, std::string> replace_settings_file(const std::filesystem::path& path,
                                                       std::string_view bytes,
                                                       std::optional<unsigned> mode) {
  platform::ReplaceFileOptions options;
  if (mode) options.mode = static_cast<mode_t>(*mode);
  // Settings are the program's own file: a read-only one is still replaced.
  options.refuse_unwritable = false;
  if (auto replaced = platform::replace_file(path.native(), bytes, options); !replaced) {
    return os_failure(replaced.error());
  }
  return {};
}

}  // namespace lumeno::config
