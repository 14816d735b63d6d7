/*
 * Makes sure the user's TeX tree has the package database that tlmgr's user mode needs. It asks
 * kpsewhich where the tree is and looks for the database there; when that finds nothing, tlmgr
 * creates the tree.
 */
#include "commands/compile/user_tree.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "commands/compile/package_install.h"
#include "platform/child_environment.h"
#include "platform/path_join.h"
#include "platform/process_output.h"
#include "platform/utf8.h"

namespace lumeno::compile {
namespace {

// init-usertree writes a few small files and loads no package database.
constexpr std::chrono::minutes kInitLimit{2};

std::optional<std::string> user_tree_folder(const PackageManagerSetup& setup) {
  platform::ProcessSpec spec;
  spec.program = platform::path_in_folder_or_bare(setup.bin_folder, "kpsewhich");
  spec.arguments = {"-var-value=TEXMFHOME"};
  spec.environment = platform::environment_for_child(setup.environment);
  spec.stdin_mode = platform::StdinMode::Null;
  auto output = platform::run_to_end(spec, kKpsewhichLimit);
  // A kpsewhich that fails in whatever way counts as an unknown tree, not as an error to report.
  if (!output || output->timed_out || !output->status.success()) return std::nullopt;
  // The output ends with a newline, which would otherwise become part of the folder's name.
  auto folder = std::move(output->stdout_bytes);
  while (folder.ends_with('\n')) folder.pop_back();
  if (folder.empty()) return std::nullopt;
  return folder;
}

// The error_code overload does not throw for a path that cannot be examined; it returns false, so
// the database counts as missing.
bool has_package_database(const std::string& tree) {
  std::error_code error;
  return std::filesystem::exists(platform::path_in_folder_or_bare(tree, "tlpkg/texlive.tlpdb"), error);
}

}  // namespace

std::expected<void, std::string> ensure_user_tree(const PackageManagerSetup& setup) {
  // An unknown tree and a tree without a database both go on to init-usertree.
  if (const auto tree = user_tree_folder(setup); tree && has_package_database(*tree)) return {};
  PackageManagerSetup plain = setup;
  plain.user_mode = false;  // init-usertree works on the user tree by itself
  const auto output = platform::run_to_end(tlmgr_spec(plain, {"init-usertree"}), kInitLimit);
  if (!output) return std::unexpected("Failed to run tlmgr: " + output.error());
  if (output->timed_out || !output->status.success()) {
    return std::unexpected("tlmgr init-usertree failed: " +
                           platform::to_valid_utf8(output->stdout_bytes) +
                           platform::to_valid_utf8(output->stderr_bytes));
  }
  return {};
}

}  // namespace lumeno::compile
