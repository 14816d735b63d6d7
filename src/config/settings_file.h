#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::config {

// The whole text of a settings file, or nothing when there is no file to read
// (the path's metadata cannot be had, following links). The error is the
// system's text, "not a regular file" (a pipe or a device is never opened for
// reading), or "stream did not contain valid UTF-8".
std::expected<std::optional<std::string>, std::string> read_settings_text(
    const std::filesystem::path& path);

// Creates the folder and its missing parents, each new one with `mode`
// (less the umask); an existing folder is fine. The error is the system's text.
std::expected<void, std::string> create_settings_folder(const std::filesystem::path& folder,
                                                        unsigned mode);

// Gives the file `bytes` as its whole content in one step: a new file beside
// it is written, flushed to the disk and renamed over it, so a reader or a
// crash sees the old content or the new, never a part. A link at `path` is
// written through (the file it leads to is replaced, the link stays). With
// `mode`, the file gets exactly those permissions; without, an existing file
// keeps its own and a new one gets 0666 less the umask. The error is the
// system's text.
enum class ReadOnlyFile {
  Replace,  // the program's own file: being read-only does not stop a save
  Refuse,   // a file the user may have protected: fails as writing to it would
};
std::expected<void, std::string> replace_settings_file(const std::filesystem::path& path,
                                                       std::string_view bytes,
                                                       std::optional<unsigned> mode,
                                                       ReadOnlyFile read_only);

}  // namespace lumeno::config
