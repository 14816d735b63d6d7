/*
 * Turns a byte stream into lines passed to a callback on the calling thread. Each read is cut at
 * its line feeds, and an unfinished tail waits in a pending buffer for the next read.
 */
#include "platform/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/utf8.h"

namespace lumeno::platform {
namespace {

constexpr std::size_t kReadSize = 8 * 1024;

// Only a line feed makes a CR before it part of the line ending; a CR that
// merely ends the stream is text.
void hand_over(std::string_view line, bool ended_by_line_feed,
               const std::function<void(std::string)>& on_line) {
  if (ended_by_line_feed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  on_line(to_valid_utf8(line));
}

}  // namespace

void read_lines(const UniqueFd& stream, const std::function<void(std::string line)>& on_line) {
  std::string pending;
  char buffer[kReadSize];
  for (;;) {
    const ssize_t count = ::read(stream.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // A failed read ends the loop just as the stream's end does, and text still pending is handed
    // over either way.
    if (count <= 0) break;
    std::string_view chunk(buffer, static_cast<std::size_t>(count));
    for (auto newline = chunk.find('\n'); newline != std::string_view::npos;
         newline = chunk.find('\n')) {
      if (pending.empty()) {
        hand_over(chunk.substr(0, newline), true, on_line);
      } else {
        pending.append(chunk.substr(0, newline));
        hand_over(pending, true, on_line);
        pending.clear();
      }
      chunk.remove_prefix(newline + 1);
    }
    // Kept as raw bytes until the line is whole, so a character or a CR LF split between reads
    // survives: "ab\r" then "\n" gives "ab".
    pending.append(chunk);
  }
  if (!pending.empty()) hand_over(pending, false, on_line);
}

}  // namespace lumeno::platform
