/*
 * The kill comes first; the two waits then run in turn, so a call can last about twice the limit.
 */
#include "commands/lsp/running_server.h"

namespace lumeno::lsp {

void end_server(RunningServer& server, std::chrono::milliseconds limit) {
  if (server.process) {
    (void)server.process->kill();
    (void)server.process->wait_for(limit);
  }
  if (server.router_ended.valid()) server.router_ended.wait_for(limit);
}

}  // namespace lumeno::lsp
