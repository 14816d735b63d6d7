#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

#include "commands/lsp/lsp_limits.h"
#include "commands/lsp/lsp_outbox.h"
#include "commands/lsp/lsp_state.h"
#include "lib/json.h"

namespace lumeno::lsp {

// Everything said to the server goes through here. Failure texts, passed on
// unchanged by every caller: "LSP not running" (no server input),
// "Failed to write to LSP stdin: {e}", "LSP request timed out",
// "LSP request channel closed" (a start or stop dropped the waiting request).

// The next place in the server's input order (the texlab_stdin lock is held
// only while it is taken). Fails with "LSP not running".
std::expected<OutboxPlace, std::string> reserve_input_place(LspState& state);

// Writes one framed message, after everything queued before it.
std::expected<void, std::string> lsp_send_message(LspState& state, const Json& message);

// Sends a request and waits for the reply that the router hands back by id,
// at most `timeout` counted from the end of the write. The reply is the
// server's result (null when it has none), or {"__lsp_error": error} when the
// server answered with an error.
std::expected<Json, std::string> lsp_request(LspState& state, std::string_view method,
                                             Json params,
                                             std::chrono::milliseconds timeout = LspLimits{}.request);

// lsp_request written at a place reserved earlier (a failed reservation
// fails the request with its text, its id used up).
std::expected<Json, std::string> lsp_request_at(LspState& state,
                                                std::expected<OutboxPlace, std::string> place,
                                                std::string_view method, Json params,
                                                std::chrono::milliseconds timeout = LspLimits{}.request);

// Sends a notification; nothing is awaited from the server.
std::expected<void, std::string> lsp_notify(LspState& state, std::string_view method, Json params);

// lsp_notify written at a place reserved earlier.
std::expected<void, std::string> lsp_notify_at(std::expected<OutboxPlace, std::string> place,
                                               std::string_view method,
                                               Json params);

}  // namespace lumeno::lsp
