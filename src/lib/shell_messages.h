#pragma once

#include <string>
#include <string_view>

namespace lumeno {

// The bridge's own messages, as the page receives them.

std::string command_not_found_message(std::string_view command);

// `reason` says what is wrong with the value, e.g. "the key is missing".
std::string invalid_argument_message(std::string_view command, std::string_view key,
                                     std::string_view reason);

// The reason given when a call carried raw bytes instead of an arguments object.
inline constexpr std::string_view kBytesPayloadReason =
    "the call carried a bytes payload instead of an arguments object";

std::string command_failed_message(std::string_view command, std::string_view what);

std::string unanswered_call_message(std::string_view command);

}  // namespace lumeno
