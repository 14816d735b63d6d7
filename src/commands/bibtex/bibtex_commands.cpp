/*
 * Builds the rows for two BibTeX commands. parse_bibtex is bound directly, while find_bib_files
 * goes through a lambda that fixes a string parameter and a std::expected result.
 */
#include "commands/bibtex/bibtex_commands.h"

#include <expected>
#include <string>

#include "commands/bibtex/find_bib_files.h"
#include "commands/bibtex/parse_bibtex.h"

namespace lumeno {

std::vector<CommandRow> bibtex_command_rows() {
  return {
      make_command("parse_bibtex", &parse_bibtex, PathArg<std::string>{"path"}),
      make_command(
          "find_bib_files",
          [](const std::string& project_root)
              -> std::expected<std::vector<std::string>, std::string> {
            return find_bib_files(project_root);
          },
          PathArg<std::string>{"projectRoot"}),
  };
}

}  // namespace lumeno
