/*
 * Creates the shared input slot and request table, and on destruction closes the input queue
 * before killing a server still held.
 */
#include "commands/lsp/lsp_state.h"

namespace lumeno {

LspState::LspState()
    : texlab_stdin(std::make_shared<FairLocked<std::shared_ptr<lsp::LspOutbox>>>()),
      pending_requests(std::make_shared<PendingRequests>()) {}

LspState::~LspState() {
  if (auto input = std::move(*texlab_stdin->lock())) input->close();
  auto slot = texlab_process.lock();
  if (slot->server) (void)slot->server->process->kill();
}

}  // namespace lumeno
