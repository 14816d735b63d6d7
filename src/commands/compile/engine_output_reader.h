#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/channel.h"
#include "platform/unique_fd.h"

namespace lumeno::compile {

// The lines one reader collected from its stream, in the order read. They are
// kept end to end in one text, each followed by a line feed (a line never holds
// one): an engine that prints without end until it is stopped would otherwise
// cost a string object and an allocation per line, several times the line.
class CollectedLines {
 public:
  void add(std::string_view line);
  // Every line added so far, in order; the store is empty afterwards.
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::string text_;
};

enum class EngineStream { Stdout, Stderr };

// Reads one of the engine's streams to its end: each line is sent the moment it
// is complete, as StdoutLine or StderrLine, then collected. Bytes that are not
// UTF-8 become U+FFFD and reading goes on, so the engine never dies of a closed
// pipe over a Latin-1 line.
void pipe_engine_stream(const platform::UniqueFd& stream, EngineStream which, Channel& channel,
                        CollectedLines& collected);

}  // namespace lumeno::compile
