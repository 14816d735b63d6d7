#include "commands/synctex/synctex_messages.h"

#include <cstddef>

namespace lumeno::synctex {
namespace {

constexpr std::size_t kQuotedCharacters = 500;

// The longest start of valid UTF-8 text holding at most `count` characters.
std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte of the character before
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

}  // namespace

std::string synctex_run_failure(std::string_view error) {
  return "Failed to run synctex: " + std::string(error);
}

std::string synctex_no_result(std::string_view direction, std::string_view output) {
  return "synctex " + std::string(direction) + " lookup failed — no results found. Output: " +
         std::string(first_characters(output, kQuotedCharacters));
}

}  // namespace lumeno::synctex
