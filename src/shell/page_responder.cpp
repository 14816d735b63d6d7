#include "shell/page_responder.h"

#include <webkit2/webkit2.h>

#include <string>
#include <utility>

#include "lib/json_text.h"
#include "platform/utf8.h"

namespace lumeno::shell {
namespace {

// Owns a reference to the reply and the script context from the call's
// arrival to its answer, which always happens on the GTK thread.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;

  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

class PageResponder final : public CallResponder {
 public:
  PageResponder(UiQueue& ui, PageConnection& page, std::unique_ptr<PendingReply> pending)
      : ui_(ui), page_(page), pending_(std::move(pending)) {}

  void resolve(std::string result_json) override {
    std::string envelope;
    envelope.reserve(result_json.size() + 8);
    envelope += "{\"ok\":";
    envelope += result_json;
    envelope += '}';
    answer(std::move(envelope));
  }

  void reject(std::string message) override {
    std::string envelope = "{\"error\":";
    append_json_string(envelope, platform::to_valid_utf8(message));
    envelope += '}';
    answer(std::move(envelope));
  }

 private:
  // The page gets every answer as one JSON text and parses it itself: WebKit's
  // conversion of a structured value runs element by element on the GTK thread
  // (seconds for a large folder tree, with every other answer waiting behind
  // it) and loses the order of object keys. Rejections travel the same way, so
  // a text holding a NUL byte reaches the page whole.
  void answer(std::string envelope) {
    ui_.post([&page = page_, pending = std::move(pending_), text = std::move(envelope)] {
      page.flush();
      JSCValue* value = jsc_value_new_string(pending->context, text.c_str());
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
    });
  }

  UiQueue& ui_;
  PageConnection& page_;
  std::unique_ptr<PendingReply> pending_;
};

}  // namespace

std::unique_ptr<CallResponder> make_page_responder(UiQueue& ui, PageConnection& page,
                                                   WebKitScriptMessageReply* reply,
                                                   JSCContext* context) {
  return std::make_unique<PageResponder>(ui, page,
                                         std::make_unique<PendingReply>(reply, context));
}

}  // namespace lumeno::shell
