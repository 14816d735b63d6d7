#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "lib/channel.h"
#include "platform/unique_fd.h"

namespace lumeno::compile {

// The lines one reader collected from its stream, in the order read.
struct CollectedLines {
  std::mutex mutex;
  std::vector<std::string> lines;
};

enum class EngineStream { Stdout, Stderr };

// Reads one of the engine's streams to its end: each line is sent the moment it
// is complete, as StdoutLine or StderrLine, then collected. Bytes that are not
// UTF-8 become U+FFFD and reading goes on, so the engine never dies of a closed
// pipe over a Latin-1 line.
void pipe_engine_stream(const platform::UniqueFd& stream, EngineStream which, Channel& channel,
                        CollectedLines& collected);

}  // namespace lumeno::compile
