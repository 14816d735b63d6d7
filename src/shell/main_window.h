#pragma once

#include <functional>

#include "context/app_context.h"
#include "lib/page_recovery.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _GCancellable GCancellable;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GObject GObject;
typedef union _GdkEvent GdkEvent;
typedef struct _GtkWidget GtkWidget;

namespace lumeno::shell {

// The window "main" and its web view, made from the context's window
// description. The view only ever shows pages of the application's own
// origin: other navigations are refused, and links the page opens in a new
// window go to the default program when the open pattern admits them.
class MainWindow {
 public:
  struct Hooks {
    // A new document was committed in the view (the page was replaced).
    std::function<void()> page_replaced;
    // The window is being destroyed.
    std::function<void()> closed;
  };

  // `controlled_by_automation` is fixed for the view's life (WebKit decides it
  // at construction).
  MainWindow(GtkApplication* application, const context::WindowConfig& config,
             const context::AppContext& app_context, WebKitWebContext* web_context,
             bool controlled_by_automation, Hooks hooks);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  // Destroys the window if it is still there, so no signal of it reaches
  // this object afterwards.
  ~MainWindow();

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  WebKitUserContentManager* content_manager() const { return content_manager_; }

  void load_start_page();
  void present();
  // Closes the window as its close button does: the page may write what it holds first.
  void ask_to_close();

 private:
  static int on_decide_policy(WebKitWebView* view, void* decision, int type, void* self);
  static void on_load_changed(WebKitWebView* view, int event, void* self);
  static void on_destroy(GtkWindow* window, void* self);
  static int on_delete(GtkWidget* window, GdkEvent* event, void* self);
  static void on_page_ready_to_close(GObject* view, GAsyncResult* result, void* self);
  static int on_close_limit(void* self);
  void close_now();
  void stop_waiting_for_the_page();
  static void on_web_process_terminated(WebKitWebView* view, int reason, void* self);
  void give_up_on_the_page();

  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  Hooks hooks_;
  PageRecovery recovery_;
  // While the page writes what it holds before the window closes: the page's call (cancelled if
  // this object goes first) and the time limit's source.
  GCancellable* closing_ = nullptr;
  unsigned close_limit_source_ = 0;
};

}  // namespace lumeno::shell
