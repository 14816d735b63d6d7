#include "commands/texlive/signing_key.h"

#include <filesystem>
#include <system_error>

namespace lumeno::texlive {
namespace {

std::filesystem::path absolute_path(const std::filesystem::path& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute;
}

std::filesystem::path shipped_key() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto start = error ? std::filesystem::current_path(error) : executable.parent_path();
  for (auto folder = start; !folder.empty(); folder = folder.parent_path()) {
    const auto candidate = folder / kShippedSigningKey;
    std::error_code exists_error;
    if (std::filesystem::exists(candidate, exists_error)) return candidate;
    if (folder == folder.parent_path()) break;
  }
  // Not found: name the place it is installed to, so the failure says where
  // the key was looked for.
  return start / kShippedSigningKey;
}

}  // namespace

std::string texlive_signing_key(const platform::Environment& environment) {
  auto configured = environment.get(kSigningKeyVariable);
  if (configured && !configured->empty()) return absolute_path(*configured).string();
  return absolute_path(shipped_key()).string();
}

}  // namespace lumeno::texlive
