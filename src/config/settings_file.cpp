/*
 * Reads and replaces settings files on top of the platform's file calls, turning their error
 * values into text. Reading checks existence, opens, reads to the end and checks the encoding,
 * stopping at the first failure. Replacing only translates the caller's mode and read-only choice
 * into options and leaves the work to replace_file.
 */
#include "config/settings_file.h"

#include <cerrno>
#include <utility>

#include "platform/file_io.h"
#include "platform/file_status.h"
#include "platform/os_error.h"
#include "platform/regular_file.h"
#include "platform/replace_file.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"

namespace lumeno::config {
namespace {

// The default is evaluated at each call, so a call without an argument must come before anything
// else can change errno.
std::unexpected<std::string> os_failure(int error_number = errno) {
  return std::unexpected(platform::os_error_text(error_number));
}

}  // namespace

std::expected<std::optional<std::string>, std::string> read_settings_text(
    const std::filesystem::path& path) {
  // A file removed between this check and the open gives an error, not the empty result.
  if (!platform::exists(path)) return std::optional<std::string>();
  // A pipe in the file's place would hold the read (and the task) for ever.
  auto fd = platform::open_regular_file_to_read(path.native());
  if (!fd) return std::unexpected(platform::file_error_text(fd.error()));
  auto bytes = platform::read_to_end(fd->get());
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
                                                       std::optional<unsigned> mode,
                                                       ReadOnlyFile read_only) {
  platform::ReplaceFileOptions options;
  // Left unset without a mode, so that an existing file keeps its permissions.
  if (mode) options.mode = static_cast<mode_t>(*mode);
  options.refuse_unwritable = read_only == ReadOnlyFile::Refuse;
  if (auto replaced = platform::replace_file(path.native(), bytes, options); !replaced) {
    return std::unexpected(platform::file_error_text(replaced.error()));
  }
  return {};
}

}  // namespace lumeno::config
