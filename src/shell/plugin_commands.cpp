/*
 * Runs the page's plugin commands on the GTK thread. handle_plugin_call first asks the capability
 * whether the calling origin may use the command, then finds its handler by name and moves the
 * request into it. The handlers here read their arguments one by one, reject at the first bad one,
 * and otherwise act on the host and resolve with JSON text. Listeners registered here live in
 * host.events, which later delivers events to them.
 */
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <map>
#include <string_view>

#include "commands/auth/service_endpoint.h"
#include "context/capability.h"
#include "context/content_security_policy.h"
#include "context/link_opening.h"
#include "lib/shell_messages.h"
#include "shell/gtk_thread.h"
#include "shell/plugin_dialog.h"
#include "shell/plugin_host.h"
#include "shell/plugin_updater.h"

namespace lumeno::shell {
namespace {

// resolve takes JSON text, so a string has to go through dump to gain its quotes and escapes.
// Handlers with nothing to return pass the literal text null instead.
void answer_json(CallRequest& request, const Json& value) { request.resolve(value.dump()); }

// plugin:event|listen {event, target, handler}: the listener's id.
void event_listen(PluginHost& host, CallRequest request) {
  auto event = plugin_argument<std::string>(host, request, "event");
  if (!event) return request.reject(event.error());
  // The name is checked before anything is registered, so a refused call leaves no listener
  // behind.
  if (!is_valid_event_name(*event)) {
    return request.reject(invalid_argument_message(request.command(), "event",
                                                   "not a valid event name"));
  }
  auto handler = plugin_argument<std::shared_ptr<Channel>>(host, request, "handler");
  if (!handler) return request.reject(handler.error());
  answer_json(request, host.events.listen(std::move(*event), std::move(*handler)));
}

// plugin:event|unlisten {event, eventId}.
void event_unlisten(PluginHost& host, CallRequest request) {
  auto event = plugin_argument<std::string>(host, request, "event");
  if (!event) return request.reject(event.error());
  auto id = plugin_argument<std::uint32_t>(host, request, "eventId");
  if (!id) return request.reject(id.error());
  // An unknown event or id is ignored by the listener table, so removing a listener twice still
  // resolves.
  host.events.unlisten(*event, *id);
  request.resolve("null");
}

// plugin:window|set_title {label, value}.
void window_set_title(PluginHost& host, CallRequest request) {
  auto label = plugin_argument<std::string>(host, request, "label");
  if (!label) return request.reject(label.error());
  auto value = plugin_argument<std::string>(host, request, "value");
  if (!value) return request.reject(value.error());
  // The label is compared with the first configured window only, so the context must describe at
  // least one. A missing window gets the same answer as a wrong label.
  if (*label != host.context.windows.front().label || host.main_window == nullptr) {
    return request.reject("window not found");
  }
  gtk_window_set_title(host.main_window, value->c_str());
  request.resolve("null");
}

void app_version(PluginHost& host, CallRequest request) {
  // Major 1, minor 4 and patch 2 reach the page as the JSON string "1.4.2".
  const auto& version = host.context.package.version;
  answer_json(request, std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                           std::to_string(version.patch));
}

void app_name(PluginHost& host, CallRequest request) {
  answer_json(request, host.context.package.name);
}

// plugin:app|service_url: the product service's origin, the one the page's
// policy admits, so the page builds its service addresses from the same
// setting as the back end; null when the setting is no http(s) origin.
void app_service_url(PluginHost& host, CallRequest request) {
  const auto origin =
      context::http_origin(auth::service_endpoint(host.app.environment()).base_url);
  answer_json(request, origin ? Json(*origin) : Json(nullptr));
}

// plugin:shell|open {path}: only links the open pattern admits leave for the
// default program.
void shell_open(PluginHost& host, CallRequest request) {
  auto path = plugin_argument<std::string>(host, request, "path");
  if (!path) return request.reject(path.error());
  if (!context::may_open_outside(*path)) {
    return request.reject("Refused to open " + *path +
                          ": only web, mail and telephone links open outside the window");
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(path->c_str(), nullptr, &error)) {
    // The message belongs to the error, so it is copied before the error is freed.
    std::string text = error->message;
    g_error_free(error);
    return request.reject("Failed to open " + *path + ": " + text);
  }
  request.resolve("null");
}

void process_restart(PluginHost& host, CallRequest request) {
  // The answer is handed over before the restart is asked for, as nothing after that call can be
  // counted on to run. The hook is tested because it may be unset; the call then only resolves.
  request.resolve("null");
  if (host.restart) host.restart();
}

using Handler = void (*)(PluginHost&, CallRequest);

const std::map<std::string_view, Handler>& implemented() {
  // Built on the first call and kept for the rest of the run. The keys are views of string
  // literals, which live as long as the program, so a new entry must not use a temporary string as
  // its key.
  static const std::map<std::string_view, Handler> handlers = {
      {"plugin:event|listen", &event_listen},
      {"plugin:event|unlisten", &event_unlisten},
      {"plugin:window|set_title", &window_set_title},
      {"plugin:app|version", &app_version},
      {"plugin:app|name", &app_name},
      {"plugin:app|service_url", &app_service_url},
      {"plugin:shell|open", &shell_open},
      {"plugin:dialog|open", &dialog_open},
      {"plugin:process|restart", &process_restart},
      {"plugin:updater|check", &updater_check},
      {"plugin:updater|download", &updater_download},
      {"plugin:updater|install", &updater_install},
      {"plugin:updater|download_and_install", &updater_download_and_install},
  };
  return handlers;
}

}  // namespace

void handle_plugin_call(PluginHost& host, CallRequest request, const CallSource& source) {
  expect_gtk_thread("handle_plugin_call");
  const std::string name = request.command();
  const context::CallOrigin origin{source.app_origin, source.window_label};
  // The permission check comes before the lookup, so a command that is not allowed gets the
  // capability's refusal whether or not a handler exists for it.
  if (auto allowed = context::check_plugin_command(host.context.capability, name, origin);
      !allowed) {
    return request.reject(allowed.error());
  }
  const auto handler = implemented().find(name);
  if (handler == implemented().end()) return request.reject(command_not_found_message(name));
  handler->second(host, std::move(request));
}

}  // namespace lumeno::shell
