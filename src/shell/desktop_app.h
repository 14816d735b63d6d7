#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "lib/app_handle.h"
#include "lib/command_dispatcher.h"
#include "shell/asset_scheme.h"
#include "shell/main_window.h"
#include "shell/page_bridge.h"
#include "shell/page_channels.h"
#include "shell/page_connection.h"
#include "shell/page_events.h"
#include "shell/plugin_host.h"
#include "shell/ui_queue.h"

typedef struct _GApplication GApplication;
typedef struct _GApplicationCommandLine GApplicationCommandLine;

namespace lumeno::shell {

// What the window layer lends from start-up; all of it outlives the shell.
struct ShellParts {
  const context::AppContext& context;
  AppHandle& app;
  CommandDispatcher& dispatcher;
  UiQueue& ui;
  PageConnection& page;
  PageEvents& events;
  // The program's file as read at start; empty when it could not be read.
  std::filesystem::path executable;
};

struct ShellOutcome {
  int exit_status = 0;
  // The page asked for a restart; the single-instance name is released
  // already, so the new process does not take itself for a later start.
  bool restart = false;
};

// The single-instance application and its one window. The first start of the
// program owns the name `app.lumeno.desktop` on the session bus, opens the
// window and registers the URL scheme; a later start hands its arguments to
// the first and exits 0, and the first sends each "lumeno://" argument to the
// page as "deep-link-url" and raises its window.
class DesktopShell {
 public:
  DesktopShell(ShellParts parts, bool automation);
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;
  ~DesktopShell();

  ShellOutcome run(int argc, char** argv);

 private:
  static int on_command_line(GApplication* application, GApplicationCommandLine* command_line,
                             void* self);
  void open_window();
  void setup_app();
  void on_second_instance(const std::vector<std::string>& arguments);
  void route(CallRequest request);
  void request_restart();

  ShellParts parts_;
  bool automation_;
  GApplication* application_ = nullptr;
  AssetScheme scheme_;
  PageBridge bridge_;
  PluginHost host_;
  std::unique_ptr<MainWindow> window_;
  bool restart_requested_ = false;
  // The first SIGTERM's source; it holds `this` and must not outlive it.
  unsigned sigterm_source_ = 0;
};

}  // namespace lumeno::shell
