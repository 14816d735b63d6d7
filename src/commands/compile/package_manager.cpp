/*
 * Builds the process description for a tlmgr call from the setup and the caller's arguments, and
 * leaves running it to the caller.
 */
#include "commands/compile/package_manager.h"

#include <iterator>

#include "platform/child_environment.h"
#include "platform/path_join.h"

namespace lumeno::compile {

platform::ProcessSpec tlmgr_spec(const PackageManagerSetup& setup,
                                 std::vector<std::string> arguments) {
  platform::ProcessSpec spec;
  spec.program = platform::path_in_folder_or_bare(setup.bin_folder, "tlmgr");
  // tlmgr takes its global options before the action, so user mode gives "--usermode install
  // {package}".
  if (setup.user_mode) spec.arguments.push_back("--usermode");
  spec.arguments.insert(spec.arguments.end(), std::make_move_iterator(arguments.begin()),
                        std::make_move_iterator(arguments.end()));
  spec.environment = platform::environment_for_child(setup.environment);
  spec.environment.set("TEXLIVE_INSTALL_ENV_NOCHECK", "1");
  // With no input to read, a question from tlmgr meets the end of input instead of waiting for an
  // answer.
  spec.stdin_mode = platform::StdinMode::Null;
  spec.stop = setup.ending;
  return spec;
}

}  // namespace lumeno::compile
