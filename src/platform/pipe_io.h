#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace lumeno::platform {

// Reads what is there, blocking until at least one byte or the end arrives.
// Returns the count (0 at the end of the stream); an interrupted read is
// repeated. The error is the system's text.
std::expected<std::size_t, std::string> read_some(const UniqueFd& stream, std::span<char> buffer);

// Makes writes to the descriptor return at once instead of blocking, so that
// write_all_before can keep its deadline.
std::expected<void, std::string> set_nonblocking(const UniqueFd& stream);

// What stopped write_all_before.
struct TimedWriteFailure {
  bool timed_out = false;  // the reader took nothing for too long; else `message` is the system's text
  std::string message;
};

// Writes every byte to a non-blocking descriptor, waiting for room as long as
// the deadline allows. A reader that stops reading (a pipe whose buffer stays
// full) thus costs the writer a bounded time, never a hang. Bytes already
// written when the deadline passes stay written.
std::expected<void, TimedWriteFailure> write_all_before(
    const UniqueFd& stream, std::string_view bytes,
    std::chrono::steady_clock::time_point deadline);

}  // namespace lumeno::platform
