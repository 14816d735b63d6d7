/*
 * Connects WebDriver sessions to the existing window. Each session that starts is given the
 * browser name and a handler that answers its request for a view by calling the stored function.
 */
#include "shell/automation.h"

#include <webkit2/webkit2.h>

namespace lumeno::shell {
namespace {

using MainView = std::function<WebKitWebView*()>;

// Asks at the time of the request, so the answer follows the window's present state.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, void* main_view) {
  return (*static_cast<MainView*>(main_view))();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, void* main_view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kAutomationBrowserName);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), main_view);
}

}  // namespace

void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // Lives as long as the context, which lives for the run.
  auto* kept = new MainView(std::move(main_view));
  // The closure's destroy notify deletes the function; session handlers only borrow the same
  // pointer.
  g_signal_connect_data(
      context, "automation-started", G_CALLBACK(on_automation_started), kept,
      [](void* data, GClosure*) { delete static_cast<MainView*>(data); }, GConnectFlags{});
}

}  // namespace lumeno::shell
