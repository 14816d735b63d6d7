#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "commands/lsp/lsp_state.h"
#include "lib/app_handle.h"
#include "lib/json.h"
#include "platform/unique_fd.h"

namespace lumeno::lsp {

// What a waiting request gets for a reply message: {"__lsp_error": error}
// when the message has a member "error" (null included), else its "result",
// or null without one. Nothing when the message is no reply: it needs an id
// that is a whole number from 0 to 2^64-1 and no member "method".
struct RoutedReply {
  std::uint64_t id;
  Json value;
};
std::optional<RoutedReply> reply_of(const Json& message);

// The trace form of a member: None when absent, else Some(...) around its
// debug form, e.g. Some(Number(3)) or Some(String("initialize")).
std::string trace_form(const Json& message, const char* member);

// The router, on its own thread: reads the server's output message by message
// through an 8192-byte buffer, hands each reply to the request waiting for
// its id and emits "lsp:diagnostics" with the params of every
// "textDocument/publishDiagnostics" notification. Ends at the first message
// that cannot be read, then sets `ended`.
void route_texlab_messages(platform::UniqueFd output, std::shared_ptr<PendingRequests> pending,
                           AppHandle& app, std::promise<void> ended);

// The logger, on its own thread: copies every line of the server's error
// stream to ours as "[LSP stderr] {line}"; bytes that are not UTF-8 are
// replaced, so the server's writes never stall on a reader that gave up.
void log_texlab_stderr(platform::UniqueFd errors);

}  // namespace lumeno::lsp
