#include "shell/main_window.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdio>

#include "context/link_opening.h"
#include "platform/graphics_rendering.h"
#include "shell/app_origin.h"
#include "shell/startup_trace.h"

namespace lumeno::shell {
namespace {

int pixels(double logical) { return static_cast<int>(std::lround(logical)); }

void set_icon(GtkWindow* window, std::span<const std::uint8_t> png) {
  if (png.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
  }
  g_object_unref(loader);
}

void open_in_default_program(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    g_warning("Could not open %s: %s", uri, error->message);
    g_error_free(error);
  }
}

// Start-up trace: each handler reports its first event, then unhooks itself.
gboolean trace_first_map(GtkWidget* window, GdkEvent*, void*) {
  trace_startup_step("window mapped");
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<void*>(&trace_first_map), nullptr);
  return FALSE;
}

void trace_first_load(WebKitWebView* view, WebKitLoadEvent event, void*) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  trace_startup_step("start page loaded");
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<void*>(&trace_first_load), nullptr);
}

}  // namespace

MainWindow::MainWindow(GtkApplication* application, const context::WindowConfig& config,
                       const context::AppContext& app_context, WebKitWebContext* web_context,
                       bool controlled_by_automation, Hooks hooks)
    : hooks_(std::move(hooks)) {
  window_ = GTK_WINDOW(gtk_application_window_new(application));
  gtk_window_set_title(window_, config.title.c_str());
  gtk_window_set_default_size(window_, pixels(config.width), pixels(config.height));
  GdkGeometry limits{};
  limits.min_width = pixels(config.min_width);
  limits.min_height = pixels(config.min_height);
  gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_decorated(window_, config.decorations);
  gtk_window_set_deletable(window_, config.closable);
  set_icon(window_, app_context.window_icon_png);

  content_manager_ = webkit_user_content_manager_new();
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                       "user-content-manager", content_manager_,
                                       "is-controlled-by-automation", controlled_by_automation,
                                       nullptr));
  g_object_unref(content_manager_);  // the view holds it
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (platform::draw_without_compositing(platform::Environment::current(), platform::find_graphics_devices())) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // Test runs read the page's console (CSP reports among it) on standard
  // error; so does the start-up benchmark (the page notes its first paint).
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              controlled_by_automation || startup_trace_enabled());

  g_signal_connect(view_, "decide-policy", G_CALLBACK(&MainWindow::on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&MainWindow::on_load_changed), this);
  // WebDriver closes a session by asking the view to close, and takes the window as gone at once.
  g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&MainWindow::on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&MainWindow::on_destroy), this);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(&MainWindow::on_web_process_terminated), this);
  if (startup_trace_enabled()) {
    g_signal_connect(window_, "map-event", G_CALLBACK(&trace_first_map), nullptr);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&trace_first_load), nullptr);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(GTK_WIDGET(window_));
}

MainWindow::~MainWindow() {
  stop_waiting_for_the_page();
  if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
}

void MainWindow::load_start_page() { webkit_web_view_load_uri(view_, kStartPage); }

void MainWindow::present() {
  if (window_ != nullptr) gtk_window_present(window_);
}

void MainWindow::ask_to_close() {
  if (window_ != nullptr) gtk_window_close(window_);
}

