/*
 * Puts install_texlive into the command table, with its message channel taken from the argument
 * named "onEvent".
 */
#include "commands/texlive/install_commands.h"

#include "commands/texlive/install_texlive.h"

namespace lumeno {

std::vector<CommandRow> install_command_rows() {
  return {
      make_command("install_texlive", &install_texlive, Arg<std::shared_ptr<Channel>>{"onEvent"},
                   ManagedState<InstallState>{}, App{}),
  };
}

}  // namespace lumeno
