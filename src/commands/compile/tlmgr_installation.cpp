/*
 * Learns from tlmgr itself which release and root folder it manages, and tests whether that root
 * can take packages. The probe runs tlmgr with a time limit and hands its output to the parser,
 * which picks out two kinds of line and ignores the rest. The write test is separate and needs the
 * root that the probe found.
 */
#include "commands/compile/tlmgr_installation.h"

#include <algorithm>
#include <cctype>

#include "commands/compile/output_lines.h"
#include "platform/file_status.h"
#include "platform/path_join.h"
#include "platform/process_output.h"
#include "platform/utf8.h"

namespace lumeno::compile {
namespace {

// tlmgr --version loads no package database; it only starts Perl.
constexpr std::chrono::seconds kVersionLimit{60};

constexpr std::string_view kRootPrefix = "tlmgr using installation: ";
constexpr std::string_view kReleasePrefix = "TeX Live ";
constexpr std::string_view kReleaseMarker = " version ";

std::optional<int> release_of(std::string_view line) {
  if (!line.starts_with(kReleasePrefix)) return std::nullopt;
  // Searching from the end lets the text between prefix and marker hold anything, even the marker
  // itself.
  const auto at = line.rfind(kReleaseMarker);
  if (at == std::string_view::npos) return std::nullopt;
  const auto year = line.substr(at + kReleaseMarker.size());
  // Exactly four digits must end the line: "version 2022" gives 2022, "version 2022x" gives
  // nothing. This also keeps std::stoi below from throwing.
  if (year.size() != 4 || !std::ranges::all_of(year, [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return std::nullopt;
  }
  return std::stoi(std::string(year));
}

}  // namespace

TlmgrInstallation parse_tlmgr_version(std::string_view output) {
  TlmgrInstallation installation;
  for (const auto& line : split_output_lines(output)) {
    if (line.starts_with(kRootPrefix)) {
      installation.root = line.substr(kRootPrefix.size());
    } else if (auto release = release_of(line)) {
      installation.release = release;
    }
  }
  return installation;
}

std::optional<TlmgrInstallation> probe_tlmgr_installation(const PackageManagerSetup& setup) {
  const auto output = platform::run_to_end(tlmgr_spec(setup, {"--version"}), kVersionLimit);
  if (!output || output->timed_out || !output->status.success()) return std::nullopt;
  auto installation = parse_tlmgr_version(platform::to_valid_utf8(output->stdout_bytes));
  // One of the two is enough, so callers must still check for an absent release or an empty root.
  if (!installation.release && installation.root.empty()) return std::nullopt;
  return installation;
}

bool installation_accepts_packages(const std::string& root) {
  const auto database_folder = platform::path_in_folder_or_bare(root, "tlpkg");
  return platform::may_write(database_folder) && platform::may_write(platform::path_in_folder_or_bare(database_folder, "texlive.tlpdb"));
}

}  // namespace lumeno::compile
