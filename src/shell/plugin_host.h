#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "context/app_context.h"
#include "lib/app_handle.h"
#include "lib/call_request.h"
#include "lib/command_inputs.h"
#include "shell/page_events.h"

typedef struct _GtkWindow GtkWindow;

namespace lumeno::shell {

// What the plugin commands act on. GTK thread only.
struct PluginHost {
  const context::AppContext& context;
  AppHandle& app;
  PageEvents& events;
  // The window "main"; null before it is created and after it is gone.
  GtkWindow* main_window = nullptr;
  // Ends the event loop and starts the program anew.
  std::function<void()> restart;
  // The program's file as read at start (the updater replaces the files of
  // its folder); empty when it could not be read.
  std::filesystem::path executable;
};

// The argument `key` of a plugin call, read by the rules of the program's
// own commands.
template <typename T>
std::expected<T, std::string> plugin_argument(PluginHost& host, const CallRequest& request,
                                              std::string_view key) {
  InputContext input{request, host.app};
  return Arg<T>{key}.read(input);
}

// Where a call came from, for the permission check.
struct CallSource {
  bool app_origin;
  std::string window_label;
};

// Answers a "plugin:<plugin>|<command>" call on the GTK thread: refused with
// "Command {name} not allowed by ACL" unless the main window's capability
// allows it for this source; an allowed command that this program does not
// implement answers "Command {name} not found".
void handle_plugin_call(PluginHost& host, CallRequest request, const CallSource& source);

}  // namespace lumeno::shell
