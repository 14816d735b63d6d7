#include "commands/compile/engine_output_reader.h"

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
    std::lock_guard lock(collected.mutex);
    collected.lines.push_back(std::move(line));
  });
}

}  // namespace lumeno::compile
