#pragma once

#include <atomic>
#include <cstdint>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace lumeno::shell {

// The window's web view as the back end reaches it. The view is used on the
// GTK thread only. Each new document committed in the view starts a new page: channels
// and listeners of an earlier page are gone with it, so messages meant for
// them are dropped instead of reaching a page that never asked for them.
class PageConnection {
 public:
  void attach(WebKitWebView* view) { view_ = view; }
  void detach() { view_ = nullptr; }
  WebKitWebView* view() const { return view_; }

  // Read from any thread (a channel remembers the page it was opened for);
  // changed on the GTK thread only.
  std::uint64_t page() const { return page_.load(); }
  void start_new_page();

  // Calls window.__LUMENO_IPC__.deliver(id, message) in the page, passing
  // both as data (never spliced into script text). False when no view.
  bool deliver(std::uint32_t channel_id, const std::string& message_json);

 private:
  WebKitWebView* view_ = nullptr;
  std::atomic<std::uint64_t> page_{0};
};

}  // namespace lumeno::shell
