/*
 * Builds the command row that reads a PDF and answers its bytes as a JSON array, or passes the
 * read's error text on unchanged.
 */
#include "commands/pdf/pdf_commands.h"

#include "commands/pdf/read_pdf_file.h"

namespace lumeno {

std::vector<CommandRow> pdf_command_rows() {
  return {
      make_command(
          "read_pdf_file",
          [](const std::string& path) -> std::expected<JsonText, std::string> {
            auto bytes = read_pdf_file(path);
            if (!bytes) return std::unexpected(std::move(bytes.error()));
            return pdf_bytes_json(*bytes);
          },
          PathArg<std::string>{"path"}),
  };
}

}  // namespace lumeno
