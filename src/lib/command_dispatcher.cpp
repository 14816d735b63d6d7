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
  // Taken here, on the one thread that dispatches, so turns follow the order
  // of the calls and not the order their tasks happen to start in.
  std::optional<CallTurn> turn;
  if (row->take_turn) turn.emplace(row->take_turn(app_));
  tasks_.spawn([run = row->run, request = std::move(request), turn = std::move(turn),
                &app = app_]() mutable { (*run)(request, app, turn); });
  return true;
}

void CommandDispatcher::invoke(CallRequest request) {
  if (!dispatch_command(request)) request.reject(command_not_found_message(request.command()));
}

}  // namespace lumeno
