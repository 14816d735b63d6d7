#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "commands/lsp/lsp_limits.h"
#include "commands/lsp/lsp_state.h"
#include "lib/call_order.h"
#include "lib/json.h"

namespace lumeno {

// The editor's document notifications and feature requests. While the server
// is not ready each answers its empty result (null; {"isIncomplete": false,
// "items": []} for completion; [] for formatting) and sends nothing; a server
// that answers a request with an error gets the same empty result. Other
// failures are the request texts, unchanged.
//
// Everything these send to one server reaches it in the order in which the
// calls found it ready, so a change is never overtaken by a later one. With a
// `turn` (the page's calls, taken as each call arrives) a call waits for it
// before it looks, so the server hears them in the order the page made them:
// a request made right after a change is answered about the changed text.

std::expected<void, std::string> lsp_did_open(const std::string& uri,
                                              const std::string& language_id,
                                              std::int32_t version, const std::string& text,
                                              LspState& state, CallTurn* turn = nullptr);
std::expected<void, std::string> lsp_did_change(const std::string& uri, std::int32_t version,
                                                const std::string& text, LspState& state,
                                                CallTurn* turn = nullptr);
std::expected<void, std::string> lsp_did_close(const std::string& uri, LspState& state,
                                               CallTurn* turn = nullptr);
std::expected<void, std::string> lsp_did_save(const std::string& uri, LspState& state,
                                              CallTurn* turn = nullptr);

std::expected<Json, std::string> lsp_completion(const std::string& uri, std::uint32_t line,
                                                std::uint32_t character, LspState& state,
                                                const LspLimits& limits = {}, CallTurn* turn = nullptr);
std::expected<Json, std::string> lsp_hover(const std::string& uri, std::uint32_t line,
                                           std::uint32_t character, LspState& state,
                                           const LspLimits& limits = {}, CallTurn* turn = nullptr);
std::expected<Json, std::string> lsp_definition(const std::string& uri, std::uint32_t line,
                                                std::uint32_t character, LspState& state,
                                                const LspLimits& limits = {}, CallTurn* turn = nullptr);
std::expected<Json, std::string> lsp_formatting(const std::string& uri, std::uint32_t tab_size,
                                                bool insert_spaces, LspState& state,
                                                const LspLimits& limits = {}, CallTurn* turn = nullptr);

}  // namespace lumeno
