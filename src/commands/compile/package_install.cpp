/*
 * Installs one package with tlmgr, then asks kpsewhich whether the missing file can be found. Both
 * run as child processes with a time limit. Each step tells apart a program that could not be run,
 * one that ran out of time and one that ended badly, and returns a text for each case. The first
 * error ends the task.
 */
#include "commands/compile/package_install.h"

#include "commands/compile/package_names.h"
#include "platform/child_environment.h"
#include "platform/path_join.h"
#include "platform/process_output.h"
#include "platform/utf8.h"

namespace lumeno::compile {

std::expected<void, std::string> install_package(const PackageManagerSetup& setup,
                                                 const std::string& package) {
  if (!setup.unusable.empty()) return std::unexpected(setup.unusable);
  // Checked before the name becomes a tlmgr argument, where a text beginning with "-" could be
  // read as an option. The refused name may hold any bytes, so the message takes it as valid
  // UTF-8.
  if (!is_package_name(package)) {
    std::string message = "\"";
    message += platform::to_valid_utf8(package);
    message += "\" is not a TeX Live package name";
    return std::unexpected(std::move(message));
  }
  const auto spec =
      tlmgr_spec(setup, {"install", package, "--repository=" + setup.repository});
  const auto output = platform::run_to_end(spec, kTlmgrInstallLimit);
  if (!output) return std::unexpected("Failed to run tlmgr: " + output.error());
  // Asked before the exit status, so that a run cut off by the limit gets its own message and not
  // the general failure below.
  if (output->timed_out) {
    return std::unexpected("tlmgr install did not finish within " +
                           std::to_string(kTlmgrInstallLimit.count()) + " minutes");
  }
  if (!output->status.success()) {
    return std::unexpected("tlmgr install failed: " + platform::to_valid_utf8(output->stdout_bytes) +
                           platform::to_valid_utf8(output->stderr_bytes));
  }
  return {};
}

std::expected<void, std::string> confirm_file_found(const PackageManagerSetup& setup,
                                                    const std::string& file,
                                                    const std::string& project_root) {
  platform::ProcessSpec spec;
  spec.program = platform::path_in_folder_or_bare(setup.bin_folder, "kpsewhich");
  // "--" ends the options: a name from the log may begin with "-".
  spec.arguments = {"--", file};
  // TeX search paths normally include the current folder, so kpsewhich has to start in the same
  // folder as the engine pass to look in the same places.
  spec.working_directory = project_root;
  spec.environment = platform::environment_for_child(setup.environment);
  spec.stdin_mode = platform::StdinMode::Null;
  const auto output = platform::run_to_end(spec, kKpsewhichLimit);
  if (!output) return std::unexpected("Failed to run kpsewhich: " + output.error());
  if (output->timed_out) {
    return std::unexpected("kpsewhich did not finish within " +
                           std::to_string(kKpsewhichLimit.count()) + " seconds");
  }
  // kpsewhich prints the path of a file it finds, so empty output counts as not found even with
  // exit code 0.
  if (!output->status.success() || output->stdout_bytes.empty()) {
    return std::unexpected("tlmgr install ended without error, but " +
                           platform::to_valid_utf8(file) + " is still not found");
  }
  return {};
}

std::expected<void, std::string> install_package_task(const PackageManagerSetup& setup,
                                                      const std::string& package,
                                                      const std::string& file,
                                                      const std::string& project_root) {
  // A failed install returns here with its own reason; going on would replace it with the vaguer
  // "still not found".
  if (auto installed = install_package(setup, package); !installed) return installed;
  return confirm_file_found(setup, file, project_root);
}

}  // namespace lumeno::compile
