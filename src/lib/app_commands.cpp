/*
 * Builds the rows that let the page stop a compilation or an installation; each body receives its
 * managed state by reference.
 */
#include "lib/app_commands.h"

#include "commands/compile/stop_compilation.h"
#include "commands/texlive/stop_install.h"

namespace lumeno {

std::vector<CommandRow> app_command_rows() {
  return {
      make_command("stop_compilation", &stop_compilation, ManagedState<CompileState>{}),
      make_command("stop_install", &stop_install, ManagedState<InstallState>{}),
  };
}

}  // namespace lumeno
