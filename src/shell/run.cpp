#include "shell/run.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/app_command_rows.h"
#include "app/app_states.h"
#include "assets/embedded_assets.h"
#include "commands/auth/service_endpoint.h"
#include "lib/command_dispatcher.h"
#include "lib/run_end.h"
#include "lib/task_pool.h"
#include "platform/os_error.h"
#include "platform/running_executable.h"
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
// A restart starts the installed program, which /proc/self/exe no longer
// names once an update has replaced the file.
[[noreturn]] void leave(const ShellOutcome& outcome, char** argv, const std::filesystem::path& program) {
  std::fflush(nullptr);
  if (outcome.restart) {
    ::execv(program.empty() ? "/proc/self/exe" : program.c_str(), argv);
    std::fprintf(stderr, "Could not restart: %s\n", platform::last_os_error_text().c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  std::_Exit(outcome.exit_status);
}

// Everything of one run, built and torn down in order: the page's channels
// and events outlive the states (the watcher emits through them), and the
// pool's tasks end before the handle and the states they borrow.
ShellOutcome run_application(int argc, char** argv, const std::filesystem::path& executable) {
  const bool automation = has_switch(argc, argv, "--automation");
  const auto environment = platform::Environment::current();

  PageConnection page;
  UiQueue ui([&page] { page.flush(); });
  PageEvents events;
  PageChannels channels(ui, page);
  AppStates states;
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

  DesktopShell shell(ShellParts{*built, app, dispatcher, ui, page, events, executable}, automation);
  const ShellOutcome outcome = shell.run(argc, argv);

  // The window is gone: nothing may keep running for a page that no longer
  // exists, and the pool's tasks must end before the states go. A task that
  // cannot be ended still borrows all of them, so the process ends around it.
  if (!end_running_work(app)) leave(outcome, argv, executable);
  return outcome;
}

}  // namespace

int run(int argc, char** argv) {
  // A write to a pipe whose reader is gone must fail with EPIPE, not end us.
  std::signal(SIGPIPE, SIG_IGN);
  // Read before an update can replace the file: a restart must start the
  // installed program, which /proc/self/exe no longer names then.
  const auto executable = platform::running_executable();
  if (!executable) {
    std::fprintf(stderr, "Cannot read the program's own path: %s\n", executable.error().c_str());
  }
  const std::filesystem::path program = executable.value_or(std::filesystem::path());
  const ShellOutcome outcome = run_application(argc, argv, program);
  if (outcome.restart) leave(outcome, argv, program);
  return outcome.exit_status;
}

}  // namespace lumeno::shell
