#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_handle.h"
#include "lib/call_request.h"
#include "lib/command_row.h"
#include "lib/task_pool.h"

namespace lumeno {

// The commands the front end can call, by exact name: same length, same bytes;
// no trimming, case folding, prefixes or aliases. Immutable once built.
class CommandTable {
 public:
  explicit CommandTable(std::vector<CommandRow> rows);
  const CommandRow* find(std::string_view name) const;
  std::size_t size() const { return rows_.size(); }

 private:
  std::map<std::string, CommandRow, std::less<>> rows_;
};

// Carries each call to its command. Never waits and never runs a body itself:
// every call becomes its own task on the pool, and answers come back from that
// task's thread when it finishes, in no particular order between calls.
class CommandDispatcher {
 public:
  CommandDispatcher(const CommandTable& table, TaskPool& tasks, AppHandle& app)
      : table_(table), tasks_(tasks), app_(app) {}

  // True: the name is known and the request now belongs to the started task,
  // which answers it. False: the name is unknown and the request is left as it
  // was, unanswered.
  bool dispatch_command(CallRequest& request);

  // What the window layer calls for every call: an unknown name is rejected
  // with the not-found message.
  void invoke(CallRequest request);

 private:
  const CommandTable& table_;
  TaskPool& tasks_;
  AppHandle& app_;
};

}  // namespace lumeno
