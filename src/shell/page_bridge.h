#pragma once

#include <functional>
#include <string>

#include "lib/call_request.h"
#include "shell/page_connection.h"
#include "shell/ui_queue.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;

namespace lumeno::shell {

// The name under which the page posts its calls:
// window.webkit.messageHandlers.lumeno.postMessage({cmd, args}).
inline constexpr const char* kBridgeHandlerName = "lumeno";

// Receives the page's calls and hands each to `route` as a CallRequest whose
// answer settles the page's promise. Calls are accepted only while the view
// shows a page of the application's own origin; others are refused unread.
class PageBridge {
 public:
  using Route = std::function<void(CallRequest)>;

  PageBridge(UiQueue& ui, PageConnection& page, Route route)
      : ui_(ui), page_(page), route_(std::move(route)) {}
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  // Registers the handler; the manager and the view must outlive nothing of
  // ours (both belong to the window, which this bridge outlives).
  void connect(WebKitUserContentManager* manager, WebKitWebView* view);
  // The view is gone: calls still in flight are refused.
  void detach() { view_ = nullptr; }

 private:
  static int on_message(WebKitUserContentManager* manager, void* value, void* reply,
                        void* self);

  UiQueue& ui_;
  PageConnection& page_;
  Route route_;
  WebKitWebView* view_ = nullptr;
};

}  // namespace lumeno::shell
