#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "lib/fair_mutex.h"
#include "lib/json.h"
#include "platform/child_process.h"
#include "platform/unique_fd.h"

namespace lumeno {

// Requests that wait for their reply, by request id. The same map serves the
// router of every server started during the run. Held only for one insert,
// removal or clear, never across a wait.
struct PendingRequests {
  std::mutex mutex;
  std::unordered_map<std::uint64_t, std::promise<Json>> replies;
};

// Everything about the one language server, for the whole run. Each part has
// its own lock; where they nest the order is texlab_process, initialized,
// texlab_stdin, pending_requests, and next_request_id is never held with
// another.
struct LspState {
  LspState();

  // The writing end of the server's standard input; invalid when none runs.
  std::shared_ptr<FairLocked<platform::UniqueFd>> texlab_stdin;
  std::shared_ptr<PendingRequests> pending_requests;
  FairLocked<std::shared_ptr<platform::ChildProcess>> texlab_process;
  // Raised per request and never reset, so ids stay unique across restarts.
  FairLocked<std::uint64_t> next_request_id{1};
  FairLocked<bool> initialized{false};
};

}  // namespace lumeno
