/*
 * Serves lines and exact-length blocks from a byte source through one fixed buffer. The bytes
 * between start_ and end_ have been read but not handed out. Both readers use those up before they
 * call refill, because refill throws away whatever the buffer holds. What was read past the end of
 * one line stays for the next call, so line reads and exact reads can alternate on the same input.
 */
#include "commands/lsp/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/pipe_io.h"

namespace lumeno::lsp {

ByteSource stream_byte_source(const platform::UniqueFd& stream) {
  return [&stream](std::span<char> into) { return platform::read_some(stream, into); };
}

ByteSource memory_byte_source(std::string bytes, std::size_t chunk) {
  // Text and offset are shared, so copies of the returned function go on from one common position.
  auto rest = std::make_shared<std::string>(std::move(bytes));
  auto offset = std::make_shared<std::size_t>(0);
  return [rest, offset, chunk](std::span<char> into) -> std::expected<std::size_t, std::string> {
    // Ten bytes with a chunk of 4 come out as 4, 4 and 2, then 0 for the end.
    const std::size_t count = std::min({into.size(), chunk, rest->size() - *offset});
    std::memcpy(into.data(), rest->data() + *offset, count);
    *offset += count;
    return count;
  };
}

BufferedByteReader::BufferedByteReader(ByteSource source, std::size_t capacity)
    : source_(std::move(source)), buffer_(std::max<std::size_t>(capacity, 1)) {}

BufferedByteReader::Refill BufferedByteReader::refill() {
  start_ = 0;
  end_ = 0;
  auto count = source_(std::span<char>(buffer_));
  if (!count) return Refill::Failed;
  if (*count == 0) return Refill::End;
  end_ = std::min(*count, buffer_.size());
  return Refill::Filled;
}

std::optional<std::string> BufferedByteReader::read_line(std::size_t max_bytes) {
  std::string line;
  for (;;) {
    if (buffered() == 0) {
      const Refill refilled = refill();
      // The end of the input ends the line; a failed read loses it.
      if (refilled == Refill::End) return line;
      if (refilled == Refill::Failed) return std::nullopt;
    }
    const std::string_view held(buffer_.data() + start_, buffered());
    const auto newline = held.find('\n');
    const std::size_t take = newline == std::string_view::npos ? held.size() : newline + 1;
    // Tested before the append, with the line feed counted: at a limit of 4, "abc\n" passes and
    // "abcd\n" does not.
    if (line.size() + take > max_bytes) return std::nullopt;
    line.append(held.substr(0, take));
    start_ += take;
    if (newline != std::string_view::npos) return line;
  }
}

std::optional<std::string> BufferedByteReader::read_exact(std::size_t count) {
  // A count of 0 ends here too, without a read.
  if (buffered() >= count) {
    std::string bytes(buffer_.data() + start_, count);
    start_ += count;
    return bytes;
  }
  std::string bytes;
  while (bytes.size() < count) {
    if (buffered() == 0 && refill() != Refill::Filled) return std::nullopt;
    const std::size_t take = std::min(buffered(), count - bytes.size());
    bytes.append(buffer_.data() + start_, take);
    start_ += take;
  }
  return bytes;
}

}  // namespace lumeno::lsp
