/*
 * Moves an engine's output from a pipe to two places: the channel, line by line, and a store that
 * is emptied in one go later. Adding and taking lock the same mutex, so a reader may still be
 * adding while another thread takes.
 */
#include "commands/compile/engine_output_reader.h"

#include <string>
#include <string_view>
#include <vector>

#include "commands/compile/compile_event.h"
#include "platform/line_reader.h"

namespace lumeno::compile {

void pipe_engine_stream(const platform::UniqueFd& stream, EngineStream which, Channel& channel,
                        CollectedLines& collected) {
  platform::read_lines(stream, [&](std::string line) {
    if (which == EngineStream::Stdout) {
      send_compile_event(channel, StdoutLine{line});
    } else {
      send_compile_event(channel, StderrLine{line});
    }
    collected.add(line);
  });
}

void CollectedLines::add(std::string_view line) {
  std::lock_guard lock(mutex_);
  text_ += line;
  text_ += '\n';
}

std::vector<std::string> CollectedLines::take() {
  std::string text;
  {
    // The lock covers just the swap; the splitting below works on a private text and holds no
    // reader up.
    std::lock_guard lock(mutex_);
    text.swap(text_);
  }
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    // A line feed is found each time because add ends each line with one; without it, end + 1
    // would wrap to 0 and the loop would never end. "a\n\nb\n" gives "a", "" and "b".
    const auto end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace lumeno::compile
