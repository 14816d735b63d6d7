/*
 * Turns the JSON values of a call's arguments into C++ values, one reader per type, without
 * converting between kinds: a number in quotes is refused as a number. Each reader returns either
 * the value or a reason that names what was expected and what was found. The integer readers share
 * one range check, and only the channel reader uses the application handle, to open the channel
 * the page named.
 */
#include "lib/command_inputs.h"

#include <charconv>

namespace lumeno {
namespace {

std::unexpected<std::string> refused(std::string_view expected, const Json& value) {
  // A 1.5 sent for an unsigned argument gives "expected an unsigned 32-bit integer, found the
  // number 1.5".
  return std::unexpected("expected " + std::string(expected) + ", found " +
                         describe_json_value(value));
}

// An integer in range; numbers written with a fraction or an exponent are not
// integers, whatever their value.
template <typename Int>
std::expected<Int, std::string> read_integer(const Json& value, std::string_view expected) {
  // This test comes first because is_number_integer() is also true for unsigned values, and
  // reading one above the int64 range as signed would change it. For a uint32, 4294967295 passes
  // and 4294967296 falls to the refusal at the end.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      return static_cast<Int>(number);
    }
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    // Both bounds are compared as int64, so Int's whole range must fit in that type. A -1 is
    // refused for uint32 (below 0) and accepted for int32.
    if (number >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
        number <= static_cast<std::int64_t>(std::numeric_limits<Int>::max())) {
      return static_cast<Int>(number);
    }
  }
  return refused(expected, value);
}

}  // namespace

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + value.dump();
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

std::expected<std::string, std::string> ArgumentReader<std::string>::read(const Json& value,
                                                                          AppHandle&) {
  if (!value.is_string()) return refused("a string", value);
  return value.get<std::string>();
}

std::expected<std::optional<std::string>, std::string>
ArgumentReader<std::optional<std::string>>::read(const Json& value, AppHandle&) {
  // An explicit null gives the same empty optional that Arg returns for a missing key.
  if (value.is_null()) return std::optional<std::string>();
  if (!value.is_string()) return refused("a string or null", value);
  return std::optional<std::string>(value.get<std::string>());
}

std::expected<std::uint32_t, std::string> ArgumentReader<std::uint32_t>::read(const Json& value,
                                                                              AppHandle&) {
  return read_integer<std::uint32_t>(value, "an unsigned 32-bit integer");
}

std::expected<std::int32_t, std::string> ArgumentReader<std::int32_t>::read(const Json& value,
                                                                            AppHandle&) {
  return read_integer<std::int32_t>(value, "a signed 32-bit integer");
}

std::expected<double, std::string> ArgumentReader<double>::read(const Json& value, AppHandle&) {
  // Whole numbers pass too: 3 is read as 3.0.
  if (!value.is_number()) return refused("a number", value);
  return value.get<double>();
}

std::expected<bool, std::string> ArgumentReader<bool>::read(const Json& value, AppHandle&) {
  if (!value.is_boolean()) return refused("true or false", value);
  return value.get<bool>();
}

std::expected<std::shared_ptr<Channel>, std::string> ArgumentReader<std::shared_ptr<Channel>>::read(
    const Json& value, AppHandle& app) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.starts_with(kChannelHandlePrefix)) {
      const char* first = text.data() + kChannelHandlePrefix.size();
      const char* last = text.data() + text.size();
      std::uint32_t id = 0;
      const auto [end, error] = std::from_chars(first, last, id);
      // The digits must fill the rest of the text and fit 32 bits: "7" gives id 7, while "7x"
      // stops early, "-1" matches nothing and 4294967296 is out of range.
      if (error == std::errc() && end == last && first != last) {
        // A null channel falls through to the same refusal as a malformed handle.
        if (auto channel = app.channels().open_channel(id)) return channel;
      }
    }
  }
  return refused("a channel", value);
}

}  // namespace lumeno
