#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "commands/lsp/lsp_outbox.h"
#include "lib/call_order.h"
#include "lib/fair_mutex.h"
#include "lib/json.h"
#include "platform/child_process.h"

namespace lumeno {

class TaskPool;

// Requests that wait for their reply, by request id. The same map serves the
// router of every server started during the run. Held only for one insert,
// removal or clear (and the hand-over of one reply), never across a wait.
struct PendingRequests {
  std::mutex mutex;
  std::unordered_map<std::uint64_t, std::promise<Json>> replies;
};

// A started server: its process, and the end of the thread that routes its
// output, which is awaited (within a limit) before the server is let go so
// that no message of an ended server is handled after its stop returned.
struct RunningServer {
  std::shared_ptr<platform::ChildProcess> process;
  std::shared_future<void> router_ended;
};

// The server slot, and a count of the starts and stops begun so far. A start
// remembers the count it began with and stores its server only while no
// later start or stop has begun, so an overlapping start or stop never leaves
// behind a server that no one holds.
struct ServerSlot {
  std::optional<RunningServer> server;
  std::uint64_t generation = 0;
};

// Everything about the one language server, for the whole run. Each part has
// its own lock; where they nest the order is texlab_process, initialized,
// texlab_stdin, pending_requests, and next_request_id is never held with
// another.
struct LspState {
  LspState();
  LspState(const LspState&) = delete;
  LspState& operator=(const LspState&) = delete;
  // Ends a server still running when the program ends.
  ~LspState();

  // When the program ends: stops the server with short waits, as a task of
  // `tasks`, so that a stop that waits on a start still in progress counts
  // against the time the pool is given like any other task.
  void stop_for_exit(TaskPool& tasks);

  // The ordered queue to the server's standard input; null when none runs.
  std::shared_ptr<FairLocked<std::shared_ptr<lsp::LspOutbox>>> texlab_stdin;
  std::shared_ptr<PendingRequests> pending_requests;
  FairLocked<ServerSlot> texlab_process;
  // Raised per request and never reset, so ids stay unique across restarts.
  FairLocked<std::uint64_t> next_request_id{1};
  FairLocked<bool> initialized{false};
  // The page's calls about documents, in the order the page made them: a
  // change and the request right after it run as two tasks that may start in
  // either order, and the request must not reach the server first.
  CallOrder call_order;
};

}  // namespace lumeno
