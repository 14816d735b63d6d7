#include "platform/url_scheme_registration.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/app_identity.h"
#include "platform/desktop_exec_quoting.h"
#include "platform/file_io.h"
#include "platform/key_file_edit.h"
#include "platform/os_error.h"
#include "platform/replace_file.h"
#include "platform/unique_fd.h"
#include "platform/user_dirs.h"

namespace lumeno::platform {
namespace {

constexpr std::string_view kMimeType = "x-scheme-handler/lumeno";
constexpr std::string_view kDefaultsGroup = "Default Applications";
// sh -c 'exec "$0" "$@"', quoted for an Exec line (both escape levels).
constexpr std::string_view kExecThroughShell = R"(sh -c "exec \\"\\$0\\" \\"\\$@\\"" )";

// Named after the application id, so desktop shells match the running
// application to this entry.
std::string desktop_file_name() { return std::string(kAppIdentifier) + ".desktop"; }

std::unexpected<std::string> failure(std::string_view what) {
  return std::unexpected("Failed to register URL scheme: " + std::string(what));
}

std::unexpected<std::string> failure(std::string_view what, const std::filesystem::path& path,
                                     int error_number) {
  return failure(std::string(what) + " " + path.string() + ": " + os_error_text(error_number));
}

// New folders are private to the user, as the XDG rules ask.
std::expected<void, std::string> create_folder(const std::filesystem::path& folder) {
  if (auto created = create_folders(folder, 0700); !created) {
    return failure("cannot create", created.error().folder, created.error().error);
  }
  return {};
}

// The file's bytes, or nothing when there is no file yet.
std::expected<std::optional<std::string>, std::string> read_if_present(
    const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (errno == ENOENT) return std::optional<std::string>();
    return failure("cannot read", path, errno);
  }
  auto bytes = read_to_end(fd.get());
  if (!bytes) return failure("cannot read", path, bytes.error());
  return std::optional<std::string>(std::move(*bytes));
}

std::expected<void, std::string> write_desktop_entry(const std::filesystem::path& applications,
                                                     std::string_view executable_path) {
  auto entry = url_scheme_desktop_entry(executable_path);
  if (!entry) return std::unexpected(entry.error());
  const auto path = applications / desktop_file_name();
  // Unchanged since an earlier start: nothing is written, so that a full disk
  // or a data folder that takes no new file does not keep the program from
  // starting. A copy that cannot be read is written over.
  if (auto old_entry = read_if_present(path); old_entry && *old_entry && **old_entry == *entry) {
    return {};
  }
  if (auto created = create_folder(applications); !created) return created;
  // The program's own file, rewritten whenever it differs: a read-only copy
  // left behind is replaced too.
  ReplaceFileOptions options;
  options.refuse_unwritable = false;
  if (auto replaced = replace_file(path.native(), *entry, options); !replaced) {
    return failure("cannot write", path, replaced.error());
  }
  return {};
}

std::expected<void, std::string> set_default_handler(const std::filesystem::path& config) {
  const auto path = config / "mimeapps.list";
  auto old_text = read_if_present(path);
  if (!old_text) return std::unexpected(old_text.error());
  const std::string text = set_key_file_value(old_text->value_or(std::string()), kDefaultsGroup,
                                              kMimeType, desktop_file_name());
  // Unchanged after the first start: the user's file is left untouched.
  if (*old_text && text == **old_text) return {};
  if (!*old_text) {
    if (auto created = create_folder(config); !created) return created;
  }
  // The user's own file: one they protected against writing stays protected.
  if (auto replaced = replace_file(path.native(), text); !replaced) {
    return failure("cannot write", path, replaced.error());
  }
  return {};
}

}  // namespace

std::expected<std::string, std::string> url_scheme_desktop_entry(std::string_view executable_path) {
  auto exec = quote_exec_argument(executable_path);
  if (!exec) return failure("the executable path " + exec.error());
  std::string entry = "[Desktop Entry]\nType=Application\nName=Lumeno\n";
  entry += "Exec=";
  // GLib passes over an entry whose program it cannot find, and it looks for
  // the program under the Exec text with "%%" not yet undone: a path holding
  // "%" is started through sh, which GLib finds, with the path as its $0.
  if (executable_path.find('%') != std::string_view::npos) entry += kExecThroughShell;
  entry += *exec + " %u\n";
  entry += "Terminal=false\nNoDisplay=true\n";
  entry += "MimeType=" + std::string(kMimeType) + ";\n";
  return entry;
}

std::expected<void, std::string> register_url_scheme(const Environment& environment,
                                                     std::string_view executable_path) {
  const auto data = data_home(environment);
  const auto config = config_home(environment);
  if (!data || !config) {
    return failure("unknown path (HOME is unset or not an absolute path)");
  }
  if (auto written = write_desktop_entry(*data / "applications", executable_path); !written) {
    return written;
  }
  return set_default_handler(*config);
}

}  // namespace lumeno::platform
