#include <csignal>
#include <cstdio>

#include "lib/app_commands.h"
#include "lib/command_dispatcher.h"

int main() {
  // A write to a pipe whose reader is gone must fail with EPIPE, not end us.
  std::signal(SIGPIPE, SIG_IGN);

  const lumeno::CommandTable table(lumeno::app_command_rows());
  std::fprintf(stderr,
               "Lumeno core ready with %zu commands; the desktop window is not built yet.\n",
               table.size());
  return 0;
}
