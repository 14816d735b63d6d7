/*
 * Ties the command names the page calls to their handlers.
 */
#include "commands/compile/compile_commands.h"

#include "commands/compile/compile_latex.h"
#include "commands/compile/stop_compilation.h"

namespace lumeno {

std::vector<CommandRow> compile_command_rows() {
  // The descriptors stand in the order of compile_latex's parameters, from projectRoot to the
  // application handle, so a change to that signature has to be made here as well.
  return {
      make_command("compile_latex", &compile_latex, PathArg<std::string>{"projectRoot"},
                   PathArg<std::string>{"mainFile"}, Arg<std::string>{"engine"},
                   PathArg<std::optional<std::string>>{"texlivePath"}, ManagedState<CompileState>{},
                   Arg<std::shared_ptr<Channel>>{"onEvent"}, App{}),
      make_command("stop_compilation", &stop_compilation, ManagedState<CompileState>{}),
  };
}

}  // namespace lumeno
