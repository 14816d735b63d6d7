// Runs one secret-store call in a process of its own, so a test can give it a
// session bus of its choosing (none, or one that never answers).
//
// Usage: secret_store_probe APPLICATION_ID LIMIT_MS lookup|clear|store [SECRET]
// Prints "ok", "ok none", "ok value <secret>" or "error <message>".

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/secret_store.h"

namespace {

[[noreturn]] void finish(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
  // A call given up at its time limit leaves libsecret's pending step behind
  // on purpose; skip the leak check at exit.
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: secret_store_probe APPLICATION_ID LIMIT_MS lookup|clear|store [SECRET]\n",
               stderr);
    return 2;
  }
  lumeno::platform::SecretStoreOptions options;
  options.time_limit = std::chrono::milliseconds(std::stol(argv[2]));
  const lumeno::platform::SecretStore store(argv[1], options);
  const std::string action = argv[3];
  if (action == "lookup") {
    auto found = store.lookup();
    if (!found) finish("error " + found.error());
    finish(*found ? "ok value " + **found : "ok none");
  }
  if (action == "clear") {
    auto cleared = store.clear();
    finish(cleared ? "ok" : "error " + cleared.error());
  }
  if (action == "store" && argc > 4) {
    auto stored = store.store(argv[4]);
    finish(stored ? "ok" : "error " + stored.error());
  }
  std::fputs("unknown action\n", stderr);
  return 2;
}
