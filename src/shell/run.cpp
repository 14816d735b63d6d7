#include "shell/run.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "assets/embedded_assets.h"
#include "commands/auth/service_endpoint.h"
#include "lib/app_commands.h"
#include "lib/command_dispatcher.h"
#include "lib/managed_states.h"
#include "lib/run_end.h"
#include "lib/task_pool.h"
#include "platform/os_error.h"
#include "shell/context_thread.h"
#include "shell/desktop_app.h"
#include "shell/window_icon.h"

namespace lumeno::shell {
namespace {

// Not a setting with a built-in value: the key belongs to whoever signs the
// releases and reaches the program from its environment.
constexpr const char* kUpdaterKeyVariable = "LUMENO_UPDATER_PUBKEY";

bool has_switch(int argc, char** argv, std::string_view name) {
  return std::any_of(argv + 1, argv + argc, [name](const char* argument) { return argument == name; });
}

// Ends the process now, or starts it anew for a restart, without tearing
// anything down: what a blocked task borrows stays in place until the end.
[[noreturn]] void leave(const ShellOutcome& outcome, char** argv) {
  std::fflush(nullptr);
  if (outcome.restart) {
    ::execv("/proc/self/exe", argv);
    std::fprintf(stderr, "Could not restart: %s\n", platform::last_os_error_text().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  std::_Exit(outcome.exit_status);
}

// Everything of one run, built and torn down in order: the page's channels
// and events outlive the states (the watcher emits through them), and the
// pool's tasks end before the handle and the states they borrow.
ShellOutcome run_application(int argc, char** argv) {
  const bool automation = has_switch(argc, argv, "--automation");
  const auto environment = platform::Environment::current();

  UiQueue ui;
  PageConnection page;
  PageEvents events;
  PageChannels channels(ui, page);
  ManagedStates states;
  TaskPool tasks;
  AppHandle app(states, tasks, events, channels, environment);
  const CommandTable table(app_command_rows());
  CommandDispatcher dispatcher(table, tasks, app);

  context::ContextSettings settings{auth::service_endpoint(environment).base_url,
                                    environment.get(kUpdaterKeyVariable).value_or("")};
  auto built = build_context_on_own_thread(assets::embedded_asset_table(), std::move(settings));
  if (!built) {
    if (built.error().thread_not_started) {
      std::fprintf(stderr, "%s\n", built.error().message.c_str());
    } else {
      std::fprintf(stderr, "The generated application context failed during creation: %s\n",
                   built.error().message.c_str());
    }
    return ShellOutcome{101, false};
  }
  built->window_icon_png = window_icon_png();

  DesktopShell shell(ShellParts{*built, app, dispatcher, ui, page, events}, automation);
  const ShellOutcome outcome = shell.run(argc, argv);

  // The window is gone: nothing may keep running for a page that no longer
  // exists, and the pool's tasks must end before the states go. A task that
  // cannot be ended still borrows all of them, so the process ends around it.
  if (!end_running_work(app)) leave(outcome, argv);
  return outcome;
}

}  // namespace

int run(int argc, char** argv) {
  // A write to a pipe whose reader is gone must fail with EPIPE, not end us.
  std::signal(SIGPIPE, SIG_IGN);
  const ShellOutcome outcome = run_application(argc, argv);
  if (outcome.restart) leave(outcome, argv);
  return outcome.exit_status;
}

}  // namespace lumeno::shell
