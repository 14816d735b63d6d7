#include "shell/desktop_app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "commands/auth/service_endpoint.h"
#include "commands/compile/stop_compilation.h"
#include "commands/updater/install_update.h"
#include "config/config_commands.h"
#include "context/content_security_policy.h"
#include "context/deep_links.h"
#include "platform/url_scheme_registration.h"
#include "shell/automation.h"

namespace lumeno::shell {
namespace {

GApplication* new_application(const std::string& id, bool unique) {
  auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
  if (!unique) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
  return G_APPLICATION(gtk_application_new(id.c_str(), flags));
}

// A test session driven through WebDriver must never vanish into a running
// instance (the session would wait for a window that never comes), yet a
// later plain start should still reach it: so it takes the name when free
// and runs on its own otherwise.
GApplication* new_automation_application(const std::string& id) {
  GApplication* application = new_application(id, true);
  GError* error = nullptr;
  if (g_application_register(application, nullptr, &error) &&
      !g_application_get_is_remote(application)) {
    return application;
  }
  g_clear_error(&error);
  g_object_unref(application);
  return new_application(id, false);
}

// Gives the name up before the program starts anew, so the new process finds
// it free instead of handing itself over to the one that is ending. The
// application may have sent its own release already without waiting for it;
// this call's answer comes after that one is done either way (the bus
// handles one connection's messages in order).
void release_single_instance_name(const std::string& id) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);  // no session bus: there is no name to give up
    return;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
      g_variant_new("(s)", id.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr, &error);
  if (reply != nullptr) g_variant_unref(reply);
  g_object_unref(bus);
  if (error != nullptr) {
    std::fprintf(stderr, "Could not release %s before restarting: %s\n", id.c_str(),
                 error->message);
    g_error_free(error);
  }
}

// Whether another process holds the application's name on the session bus
// (a later start hands its arguments over and needs no display of its own).
bool name_has_owner(const std::string& id) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", id.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// The previous version an update kept has served its purpose once the
// installed program runs as the instance. A start that only hands its
// arguments over leaves it: the window that runs may still be the previous
// version, and a second update must keep those files.
void drop_previous_version(const std::filesystem::path& executable) {
  if (executable.empty()) return;
  const auto dropped =
      updater::drop_previous_version(updater::Installation::of_executable(executable));
  if (!dropped) std::fprintf(stderr, "%s\n", dropped.error().c_str());
}

std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
  int count = 0;
  char** raw = g_application_command_line_get_arguments(command_line, &count);
  std::vector<std::string> arguments(raw, raw + count);
  g_strfreev(raw);
  return arguments;
}

}  // namespace

DesktopShell::DesktopShell(ShellParts parts, bool automation)
    : parts_(parts),
      automation_(automation),
      scheme_(parts.context.assets,
              context::app_content_security_policy(
                  auth::service_endpoint(parts.app.environment()).base_url)),
      bridge_(parts.ui, parts.page, [this](CallRequest request) { route(std::move(request)); }),
      host_{parts.context, parts.app, parts.events, nullptr, [this] { request_restart(); },
            parts.executable} {}

DesktopShell::~DesktopShell() {
  if (sigterm_source_ != 0) g_source_remove(sigterm_source_);
  if (application_ != nullptr) g_object_unref(application_);
}

