#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace lumeno::lsp {

// Where a BufferedByteReader gets its bytes: fills the front of the span and
// returns how many it put there (0 at the end of the input), or the read's
// error text.
using ByteSource = std::function<std::expected<std::size_t, std::string>(std::span<char>)>;

// Blocking reads of a stream; the stream must outlive the source.
ByteSource stream_byte_source(const platform::UniqueFd& stream);

// Reads from bytes held in memory, at most `chunk` bytes per read, so that
// tests can cut the input at every place a pipe might.
ByteSource memory_byte_source(std::string bytes, std::size_t chunk = 8192);

// A reader that keeps what it has read ahead in a buffer of fixed capacity.
// Not for use by several threads at once.
class BufferedByteReader {
 public:
  static constexpr std::size_t kDefaultCapacity = 8192;

  explicit BufferedByteReader(ByteSource source, std::size_t capacity = kDefaultCapacity);

  // The bytes up to and including the next line feed, or up to the end of the
  // input; empty at the end of the input. Nothing when the read fails or the
  // line would grow beyond `max_bytes`.
  std::optional<std::string> read_line(std::size_t max_bytes);

  // Exactly `count` bytes: taken straight from the buffer when it holds them
  // all, else read until that many have arrived. Nothing when the input ends
  // first or a read fails. Memory grows only with the bytes that arrive.
  std::optional<std::string> read_exact(std::size_t count);

  // Bytes read ahead and not yet handed out.
  std::size_t buffered() const { return end_ - start_; }

 private:
  enum class Refill { Filled, End, Failed };
  // Refills the empty buffer.
  Refill refill();

  ByteSource source_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace lumeno::lsp
