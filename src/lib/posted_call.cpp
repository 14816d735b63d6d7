#include "lib/posted_call.h"

#include "lib/json_nesting.h"
#include "lib/json_reader.h"

namespace lumeno {
namespace {

constexpr const char* kNotACall = "A call must be an object with a command name in `cmd`";

}  // namespace

std::expected<PostedCall, std::string> read_posted_call(std::string_view text) {
  auto message = read_json_value(text);
  if (!message) {
    // Nesting is judged on the whole text, however early a value broke off.
    if (json_nesting_exceeds(text)) {
      return std::unexpected("A call's arguments must not be " + json_nesting_refusal());
    }
    // The page's strings are UTF-16: half of a surrogate pair can reach us
    // escaped, and no JSON reader turns it into text.
    if (message.error() == JsonReadFailure::lone_surrogate) {
      return std::unexpected(std::string(
          "A call's arguments must be valid Unicode: a string holds a lone surrogate"));
    }
    return std::unexpected(std::string(kNotACall));
  }
  if (!message->is_object()) return std::unexpected(std::string(kNotACall));
  const auto command = message->find("cmd");
  if (command == message->end() || !command->is_string()) {
    return std::unexpected(std::string(kNotACall));
  }
  PostedCall call{command->get<std::string>(), Json::object()};
  if (const auto found = message->find("args"); found != message->end() && !found->is_null()) {
    call.arguments = std::move(*found);
  }
  return call;
}

}  // namespace lumeno
