#include "commands/lsp/lsp_state.h"

namespace lumeno {

LspState::LspState()
    : texlab_stdin(std::make_shared<FairLocked<platform::UniqueFd>>()),
      pending_requests(std::make_shared<PendingRequests>()) {}

}  // namespace lumeno
