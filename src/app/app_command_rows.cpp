/*
 * Builds the program's single command list by joining the rows that each command area supplies.
 * The stop_install row is made here and comes first; the areas follow in the order they are
 * written.
 */
#include "app/app_command_rows.h"

#include "commands/auth/auth_commands.h"
#include "commands/bibtex/bibtex_commands.h"
#include "commands/compile/compile_commands.h"
#include "commands/files/files_commands.h"
#include "commands/lsp/lsp_commands.h"
#include "commands/pdf/pdf_commands.h"
#include "commands/synctex/synctex_commands.h"
#include "commands/texlive/install_commands.h"
#include "commands/texlive/stop_install.h"
#include "commands/texlive/texlive_commands.h"
#include "config/config_commands.h"
#include "watcher/watcher_commands.h"

namespace lumeno {

std::vector<CommandRow> app_command_rows() {
  std::vector<CommandRow> rows = {
      make_command("stop_install", &stop_install, ManagedState<InstallState>{}),
  };
  // Elements of an initializer list are const, so `area` is a copy by value: its rows can then be
  // moved into the result, where a const reference would make the move iterators copy them.
  for (auto area : {config_command_rows(), auth_command_rows(), compile_command_rows(),
                    detection_command_rows(), install_command_rows(),
                    synctex_command_rows(), pdf_command_rows(), files_command_rows(),
                    watcher_command_rows(), bibtex_command_rows(), lsp_command_rows()}) {
    rows.insert(rows.end(), std::make_move_iterator(area.begin()),
                std::make_move_iterator(area.end()));
  }
  return rows;
}

}  // namespace lumeno
