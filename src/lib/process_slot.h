#pragma once

#include <expected>
#include <memory>
#include <string>

#include "lib/fair_mutex.h"
#include "platform/child_process.h"

namespace lumeno {

// The place where a running child process waits so that a stop command, which
// runs as a task of its own, can reach it and kill it.
//
// The owner parks its process, waits for its end on its own reference (the
// slot's lock is free meanwhile), then takes it back. A process is known by its
// object, never by its pid. Every operation takes the slot's lock; take_and_kill
// holds it across the kill and the wait, so later callers queue behind it in
// order of arrival.
class ProcessSlot {
 public:
  // Puts the process into the slot, releasing any process held before (which
  // keeps running).
  void park(std::shared_ptr<platform::ChildProcess> process);

  // Empties the slot if it still holds this very process. Returns whether it did;
  // a process parked since by another owner stays.
  bool take_back(const platform::ChildProcess& process);

  // Takes out whatever the slot holds, kills it and waits for its end. An empty
  // slot is no error. The slot is empty afterwards in every case; the error is
  // the system's text, for the caller to word.
  std::expected<void, std::string> take_and_kill();

  // Whether the slot holds this very process (for tests and diagnostics).
  bool holds(const platform::ChildProcess& process);
  bool empty();

 private:
  FairMutex lock_;
  std::shared_ptr<platform::ChildProcess> process_;
};

}  // namespace lumeno
