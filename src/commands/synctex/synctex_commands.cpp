/*
 * Ties the two lookups to the command table: each row names a command, says where its arguments
 * come from and passes them on with the environment of the app handle.
 */
#include "commands/synctex/synctex_commands.h"

#include "commands/synctex/synctex_lookup.h"

namespace lumeno {

std::vector<CommandRow> synctex_command_rows() {
  // Within a row the descriptors stand in the order of the lambda's parameters, so both lists must
  // change together: swapping "line" and "column" would still fit the types, both std::uint32_t,
  // and silently mix up the values.
  return {
      make_command(
          "synctex_forward",
          [](const std::string& tex_file, std::uint32_t line, std::uint32_t column,
             const std::string& pdf_path, const std::optional<std::string>& texlive_path,
             AppHandle& app) {
            return synctex_forward(tex_file, line, column, pdf_path, texlive_path,
                                   app.environment());
          },
          PathArg<std::string>{"texFile"}, Arg<std::uint32_t>{"line"}, Arg<std::uint32_t>{"column"},
          PathArg<std::string>{"pdfPath"}, PathArg<std::optional<std::string>>{"texlivePath"}, App{}),
      make_command(
          "synctex_inverse",
          [](std::uint32_t page, double x, double y, const std::string& pdf_path,
             const std::optional<std::string>& texlive_path, AppHandle& app) {
            return synctex_inverse(page, x, y, pdf_path, texlive_path, app.environment());
          },
          Arg<std::uint32_t>{"page"}, Arg<double>{"x"}, Arg<double>{"y"},
          PathArg<std::string>{"pdfPath"}, PathArg<std::optional<std::string>>{"texlivePath"}, App{}),
  };
}

}  // namespace lumeno
