#include "shell/page_responder.h"

#include <webkit2/webkit2.h>

#include <string>
#include <utility>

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
  PageResponder(UiQueue& ui, std::unique_ptr<PendingReply> pending)
      : ui_(ui), pending_(std::move(pending)) {}

  void resolve(std::string result_json) override {
    ui_.post([pending = std::move(pending_), json = std::move(result_json)] {
      JSCValue* value = jsc_value_new_from_json(pending->context, json.c_str());
      if (value == nullptr) {
        webkit_script_message_reply_return_error_message(pending->reply,
                                                         "The answer could not be read");
        return;
      }
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
    });
  }

  void reject(std::string message) override {
    ui_.post([pending = std::move(pending_), text = std::move(message)] {
      webkit_script_message_reply_return_error_message(pending->reply, text.c_str());
    });
  }

 private:
  UiQueue& ui_;
  std::unique_ptr<PendingReply> pending_;
};

}  // namespace

std::unique_ptr<CallResponder> make_page_responder(UiQueue& ui, WebKitScriptMessageReply* reply,
                                                   JSCContext* context) {
  return std::make_unique<PageResponder>(ui, std::make_unique<PendingReply>(reply, context));
}

}  // namespace lumeno::shell
