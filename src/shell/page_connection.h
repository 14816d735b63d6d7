#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/transit_gate.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;
typedef void* gpointer;

namespace lumeno::shell {

// The window's web view as the back end reaches it. The view is used on the
// GTK thread only. Each new document committed in the view starts a new page: channels
// and listeners of an earlier page are gone with it, so messages meant for
// them are dropped instead of reaching a page that never asked for them.
class PageConnection {
 public:
  void attach(WebKitWebView* view) { view_ = view; }
  void detach();
  WebKitWebView* view() const { return view_; }

  // Read from any thread (a channel remembers the page it was opened for);
  // changed on the GTK thread only. Messages queued for the page before are
  // dropped.
  std::uint64_t page() const { return page_.load(); }
  void start_new_page();

  // Queues window.__LUMENO_IPC__.deliver(id, message) for the page; flush()
  // makes the calls. False when no view or the message is not UTF-8. The
  // ticket is kept until the page has run the evaluation that carries the
  // message, or the message is dropped.
  bool deliver(std::uint32_t channel_id, const std::string& message_json,
               TransitTicket ticket = {});

  // Makes the queued calls, in queue order, in one script evaluation: with a
  // line of engine output per message, an evaluation each cost the page more
  // than handling the messages did. Ids and messages are passed as data (one
  // JSON text), never spliced into script text.
  void flush();

 private:
  static void on_evaluated(GObject* view, GAsyncResult* result, gpointer evaluation);
  void evaluated(std::uint64_t evaluation);
  void drop_queued();

  WebKitWebView* view_ = nullptr;
  std::atomic<std::uint64_t> page_{0};
  // The queued calls as the script reads them (see flush); empty when none.
  std::string batch_;
  std::vector<TransitTicket> batch_tickets_;
  // The tickets of each evaluation the page has not finished yet, by its number.
  std::map<std::uint64_t, std::vector<TransitTicket>> running_;
  std::uint64_t next_evaluation_ = 0;
};

}  // namespace lumeno::shell