ShellOutcome DesktopShell::run(int argc, char** argv) {
  const std::string& id = parts_.context.identifier;
  // GTK would print a warning and exit 1 when the first start cannot open a
  // display; a start-up failure ends with 101 and one line.
  if (!gtk_init_check(nullptr, nullptr) && !name_has_owner(id)) {
    std::fprintf(stderr, "Running the application failed: cannot open a display\n");
    return ShellOutcome{101, false};
  }
  application_ = automation_ ? new_automation_application(id) : new_application(id, true);
  g_signal_connect(application_, "command-line", G_CALLBACK(&DesktopShell::on_command_line), this);
  // The session ending asks with SIGTERM: the program ends as when its window
  // is closed (the page writes its unsaved edits, a save under way finishes
  // and the processes it started are ended), instead of the process vanishing
  // at once. A second SIGTERM, once this source is gone, ends it at once as before.
  const auto on_sigterm = +[](void* self_pointer) -> gboolean {
    auto& self = *static_cast<DesktopShell*>(self_pointer);
    self.sigterm_source_ = 0;
    if (self.window_) {
      self.window_->ask_to_close();
    } else {
      g_application_quit(G_APPLICATION(self.application_));
    }
    return G_SOURCE_REMOVE;
  };
  sigterm_source_ = g_unix_signal_add(SIGTERM, on_sigterm, this);
  ShellOutcome outcome;
  outcome.exit_status = g_application_run(application_, argc, argv);
  if (restart_requested_) {
    release_single_instance_name(id);
    outcome.restart = true;
  }
  return outcome;
}

int DesktopShell::on_command_line(GApplication*, GApplicationCommandLine* command_line,
                                  void* self_pointer) {
  auto& self = *static_cast<DesktopShell*>(self_pointer);
  const auto arguments = arguments_of(command_line);
  if (g_application_command_line_get_is_remote(command_line)) {
    self.on_second_instance(arguments);
    return 0;
  }
  if (!self.window_) {
    drop_previous_version(self.parts_.executable);
    begin_first_app_config_read(self.parts_.app);
    self.open_window();
    self.setup_app();
    // A link given to the first start is announced under the deep-link
    // service's own event name; the page is not listening yet at this point.
    const auto links = context::deep_link_arguments(arguments);
    if (!links.empty()) (void)self.parts_.app.emit_event("deep-link://new-url", Json(links));
  }
  return 0;
}

void DesktopShell::open_window() {
  WebKitWebContext* web_context = webkit_web_context_get_default();
  scheme_.register_with(web_context);
  if (automation_) {
    allow_automation(web_context, [this]() -> WebKitWebView* {
      return window_ ? window_->view() : nullptr;
    });
  }
  MainWindow::Hooks hooks;
  hooks.page_replaced = [this] {
    parts_.page.start_new_page();
    parts_.events.clear();
    // The build's channel went with the old page.
    stop_compilation_of_gone_page(parts_.app.states().get<CompileState>(), parts_.app.tasks());
  };
  hooks.closed = [this] {
    bridge_.detach();
    parts_.page.detach();
    host_.main_window = nullptr;
  };
  window_ = std::make_unique<MainWindow>(GTK_APPLICATION(application_),
                                         parts_.context.windows.front(), parts_.context,
                                         web_context, automation_, std::move(hooks));
  parts_.page.attach(window_->view());
  host_.main_window = window_->window();
  bridge_.connect(window_->content_manager(), window_->view());
  window_->load_start_page();
}

void DesktopShell::setup_app() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  auto registered =
      error ? std::expected<void, std::string>(std::unexpected("cannot find the running program: " +
                                                               error.message()))
            : platform::register_url_scheme(parts_.app.environment(), executable.string());
  if (!registered) {
    std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                 registered.error().c_str());
    std::fflush(stderr);
    std::_Exit(101);
  }
}

void DesktopShell::on_second_instance(const std::vector<std::string>& arguments) {
  for (const auto& link : context::deep_link_arguments(arguments)) {
    (void)parts_.app.emit_event("deep-link-url", Json(link));
  }
  if (window_) window_->present();
}

void DesktopShell::route(CallRequest request) {
  if (request.command().starts_with("plugin:")) {
    handle_plugin_call(host_, std::move(request),
                       CallSource{true, parts_.context.windows.front().label});
    return;
  }
  parts_.dispatcher.invoke(std::move(request));
}

void DesktopShell::request_restart() {
  restart_requested_ = true;
  g_application_quit(application_);
}

}  // namespace lumeno::shell
