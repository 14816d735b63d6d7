#include "commands/lsp/lsp_framing.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "lib/json_nesting.h"
#include "lib/json_text.h"
#include "platform/utf8.h"

namespace lumeno::lsp {
namespace {

constexpr std::string_view kContentLengthPrefix = "Content-Length: ";

// The length of the UTF-8 sequence that `lead` begins; the text is valid UTF-8.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// The code point of one whole UTF-8 sequence.
char32_t decode(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(
                                             static_cast<unsigned char>(sequence[i])); };
  switch (sequence.size()) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
             (byte(3) & 0x3F);
  }
}

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Trims white space at both ends of valid UTF-8 text.
std::string_view trim(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length =
        std::min(sequence_length(static_cast<unsigned char>(text.front())), text.size());
    if (!is_white_space(decode(text.substr(0, length)))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!is_white_space(decode(text.substr(start)))) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

// The value after "Content-Length: ": an optional "+" and one or more digits
// that fit 64 bits; anything else counts as 0.
std::uint64_t parse_content_length(std::string_view rest) {
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') return 0;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || end != rest.data() + rest.size()) return 0;
  return value;
}

}  // namespace

std::string frame_lsp_message(const Json& message) {
  // Strings that reach us are valid UTF-8 already; replacing keeps the writer
  // from failing should one ever not be.
  std::string body;
  append_compact_json(body, message);
  std::string frame(kContentLengthPrefix);
  frame += std::to_string(body.size());
  frame += "\r\n\r\n";
  frame.reserve(frame.size() + body.size());
  frame += body;
  return frame;
}

namespace {

// One frame's body, or nothing when no frame can be read.
std::optional<std::string> read_lsp_body(BufferedByteReader& reader,
                                         std::size_t max_content_length) {
  std::uint64_t content_length = 0;
  for (;;) {
    const auto line = reader.read_line(kMaxLspHeaderLine);
    if (!line || line->empty() || !platform::is_valid_utf8(*line)) return std::nullopt;
    const std::string_view trimmed = trim(*line);
    if (trimmed.empty()) break;
    if (trimmed.starts_with(kContentLengthPrefix)) {
      content_length = parse_content_length(trimmed.substr(kContentLengthPrefix.size()));
    }
  }
  if (content_length == 0 || content_length > max_content_length) return std::nullopt;
  return reader.read_exact(static_cast<std::size_t>(content_length));
}

}  // namespace

std::optional<Json> read_lsp_message(BufferedByteReader& reader, std::size_t max_content_length,
                                     const RefusedMessageHandler& on_refused) {
  for (;;) {
    const auto body = read_lsp_body(reader, max_content_length);
    if (!body) return std::nullopt;
    // A value nested too deep is refused before it is parsed; the frame
    // around it was read whole, so the next message can still follow.
    if (json_nesting_exceeds(*body)) {
      if (on_refused) on_refused(json_nesting_refusal());
      continue;
    }
    Json message = Json::parse(*body, nullptr, false);
    if (message.is_discarded()) return std::nullopt;
    return message;
  }
}

}  // namespace lumeno::lsp
