#include "lib/run_end.h"

#include "commands/compile/stop_compilation.h"
#include "commands/lsp/lsp_server.h"
#include "commands/texlive/stop_install.h"

namespace lumeno {
namespace {

// A server that does not answer its shutdown at once is killed: nothing will
// read its answers any more.
LspLimits closing_lsp_limits() {
  LspLimits limits;
  limits.request = std::chrono::milliseconds(300);
  limits.write = std::chrono::milliseconds(300);
  limits.server_end = std::chrono::milliseconds(500);
  return limits;
}

}  // namespace

bool end_running_work(AppHandle& app, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  app.begin_ending();
  (void)stop_compilation(app.states().compile);
  (void)stop_install(app.states().install);
  // On the pool, so that a stop that waits on a start still in progress
  // counts against the limit like any other task.
  app.tasks().spawn([&lsp = app.states().lsp] { (void)lsp_stop(lsp, closing_lsp_limits()); });
  return app.tasks().shutdown_until(deadline);
}

}  // namespace lumeno
