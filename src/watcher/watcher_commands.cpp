/*
 * Binds the command name "watch_directory" to its function, fed the "path" argument and the
 * application.
 */
#include "watcher/watcher_commands.h"

#include "watcher/watch_directory.h"

namespace lumeno {

std::vector<CommandRow> watcher_command_rows() {
  return {
      make_command("watch_directory", &watch_directory, PathArg<std::string>{"path"}, App{}),
  };
}

}  // namespace lumeno
