#include "lib/command_dispatcher.h"

#include <stdexcept>

namespace lumeno {

CommandTable::CommandTable(std::vector<CommandRow> rows) {
  for (auto& row : rows) {
    const std::string name(row.name);
    if (!rows_.emplace(name, std::move(row)).second) {
      throw std::logic_error("command table: two rows named " + name);
    }
  }
}

const CommandRow* CommandTable::find(std::string_view name) const {
  const auto found = rows_.find(name);
  return found == rows_.end() ? nullptr : &found->second;
}

bool CommandDispatcher::dispatch_command(CallRequest& request) {
  const CommandRow* row = table_.find(request.command());
  if (row == nullptr) return false;
  tasks_.spawn([run = row->run, request = std::move(request), &app = app_]() mutable {
    (*run)(request, app);
  });
  return true;
}

void CommandDispatcher::invoke(CallRequest request) {
  if (!dispatch_command(request)) request.reject(command_not_found_message(request.command()));
}

}  // namespace lumeno
