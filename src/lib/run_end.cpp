#include "lib/run_end.h"

namespace lumeno {

bool end_running_work(AppHandle& app, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  app.begin_ending();
  app.states().stop_running_work(app.tasks());
  if (app.tasks().shutdown_until(deadline)) return true;
  if (!app.saves().any()) return false;
  // A save on a slow disk may outlast the limit; cut off, it would leave the
  // file as it was. Its task still answers once the file is written.
  app.saves().wait_until(Clock::now() + kSaveEndLimit);
  return app.tasks().shutdown_until(Clock::now() + kRunEndLimit);
}

}  // namespace lumeno
