/*
 * Sends document notifications and feature requests to the language server. The public functions
 * only shape the parameters; notify_if_ready and request_if_ready do the sending. Both first get a
 * place in the server's input from place_if_ready and then send at that place, so the order is
 * settled under a short lock and the wait for a reply happens outside it. A server that is not
 * ready is no error: notifications succeed unsent, and requests return the empty result their
 * caller supplied.
 */
#include "commands/lsp/lsp_documents.h"

#include <optional>
#include <utility>

#include "commands/lsp/lsp_requests.h"

namespace lumeno {

using lsp::OutboxPlace;
using lsp::lsp_notify_at;
using lsp::lsp_request_at;
using lsp::reserve_input_place;

namespace {

// The server's place for this call, taken while the ready flag is held, so
// that calls reach the server in the order they read the flag (and read it in
// the order of their turns). Nothing when the server is not ready.
std::optional<std::expected<OutboxPlace, std::string>> place_if_ready(LspState& state,
                                                                      CallTurn* turn) {
  // Without a turn, a call is ordered by the lock alone.
  if (turn != nullptr) turn->wait();
  // Has three outcomes: empty when the server is not ready, an error when no place could be
  // reserved, or the place. Only the first leads to an empty result; the error travels on inside
  // the expected.
  std::optional<std::expected<OutboxPlace, std::string>> place;
  {
    // Test and reservation share one lock, so the flag cannot change between them.
    auto ready = state.initialized.lock();
    if (*ready) place.emplace(reserve_input_place(state));
  }
  // Passed on only after the place is taken, or the next call could get ahead: a completion might
  // then reach the server before the change it follows. It is also passed when the server is not
  // ready, so that the next call does not wait for this one.
  if (turn != nullptr) turn->pass();
  return place;
}

std::expected<void, std::string> notify_if_ready(LspState& state, CallTurn* turn,
                                                 std::string_view method, Json params) {
  auto place = place_if_ready(state, turn);
  // The notification is dropped here, not kept for a later send.
  if (!place) return {};
  return lsp_notify_at(std::move(*place), method, std::move(params));
}

std::expected<Json, std::string> request_if_ready(LspState& state, CallTurn* turn,
                                                  std::string_view method, Json params,
                                                  const Json& empty_result,
                                                  const LspLimits& limits) {
  auto place = place_if_ready(state, turn);
  if (!place) return empty_result;
  // By now the lock is free and the turn passed on, so other calls can take their places while
  // this one waits.
  auto reply = lsp_request_at(state, std::move(*place), method, std::move(params), limits.request);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // The server's own error arrives as an ordinary value, an object with this key. Replies of null
  // or an array are real answers and go through unchanged.
  if (reply->is_object() && reply->contains("__lsp_error")) return empty_result;
  return reply;
}

Json document(const std::string& uri) { return Json{{"uri", uri}}; }

Json position_params(const std::string& uri, std::uint32_t line, std::uint32_t character) {
  return Json{{"position", {{"character", character}, {"line", line}}},
              {"textDocument", document(uri)}};
}

}  // namespace

std::expected<void, std::string> lsp_did_open(const std::string& uri,
                                              const std::string& language_id,
                                              std::int32_t version, const std::string& text,
                                              LspState& state, CallTurn* turn) {
  return notify_if_ready(
      state, turn, "textDocument/didOpen",
      Json{{"textDocument",
            {{"languageId", language_id}, {"text", text}, {"uri", uri}, {"version", version}}}});
}

std::expected<void, std::string> lsp_did_change(const std::string& uri, std::int32_t version,
                                                const std::string& text, LspState& state,
                                                CallTurn* turn) {
  // A change without a range replaces the whole document, so text must be the full new content and
  // not just the edited part. The protocol wants an array even for one change.
  return notify_if_ready(state, turn, "textDocument/didChange",
                         Json{{"contentChanges", Json::array({Json{{"text", text}}})},
                              {"textDocument", {{"uri", uri}, {"version", version}}}});
}

std::expected<void, std::string> lsp_did_close(const std::string& uri, LspState& state,
                                               CallTurn* turn) {
  return notify_if_ready(state, turn, "textDocument/didClose", Json{{"textDocument", document(uri)}});
}

std::expected<void, std::string> lsp_did_save(const std::string& uri, LspState& state,
                                              CallTurn* turn) {
  return notify_if_ready(state, turn, "textDocument/didSave", Json{{"textDocument", document(uri)}});
}

std::expected<Json, std::string> lsp_completion(const std::string& uri, std::uint32_t line,
                                                std::uint32_t character, LspState& state,
                                                const LspLimits& limits, CallTurn* turn) {
  // Has the shape of a real completion list, so the caller can read both alike; false marks the
  // list as final.
  const Json empty{{"isIncomplete", false}, {"items", Json::array()}};
  return request_if_ready(state, turn, "textDocument/completion", position_params(uri, line, character),
                          empty, limits);
}

std::expected<Json, std::string> lsp_hover(const std::string& uri, std::uint32_t line,
                                           std::uint32_t character, LspState& state,
                                           const LspLimits& limits, CallTurn* turn) {
  // The nullptr becomes JSON null, which is also the protocol's answer when there is nothing to
  // show, so the caller cannot tell the two apart.
  return request_if_ready(state, turn, "textDocument/hover", position_params(uri, line, character),
                          nullptr, limits);
}

std::expected<Json, std::string> lsp_definition(const std::string& uri, std::uint32_t line,
                                                std::uint32_t character, LspState& state,
                                                const LspLimits& limits, CallTurn* turn) {
  // The reply keeps the shape the server chose: the protocol allows a single location, an array or
  // null.
  return request_if_ready(state, turn, "textDocument/definition", position_params(uri, line, character),
                          nullptr, limits);
}

std::expected<Json, std::string> lsp_formatting(const std::string& uri, std::uint32_t tab_size,
                                                bool insert_spaces, LspState& state,
                                                const LspLimits& limits, CallTurn* turn) {
  // The reply is a list of text edits, which are returned and not applied here; the empty array
  // therefore means that nothing changes.
  return request_if_ready(
      state, turn, "textDocument/formatting",
      Json{{"options", {{"insertSpaces", insert_spaces}, {"tabSize", tab_size}}},
           {"textDocument", document(uri)}},
      Json::array(), limits);
}

}  // namespace lumeno
