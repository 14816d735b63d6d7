#include "commands/compile/stale_synctex.h"

#include <cerrno>

#include "platform/os_error.h"
#include "platform/path_join.h"
#include "platform/utf8.h"

namespace lumeno::compile {
namespace {

std::string pdf_path(const std::string& build_folder, const std::string& stem) {
  return platform::path_in_folder_or_bare(build_folder, stem + ".pdf");
}

std::string synctex_path(const std::string& build_folder, const std::string& stem) {
  return platform::path_in_folder_or_bare(build_folder, stem + ".synctex.gz");
}

std::optional<platform::FileVersion> version_of(const std::string& path) {
  auto version = platform::file_version_at(path);
  if (!version) return std::nullopt;
  return *version;
}

}  // namespace

BuildOutputs build_outputs(const std::string& build_folder, const std::string& stem) {
  return {version_of(pdf_path(build_folder, stem)), version_of(synctex_path(build_folder, stem))};
}

std::optional<std::string> drop_stale_synctex(const std::string& build_folder,
                                              const std::string& stem, const BuildOutputs& before) {
  const auto now = build_outputs(build_folder, stem);
  // A pass that shipped no page leaves both as they were, and they still match.
  const bool pdf_renewed = now.pdf && now.pdf != before.pdf;
  if (!pdf_renewed || !now.synctex || now.synctex != before.synctex) return std::nullopt;
  const auto path = synctex_path(build_folder, stem);
  const auto removed = platform::remove_file(path);
  if (removed || removed.error() == ENOENT) return std::nullopt;
  // Begins as TeX's own error lines do, so the log counts it as an error.
  return "! Cannot replace " + platform::to_valid_utf8(path) + ": " +
         platform::os_error_text(removed.error());
}

}  // namespace lumeno::compile
