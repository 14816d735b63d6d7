#include "commands/lsp/lsp_commands.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "commands/lsp/download_texlab.h"
#include "commands/lsp/lsp_documents.h"
#include "commands/lsp/lsp_server.h"
#include "commands/lsp/texlab_detection.h"

namespace lumeno {

std::vector<CommandRow> lsp_command_rows() {
  const ManagedState<LspState> state;
  return {
      make_command(
          "lsp_start",
          [](const std::string& project_root, const std::string& texlab_path,
             const std::optional<std::string>& texlive_path, AppHandle& app, LspState& lsp) {
            return lsp_start_texlab(project_root, texlab_path, texlive_path, app, lsp);
          },
          PathArg<std::string>{"projectRoot"}, PathArg<std::string>{"texlabPath"},
          PathArg<std::optional<std::string>>{"texlivePath"}, App{}, state),
      make_command(
          "lsp_stop", [](LspState& lsp) { return lsp_stop(lsp); }, state),
      make_command("lsp_did_open", &lsp_did_open, Arg<std::string>{"uri"},
                   Arg<std::string>{"languageId"}, Arg<std::int32_t>{"version"},
                   Arg<std::string>{"text"}, state),
      make_command("lsp_did_change", &lsp_did_change, Arg<std::string>{"uri"},
                   Arg<std::int32_t>{"version"}, Arg<std::string>{"text"}, state),
      make_command("lsp_did_close", &lsp_did_close, Arg<std::string>{"uri"}, state),
      make_command("lsp_did_save", &lsp_did_save, Arg<std::string>{"uri"}, state),
      make_command(
          "lsp_completion",
          [](const std::string& uri, std::uint32_t line, std::uint32_t character, LspState& lsp) {
            return lsp_completion(uri, line, character, lsp);
          },
          Arg<std::string>{"uri"}, Arg<std::uint32_t>{"line"}, Arg<std::uint32_t>{"character"},
          state),
      make_command(
          "lsp_hover",
          [](const std::string& uri, std::uint32_t line, std::uint32_t character, LspState& lsp) {
            return lsp_hover(uri, line, character, lsp);
          },
          Arg<std::string>{"uri"}, Arg<std::uint32_t>{"line"}, Arg<std::uint32_t>{"character"},
          state),
      make_command(
          "lsp_definition",
          [](const std::string& uri, std::uint32_t line, std::uint32_t character, LspState& lsp) {
            return lsp_definition(uri, line, character, lsp);
          },
          Arg<std::string>{"uri"}, Arg<std::uint32_t>{"line"}, Arg<std::uint32_t>{"character"},
          state),
      make_command(
          "lsp_formatting",
          [](const std::string& uri, std::uint32_t tab_size, bool insert_spaces, LspState& lsp) {
            return lsp_formatting(uri, tab_size, insert_spaces, lsp);
          },
          Arg<std::string>{"uri"}, Arg<std::uint32_t>{"tabSize"}, Arg<bool>{"insertSpaces"},
          state),
      make_command("lsp_detect_texlab", &lsp_detect_texlab, App{}),
      make_command(
          "download_texlab",
          [](AppHandle& app, const std::shared_ptr<Channel>& channel) {
            return download_texlab(app, channel);
          },
          App{}, Arg<std::shared_ptr<Channel>>{"onEvent"}),
  };
}

}  // namespace lumeno
