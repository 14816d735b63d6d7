#include "commands/lsp/lsp_requests.h"

#include <future>
#include <optional>
#include <utility>

#include "commands/lsp/lsp_framing.h"

namespace lumeno::lsp {
namespace {

Json request_message(std::uint64_t id, std::string_view method, Json params) {
  return Json{{"id", id}, {"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

Json notification_message(std::string_view method, Json params) {
  return Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

std::uint64_t take_request_id(LspState& state) {
  auto next = state.next_request_id.lock();
  return (*next)++;
}

// Enters the request as waiting; its reply arrives through the future.
std::future<Json> await_reply_for(LspState& state, std::uint64_t id) {
  std::promise<Json> reply;
  auto arrives = reply.get_future();
  std::lock_guard lock(state.pending_requests->mutex);
  // Should the id be waiting already, the old waiter's channel closes.
  state.pending_requests->replies.insert_or_assign(id, std::move(reply));
  return arrives;
}

// Removes the request's entry; false when it was gone already (the reply was
// handed over, or a start or stop cleared the table).
bool forget_request(LspState& state, std::uint64_t id) {
  std::lock_guard lock(state.pending_requests->mutex);
  return state.pending_requests->replies.erase(id) > 0;
}

std::expected<Json, std::string> take_reply(std::future<Json>& reply) {
  try {
    return reply.get();
  } catch (const std::future_error&) {
    return std::unexpected(std::string("LSP request channel closed"));
  }
}

// The request's steps once its id is taken and its entry is in the table.
std::expected<Json, std::string> send_and_wait(LspState& state, std::uint64_t id,
                                               std::future<Json> reply,
                                               std::expected<OutboxPlace, std::string> place,
                                               std::string_view method, Json params,
                                               std::chrono::milliseconds timeout) {
  if (!place) {
    forget_request(state, id);
    return std::unexpected(std::move(place.error()));
  }
  auto sent =
      std::move(*place).send(frame_lsp_message(request_message(id, method, std::move(params))));
  if (!sent) {
    forget_request(state, id);
    return std::unexpected(std::move(sent.error()));
  }
  if (reply.wait_for(timeout) == std::future_status::ready) return take_reply(reply);
  // Gone from the table means the router handed the reply over (or a start
  // or stop closed the channel) just as the time ran out: that answer counts.
  if (!forget_request(state, id)) return take_reply(reply);
  return std::unexpected(std::string("LSP request timed out"));
}

}  // namespace

std::expected<OutboxPlace, std::string> reserve_input_place(LspState& state) {
  auto input = state.texlab_stdin->lock();
  if (!*input) return std::unexpected(std::string("LSP not running"));
  return (*input)->reserve();
}

std::expected<void, std::string> lsp_send_message(LspState& state, const Json& message) {
  auto place = reserve_input_place(state);
  if (!place) return std::unexpected(std::move(place.error()));
  return std::move(*place).send(frame_lsp_message(message));
}

std::expected<Json, std::string> lsp_request(LspState& state, std::string_view method,
                                             Json params, std::chrono::milliseconds timeout) {
  const std::uint64_t id = take_request_id(state);
  auto reply = await_reply_for(state, id);
  return send_and_wait(state, id, std::move(reply), reserve_input_place(state), method,
                       std::move(params), timeout);
}

std::expected<Json, std::string> lsp_request_at(LspState& state,
                                                std::expected<OutboxPlace, std::string> place,
                                                std::string_view method, Json params,
                                                std::chrono::milliseconds timeout) {
  const std::uint64_t id = take_request_id(state);
  auto reply = await_reply_for(state, id);
  return send_and_wait(state, id, std::move(reply), std::move(place), method, std::move(params),
                       timeout);
}

std::expected<void, std::string> lsp_notify(LspState& state, std::string_view method,
                                            Json params) {
  return lsp_send_message(state, notification_message(method, std::move(params)));
}

std::expected<void, std::string> lsp_notify_at(std::expected<OutboxPlace, std::string> place,
                                               std::string_view method,
                                               Json params) {
  if (!place) return std::unexpected(std::move(place.error()));
  return std::move(*place).send(frame_lsp_message(notification_message(method, std::move(params))));
}

}  // namespace lumeno::lsp
