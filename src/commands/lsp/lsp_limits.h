#pragma once

#include <chrono>

namespace lumeno {

// How long the language-server client waits for its peer. The commands use
// the defaults; tests pass shorter ones.
struct LspLimits {
  // A request's wait for its reply, counted from the end of its write.
  std::chrono::milliseconds request{30'000};
  // One frame's write to a server that stopped reading its input.
  std::chrono::milliseconds write{30'000};
  // A killed server's end, and the end of the thread that read its output.
  std::chrono::milliseconds server_end{10'000};
};

}  // namespace lumeno
