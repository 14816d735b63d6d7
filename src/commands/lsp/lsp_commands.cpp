/*
 * Builds the rows that tie command names to the functions behind them. The descriptors after a
 * lambda fill its parameters by position, so the two lists must stay in the same order: in_order
 * gives the CallTurn, Arg and PathArg the named arguments, App the handle and state the LspState.
 * Document notifications and feature requests take a turn and hand it on; starting, stopping,
 * detecting and downloading do not.
 */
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
  // This describes where the state comes from and is not the state itself: a row that lists it
  // receives an LspState& when its command runs.
  const ManagedState<LspState> state;
  // The document calls keep the order the page made them in (a request made
  // right after a change must find the server told of it).
  const InOrder<LspState> in_order;
  return {
      make_command(
          "lsp_start",
          [](const std::string& project_root, const std::string& texlab_path,
             const std::optional<std::string>& texlive_path, AppHandle& app, LspState& lsp) {
            // The optional path is handed on as it came, so what a missing one means is decided in
            // lsp_start_texlab.
            return lsp_start_texlab(project_root, texlab_path, texlive_path, app, lsp);
          },
          PathArg<std::string>{"projectRoot"}, PathArg<std::string>{"texlabPath"},
          PathArg<std::optional<std::string>>{"texlivePath"}, App{}, state),
      make_command(
          "lsp_stop", [](LspState& lsp) { return lsp_stop(lsp); }, state),
      make_command(
          "lsp_did_open",
          [](CallTurn turn, const std::string& uri, const std::string& language_id,
             std::int32_t version, const std::string& text, LspState& lsp) {
            // The turn belongs to this lambda and only its address is passed. That works because
            // lsp_did_open waits for the turn and passes it on before it returns.
            return lsp_did_open(uri, language_id, version, text, lsp, &turn);
          },
          in_order, Arg<std::string>{"uri"}, Arg<std::string>{"languageId"},
          Arg<std::int32_t>{"version"}, Arg<std::string>{"text"}, state),
      make_command(
          "lsp_did_change",
          [](CallTurn turn, const std::string& uri, std::int32_t version, const std::string& text,
             LspState& lsp) { return lsp_did_change(uri, version, text, lsp, &turn); },
          in_order, Arg<std::string>{"uri"}, Arg<std::int32_t>{"version"},
          Arg<std::string>{"text"}, state),
      make_command(
          "lsp_did_close",
          [](CallTurn turn, const std::string& uri, LspState& lsp) {
            // A close that overtook a change would leave the server with a change to a document it
            // no longer has open.
            return lsp_did_close(uri, lsp, &turn);
          },
          in_order, Arg<std::string>{"uri"}, state),
      make_command(
          "lsp_did_save",
          [](CallTurn turn, const std::string& uri, LspState& lsp) {
            // Only the URI is sent, so the server must already have heard the changes that led to
            // the saved text.
            return lsp_did_save(uri, lsp, &turn);
          },
          in_order, Arg<std::string>{"uri"}, state),
      make_command(
          "lsp_completion",
          [](CallTurn turn, const std::string& uri, std::uint32_t line, std::uint32_t character,
             LspState& lsp) { return lsp_completion(uri, line, character, lsp, {}, &turn); },
          in_order, Arg<std::string>{"uri"}, Arg<std::uint32_t>{"line"},
          Arg<std::uint32_t>{"character"}, state),
      make_command(
          "lsp_hover",
          [](CallTurn turn, const std::string& uri, std::uint32_t line, std::uint32_t character,
             LspState& lsp) { return lsp_hover(uri, line, character, lsp, {}, &turn); },
          in_order, Arg<std::string>{"uri"}, Arg<std::uint32_t>{"line"},
          Arg<std::uint32_t>{"character"}, state),
      make_command(
          "lsp_definition",
          [](CallTurn turn, const std::string& uri, std::uint32_t line, std::uint32_t character,
             LspState& lsp) { return lsp_definition(uri, line, character, lsp, {}, &turn); },
          in_order, Arg<std::string>{"uri"}, Arg<std::uint32_t>{"line"},
          Arg<std::uint32_t>{"character"}, state),
      make_command(
          "lsp_formatting",
          [](CallTurn turn, const std::string& uri, std::uint32_t tab_size, bool insert_spaces,
             LspState& lsp) {
            // The braces stand for default limits, needed because the turn comes after them in the
            // parameter list. As in the other request rows, the turn is given up once the request
            // has its place, before the wait for the reply, so a slow answer does not hold back
            // later calls.
            return lsp_formatting(uri, tab_size, insert_spaces, lsp, {}, &turn);
          },
          in_order, Arg<std::string>{"uri"}, Arg<std::uint32_t>{"tabSize"},
          Arg<bool>{"insertSpaces"}, state),
      make_command("lsp_detect_texlab", &lsp_detect_texlab, App{}),
      make_command(
          "download_texlab",
          [](AppHandle& app, const std::shared_ptr<Channel>& channel) {
            // Runs with the default download limits. It takes no LspState, so a server that is
            // already running is neither asked nor restarted.
            return download_texlab(app, channel);
          },
          App{}, Arg<std::shared_ptr<Channel>>{"onEvent"}),
  };
}

}  // namespace lumeno
