#include "context/link_opening.h"

#include <array>

namespace lumeno::context {
namespace {

bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The open pattern is ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ and is
// matched by hand: a backtracking regex engine recurses once per character
// of ".+", and the page controls how long a link is. After a prefix the
// pattern needs one word character and then one more character that is not
// a line break.
bool may_open_outside(std::string_view url) {
  constexpr std::array<std::string_view, 4> kPrefixes = {"mailto:", "tel:", "http://", "https://"};
  for (const auto prefix : kPrefixes) {
    if (!url.starts_with(prefix)) continue;
    const std::size_t word = prefix.size();
    if (url.size() > word + 1 && is_word_character(url[word]) && url[word + 1] != '\n' &&
        url[word + 1] != '\r') {
      return true;
    }
  }
  return false;
}

bool opens_in_default_program(std::string_view url) {
  const bool known_kind = url.starts_with("http://") || url.starts_with("https://") ||
                          url.starts_with("mailto:") || url.starts_with("tel:");
  return known_kind && may_open_outside(url);
}

}  // namespace lumeno::context
