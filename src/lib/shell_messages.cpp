/*
 * Builds the texts by plain joining: the names and reasons go in exactly as given, with no
 * escaping.
 */
#include "lib/shell_messages.h"

namespace lumeno {

std::string command_not_found_message(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

// For command "open", key "path" and reason "the key is missing" this gives: Invalid argument
// `path` for command open: the key is missing
std::string invalid_argument_message(std::string_view command, std::string_view key,
                                     std::string_view reason) {
  return "Invalid argument `" + std::string(key) + "` for command " + std::string(command) + ": " +
         std::string(reason);
}

std::string command_failed_message(std::string_view command, std::string_view what) {
  return "Command " + std::string(command) + " failed unexpectedly: " + std::string(what);
}

std::string unanswered_call_message(std::string_view command) {
  return "Command " + std::string(command) + " ended without an answer";
}

}  // namespace lumeno