int MainWindow::on_decide_policy(WebKitWebView*, void* decision_pointer, int type, void*) {
  auto* decision = static_cast<WebKitPolicyDecision*>(decision_pointer);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The page never gets a second window; a "_blank" web, mail or telephone
    // link goes to the default program instead.
    if (uri != nullptr && context::opens_in_default_program(uri)) open_in_default_program(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (uri != nullptr && (is_app_origin_uri(uri) || std::string_view(uri) == "about:blank")) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

void MainWindow::on_load_changed(WebKitWebView*, int event, void* self_pointer) {
  auto& self = *static_cast<MainWindow*>(self_pointer);
  if (event == WEBKIT_LOAD_COMMITTED && self.hooks_.page_replaced) self.hooks_.page_replaced();
}

namespace {

const char* termination_text(int reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "it crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "it used too much memory";
    default: return "it was ended";
  }
}

}  // namespace

void MainWindow::on_web_process_terminated(WebKitWebView*, int reason, void* self_pointer) {
  auto& self = *static_cast<MainWindow*>(self_pointer);
  if (self.window_ == nullptr) return;
  const auto step = self.recovery_.on_page_process_end(PageRecovery::Clock::now());
  if (step == PageRecovery::Step::Reload) {
    std::fprintf(stderr, "The page's web process ended (%s); loading the page again\n",
                 termination_text(reason));
    self.load_start_page();
    return;
  }
  std::fprintf(stderr, "The page's web process ended again at once (%s); closing the window\n",
               termination_text(reason));
  self.give_up_on_the_page();
}

// A blank window that cannot be brought back is no use: say so in a native
// message, then close the window, which ends the program.
void MainWindow::give_up_on_the_page() {
  GtkWidget* message = gtk_message_dialog_new(
      window_, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
      "The window's page stopped working and could not be loaded again. Lumeno will close.");
  gtk_window_set_title(GTK_WINDOW(message), gtk_window_get_title(window_));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(message), TRUE);
  g_signal_connect(message, "response", G_CALLBACK(+[](GtkDialog* dialog, int, void* window) {
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                     gtk_widget_destroy(GTK_WIDGET(window));
                   }),
                   window_);
  gtk_widget_show(message);
}

namespace {

// The page's own handler (set while a project is open) writes the edits it holds; a page without
// one has nothing to write.
constexpr const char* kBeforeCloseCall =
    "const beforeClose = window.lumenoBeforeClose; if (typeof beforeClose === 'function') await beforeClose(); return true;";
// A page that does not answer (busy, or its process gone) does not keep the window open for good.
constexpr unsigned kCloseLimitMs = 5000;

}  // namespace

// Closing the window ends the program and the page with it: the page is first given the chance to
// write the unsaved edits it holds, which would otherwise be lost without a word.
int MainWindow::on_delete(GtkWidget*, GdkEvent*, void* self_pointer) {
  auto& self = *static_cast<MainWindow*>(self_pointer);
  if (self.closing_ != nullptr) return TRUE;  // already asked; the answer or the limit closes it
  self.closing_ = g_cancellable_new();
  webkit_web_view_call_async_javascript_function(self.view_, kBeforeCloseCall, -1, nullptr, nullptr, nullptr,
                                                 self.closing_, &MainWindow::on_page_ready_to_close, &self);
  self.close_limit_source_ = g_timeout_add(kCloseLimitMs, &MainWindow::on_close_limit, &self);
  return TRUE;
}

void MainWindow::on_page_ready_to_close(GObject* view, GAsyncResult* result, void* self_pointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error != nullptr) {
    if (!cancelled) std::fprintf(stderr, "The page could not be asked to save before closing: %s\n", error->message);
    g_error_free(error);
  }
  if (cancelled) return;  // the window went first; `self_pointer` may be gone
  static_cast<MainWindow*>(self_pointer)->close_now();
}

int MainWindow::on_close_limit(void* self_pointer) {
  auto& self = *static_cast<MainWindow*>(self_pointer);
  self.close_limit_source_ = 0;
  std::fprintf(stderr, "The page did not finish saving within %u ms; closing the window\n", kCloseLimitMs);
  self.close_now();
  return G_SOURCE_REMOVE;
}

void MainWindow::close_now() {
  stop_waiting_for_the_page();
  if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
}

// The page's call is cancelled rather than left to answer: its answer would reach a window that
// has closed, or an object that is gone.
void MainWindow::stop_waiting_for_the_page() {
  if (close_limit_source_ != 0) {
    g_source_remove(close_limit_source_);
    close_limit_source_ = 0;
  }
  if (closing_ != nullptr) {
    g_cancellable_cancel(closing_);
    g_object_unref(closing_);
    closing_ = nullptr;
  }
}

void MainWindow::on_destroy(GtkWindow*, void* self_pointer) {
  auto& self = *static_cast<MainWindow*>(self_pointer);
  self.window_ = nullptr;
  self.view_ = nullptr;
  if (self.hooks_.closed) self.hooks_.closed();
}

}  // namespace lumeno::shell
