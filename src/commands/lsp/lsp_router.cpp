/*
 * Sorts what a language server prints: a reply fulfils the promise stored under its id, a
 * diagnostics notification becomes an app event, and other messages are dropped after being
 * traced. The reading loop passes each message to route(), which tries reply_of() first and looks
 * at the method only if that yields nothing. The table of promises is shared with the requesting
 * threads, and whoever removes an entry under its mutex decides whether the reply or the timeout
 * wins.
 */
#include "commands/lsp/lsp_router.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "commands/lsp/byte_reader.h"
#include "commands/lsp/lsp_framing.h"
#include "commands/lsp/lsp_trace.h"
#include "lib/debug_text.h"
#include "platform/line_reader.h"

namespace lumeno::lsp {
namespace {

constexpr std::string_view kDiagnosticsMethod = "textDocument/publishDiagnostics";

// Recurses through arrays and objects: {"a":[1,true]} becomes Object {"a": Array [Number(1),
// Bool(true)]}.
std::string debug_form(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "Null";
    case Json::value_t::boolean: return value.get<bool>() ? "Bool(true)" : "Bool(false)";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "Number(" + value.dump() + ")";
    case Json::value_t::string: return "String(" + debug_quoted(value.get<std::string>()) + ")";
    case Json::value_t::array: {
      std::string out = "Array [";
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ", ";
        first = false;
        out += debug_form(element);
      }
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "Object {";
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += debug_quoted(key) + ": " + debug_form(member);
      }
      return out + "}";
    }
    default: return "Null";
  }
}

// Removal and set_value happen under one lock, so a timed-out request that finds its entry gone
// can take the reply at once. An id with no entry, such as one that already timed out, is ignored.
void hand_over(PendingRequests& pending, RoutedReply reply) {
  std::lock_guard lock(pending.mutex);
  const auto waiting = pending.replies.find(reply.id);
  if (waiting == pending.replies.end()) return;
  // Moved out before the erase, which would otherwise destroy the unset promise and close the
  // waiter's channel.
  auto promise = std::move(waiting->second);
  pending.replies.erase(waiting);
  promise.set_value(std::move(reply.value));
}

void route(const Json& message, PendingRequests& pending, AppHandle& app) {
  if (auto reply = reply_of(message)) return hand_over(pending, std::move(*reply));
  if (!message.is_object()) return;
  const auto method = message.find("method");
  if (method == message.end() || !method->is_string() || *method != kDiagnosticsMethod) return;
  const auto params = message.find("params");
  if (params == message.end()) return;
  (void)app.emit_event("lsp:diagnostics", *params);
}

}  // namespace

std::optional<RoutedReply> reply_of(const Json& message) {
  if (!message.is_object() || message.contains("method")) return std::nullopt;
  const auto id = message.find("id");
  // A number without fraction or exponent that fits 64 bits and is not
  // negative; the JSON reader gives larger whole numbers a floating type.
  if (id == message.end() || !id->is_number_integer()) return std::nullopt;
  // The integer test above accepts signed values too, so -1 gets this far and is refused here,
  // before the unsigned conversion could turn it into a huge id.
  if (!id->is_number_unsigned() && id->get<std::int64_t>() < 0) return std::nullopt;
  Json value;
  if (const auto error = message.find("error"); error != message.end()) {
    value = Json{{"__lsp_error", *error}};
  } else if (const auto result = message.find("result"); result != message.end()) {
    value = *result;
  }
  return RoutedReply{id->get<std::uint64_t>(), std::move(value)};
}

// An absent member and a null one stay distinct: {"id":null} gives Some(Null) for "id" and None
// for "method".
std::string trace_form(const Json& message, const char* member) {
  if (!message.is_object()) return "None";
  const auto found = message.find(member);
  if (found == message.end()) return "None";
  return "Some(" + debug_form(*found) + ")";
}

void route_texlab_messages(platform::UniqueFd output, std::shared_ptr<PendingRequests> pending,
                           AppHandle& app, std::promise<void> ended) {
  lsp_trace("[LSP reader] Stdout reader thread started");
  {
    // The inner scope destroys the reader, whose source was made from output, before output is
    // reset below.
    BufferedByteReader reader(stream_byte_source(output));
    const auto refused = [](const std::string& reason) {
      lsp_trace("[LSP reader] Skipped a message " + reason);
    };
    while (auto message = read_lsp_message(reader, kMaxLspContentLength, refused)) {
      lsp_trace("[LSP reader] Got message: id=" + trace_form(*message, "id") +
                " method=" + trace_form(*message, "method"));
      route(*message, *pending, app);
    }
  }
  lsp_trace("[LSP reader] EOF \u2014 texlab exited");
  // The pipe and the table are released before the signal, so whoever waits on ended knows that
  // routing is over and app is no longer used here.
  output.reset();
  pending.reset();
  ended.set_value();
}

void log_texlab_stderr(platform::UniqueFd errors) {
  platform::read_lines(errors, [](std::string line) { lsp_trace("[LSP stderr] " + line); });
}

}  // namespace lumeno::lsp
