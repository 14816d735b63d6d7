#pragma once

#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lib/app_handle.h"
#include "lib/call_request.h"
#include "lib/command_inputs.h"
#include "lib/json.h"
#include "lib/json_text.h"
#include "lib/shell_messages.h"
#include "platform/utf8.h"

namespace lumeno {

// A command's success value as compact JSON: records keep their declared field
// order (they convert to RecordJson), nothing becomes null, bytes an array of
// numbers. Fails with the JSON writer's message.
template <typename Value>
std::expected<std::string, std::string> write_result(const Value& value) {
  if constexpr (std::is_same_v<Value, std::nullptr_t>) {
    return std::string("null");
  } else if constexpr (std::is_same_v<Value, JsonText>) {
    return value.text;
  } else if constexpr (std::is_same_v<Value, std::string>) {
    // A file's text can be megabytes: written straight, not through a JSON tree.
    if (!platform::is_valid_utf8(value)) return to_compact_json(Json(value));
    std::string text;
    append_json_string(text, value);
    return text;
  } else if constexpr (std::is_same_v<Value, Json> || std::is_same_v<Value, RecordJson>) {
    return to_compact_json(value);
  } else {
    try {
      return to_compact_json(RecordJson(value));
    } catch (const nlohmann::json::exception& error) {
      return std::unexpected(std::string(error.what()));
    }
  }
}

template <typename Value>
void answer(CallRequest& request, std::expected<Value, std::string> outcome) {
  if (!outcome) return request.reject(std::move(outcome.error()));
  if constexpr (std::is_void_v<Value>) {
    request.resolve("null");
  } else {
    auto text = write_result(*outcome);
    if (!text) return request.reject(std::move(text.error()));
    request.resolve(std::move(*text));
  }
}

// Reads the inputs in order, stopping at the first that cannot be read (its
// message rejects the call and the body does not run), then runs the body and
// answers with its outcome. A body that throws rejects the call.
template <typename Body, typename... Inputs>
void run_command(CallRequest& request, AppHandle& app, std::optional<CallTurn>& turn, Body& body,
                 const Inputs&... inputs) {
  try {
    InputContext context{request, app, &turn};
    std::tuple<std::optional<typename Inputs::value_type>...> values;
    std::optional<std::string> failure;
    const auto read_one = [&](auto& slot, const auto& input) {
      if (failure) return;
      auto value = input.read(context);
      if (value) {
        slot.emplace(std::move(*value));
      } else {
        failure = std::move(value.error());
      }
    };
    std::apply([&](auto&... slots) { (read_one(slots, inputs), ...); }, values);
    if (failure) return request.reject(std::move(*failure));
    answer(request, std::apply([&](auto&... slots) { return body(std::move(*slots)...); }, values));
  } catch (const std::exception& error) {
    request.reject(command_failed_message(request.command(), error.what()));
  } catch (...) {
    request.reject(command_failed_message(request.command(), "unknown exception"));
  }
}

// One row of the command table.
struct CommandRow {
  using Run = std::function<void(CallRequest&, AppHandle&, std::optional<CallTurn>&)>;
  std::string_view name;
  // Runs the whole call: inputs, body, answer. Shared so that a running task
  // keeps it alive.
  std::shared_ptr<const Run> run;
  // For a row with an InOrder input: takes the call's turn as it is
  // dispatched. Empty for every other row.
  std::function<CallTurn(AppHandle&)> take_turn;
};

template <typename Input>
void note_turn_taker(std::function<CallTurn(AppHandle&)>& take_turn) {
  if constexpr (TakesTurnAtDispatch<Input>) take_turn = &Input::take;
}

// A row whose body takes the inputs' values in order and returns
// std::expected<Value, std::string>.
template <typename Body, typename... Inputs>
CommandRow make_command(std::string_view name, Body body, Inputs... inputs) {
  static_assert((0 + ... + (TakesTurnAtDispatch<Inputs> ? 1 : 0)) <= 1,
                "a call keeps its place in one order at most");
  auto run = [body = std::move(body), ... inputs = std::move(inputs)](
                 CallRequest& request, AppHandle& app, std::optional<CallTurn>& turn) mutable {
    run_command(request, app, turn, body, inputs...);
  };
  CommandRow row{name, std::make_shared<const CommandRow::Run>(std::move(run)), {}};
  (note_turn_taker<Inputs>(row.take_turn), ...);
  return row;
}

}  // namespace lumeno
