#include "lib/run_end.h"

namespace lumeno {

bool end_running_work(AppHandle& app, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  app.begin_ending();
  app.states().stop_running_work(app.tasks());
  return app.tasks().shutdown_until(deadline);
}

}  // namespace lumeno
