#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "lib/app_handle.h"
#include "lib/call_order.h"
#include "lib/call_request.h"
#include "lib/channel.h"
#include "lib/json.h"
#include "lib/shell_messages.h"

namespace lumeno {

// What a command task reads its inputs from.
struct InputContext {
  const CallRequest& request;
  AppHandle& app;
  // The call's place in its state's order, when its row keeps one (InOrder).
  std::optional<CallTurn>* turn = nullptr;
};

// The page writes a channel argument as this prefix followed by the channel's id.
inline constexpr std::string_view kChannelHandlePrefix = "__lumeno_channel__:";

// Says what a rejected JSON value was, for the invalid-argument message. A
// string's content is never repeated: it may be long or private.
std::string describe_json_value(const Json& value);

// How a JSON value becomes an argument of type T. Each reader returns the value
// or the reason it was refused.
template <typename T>
struct ArgumentReader;

template <>
struct ArgumentReader<std::string> {
  static std::expected<std::string, std::string> read(const Json& value, AppHandle&);
};

template <>
struct ArgumentReader<std::optional<std::string>> {
  static constexpr bool kAbsentMeansNone = true;
  static std::expected<std::optional<std::string>, std::string> read(const Json& value, AppHandle&);
};

template <>
struct ArgumentReader<std::uint32_t> {
  static std::expected<std::uint32_t, std::string> read(const Json& value, AppHandle&);
};

template <>
struct ArgumentReader<std::int32_t> {
  static std::expected<std::int32_t, std::string> read(const Json& value, AppHandle&);
};

template <>
struct ArgumentReader<double> {
  static std::expected<double, std::string> read(const Json& value, AppHandle&);
};

template <>
struct ArgumentReader<bool> {
  static std::expected<bool, std::string> read(const Json& value, AppHandle&);
};

template <>
struct ArgumentReader<std::shared_ptr<Channel>> {
  static std::expected<std::shared_ptr<Channel>, std::string> read(const Json& value,
                                                                   AppHandle& app);
};

// A record argument is read by its own rules: a record type provides
//   std::expected<T, std::string> read_record(const Json&, std::type_identity<T>)
// found by argument-dependent lookup.
template <typename T>
  requires requires(const Json& value) {
    { read_record(value, std::type_identity<T>{}) } -> std::same_as<std::expected<T, std::string>>;
  }
struct ArgumentReader<T> {
  static std::expected<T, std::string> read(const Json& value, AppHandle&) {
    return read_record(value, std::type_identity<T>{});
  }
};

template <typename T>
concept AbsentMeansNone = requires { ArgumentReader<T>::kAbsentMeansNone; };

// An argument read from the arguments object under `key`.
template <typename T>
struct Arg {
  using value_type = T;
  std::string_view key;

  std::expected<T, std::string> read(InputContext& context) const {
    const auto& command = context.request.command();
    const auto* arguments = std::get_if<Json>(&context.request.payload());
    if (arguments == nullptr) return std::unexpected(invalid_argument_message(command, key, kBytesPayloadReason));
    const Json* value = nullptr;
    if (arguments->is_object()) {
      const auto found = arguments->find(key);
      if (found != arguments->end()) value = &*found;
    }
    if (value == nullptr) {
      if constexpr (AbsentMeansNone<T>) return T{};
      return std::unexpected(invalid_argument_message(command, key, "the key is missing"));
    }
    auto read = ArgumentReader<T>::read(*value, context.app);
    if (!read) return std::unexpected(invalid_argument_message(command, key, read.error()));
    return read;
  }
};

// Why a path argument holding a NUL byte is refused.
inline constexpr std::string_view kNulInPathReason = "a path may not contain a NUL byte";

// A path argument: read as Arg<T> (a string, or a string or null), then
// refused when it holds a NUL byte. The system ends a path at its first NUL,
// so such a text would name some other file than the one the page sent.
template <typename T>
struct PathArg {
  using value_type = T;
  std::string_view key;

  std::expected<T, std::string> read(InputContext& context) const {
    auto value = Arg<T>{key}.read(context);
    if (!value) return value;
    const std::string* text = nullptr;
    if constexpr (std::is_same_v<T, std::string>) {
      text = &*value;
    } else {
      if (*value) text = &**value;
    }
    if (text != nullptr && text->find('\0') != std::string::npos) {
      return std::unexpected(
          invalid_argument_message(context.request.command(), key, kNulInPathReason));
    }
    return value;
  }
};

// The running application, supplied by the shell.
struct App {
  using value_type = std::reference_wrapper<AppHandle>;
  std::expected<value_type, std::string> read(InputContext& context) const {
    return std::ref(context.app);
  }
};

// A managed state, supplied by the shell.
template <typename State>
struct ManagedState {
  using value_type = std::reference_wrapper<State>;
  std::expected<value_type, std::string> read(InputContext& context) const {
    return std::ref(context.app.states().template get<State>());
  }
};

// The call's place in the order of `State`'s calls (its `call_order`), taken
// when the call is dispatched, before any of the call's own work: calls of
// such rows keep the order in which the page made them for the step the body
// runs between the turn's wait() and pass().
template <typename State>
struct InOrder {
  using value_type = CallTurn;
  static CallTurn take(AppHandle& app) {
    return app.states().template get<State>().call_order.take();
  }
  std::expected<CallTurn, std::string> read(InputContext& context) const {
    if (context.turn == nullptr || !*context.turn) {
      throw std::logic_error("a call in order was run without its turn");
    }
    CallTurn turn = std::move(**context.turn);
    context.turn->reset();
    return turn;
  }
};

template <typename Input>
concept TakesTurnAtDispatch = requires(AppHandle& app) {
  { Input::take(app) } -> std::same_as<CallTurn>;
};

}  // namespace lumeno
