/*
 * Builds the ordered list of folders in which TeX Live programs are looked for. Folders found
 * under the system root and then the home root come first, already checked to exist; the pieces of
 * PATH follow unchecked. Both root scans share one list of platform folder names, and duplicates
 * stay in the result.
 */
#include "commands/texlive/texlive_candidates.h"

#include <algorithm>

#include "platform/file_status.h"
#include "platform/folder_listing.h"
#include "platform/path_join.h"
#include "platform/running_executable.h"
#include "platform/user_dirs.h"
#include "platform/utf8.h"

namespace lumeno::texlive {
namespace {

constexpr std::string_view kSystemRoot = "/usr/local/texlive";

// Digits of any count pass, so "2025" and "999" are years, while "texmf-local" and "2025-old" are
// not.
bool is_year_name(std::string_view name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every piece counts, empty ones too; which of them may hold an installation
// is decided where candidates are examined.
void add_path_entries(const platform::Environment& environment, std::vector<std::string>& into) {
  const auto value = environment.get("PATH");
  std::string_view rest;
  // A PATH that is unset or not valid UTF-8 leaves this empty, and the loop then adds a single
  // empty piece.
  if (value && platform::is_valid_utf8(*value)) rest = *value;
  for (;;) {
    const auto separator = rest.find(':');
    // "/a::/b" gives "/a", "" and "/b". At the last piece the separator is npos, and substr takes
    // all that is left.
    into.emplace_back(rest.substr(0, separator));
    if (separator == std::string_view::npos) return;
    rest.remove_prefix(separator + 1);
  }
}

}  // namespace

std::vector<std::string> texlive_platform_folders() {
  const std::string name = platform::machine_name();
  if (name == "x86_64") return {"x86_64-linux"};
  if (name == "aarch64") return {"aarch64-linux"};
  return {};
}

std::strong_ordering compare_year_folders(std::string_view left, std::string_view right) {
  return left.compare(right) <=> 0;
}

std::vector<std::string> scan_texlive_root(const std::string& root,
                                           const std::vector<std::string>& platform_folders) {
  auto entries = platform::list_folder(root, platform::LinkAtPath::Follow);
  if (!entries) return {};
  std::vector<std::string> years;
  for (const auto& entry : *entries) {
    if (!is_year_name(entry.name)) continue;
    const std::string folder = platform::path_in_folder(root, entry.name);
    // A link is listed as a link whatever it points to, so a linked year folder needs a second
    // look through its path.
    const bool folder_kind = entry.kind == platform::EntryKind::Folder ||
                             (entry.kind == platform::EntryKind::Link && platform::is_folder(folder));
    if (folder_kind) years.push_back(entry.name);
  }
  std::sort(years.begin(), years.end(), [](const std::string& left, const std::string& right) {
    return compare_year_folders(left, right) > 0;
  });
  // With years 2025 and 2024 and the one platform folder "x86_64-linux", 2025/bin/x86_64-linux
  // comes before 2024/bin/x86_64-linux; a year without that folder adds nothing.
  std::vector<std::string> bin_folders;
  for (const auto& year : years) {
    const std::string bin = platform::path_in_folder(platform::path_in_folder(root, year), "bin");
    for (const auto& platform_folder : platform_folders) {
      std::string candidate = platform::path_in_folder(bin, platform_folder);
      if (platform::is_folder(candidate)) bin_folders.push_back(std::move(candidate));
    }
  }
  return bin_folders;
}

std::vector<std::string> texlive_candidates(const platform::Environment& environment) {
  const auto platform_folders = texlive_platform_folders();
  std::vector<std::string> candidates =
      scan_texlive_root(std::string(kSystemRoot), platform_folders);
  const auto home = platform::home_dir(environment);
  // A home folder that is unknown or not valid UTF-8 costs only this root; the system root and
  // PATH still count.
  if (home && platform::is_valid_utf8(home->native())) {
    auto user_folders = scan_texlive_root((*home / "texlive").string(), platform_folders);
    candidates.insert(candidates.end(), user_folders.begin(), user_folders.end());
  }
  add_path_entries(environment, candidates);
  return candidates;
}

}  // namespace lumeno::texlive
