/*
 * Answers a call through its responder, whose pointer doubles as the answered flag: the first
 * answer, or a move, empties it, so later answers and the destructor do nothing.
 */
#include "lib/call_request.h"

#include "lib/shell_messages.h"

namespace lumeno {

CallRequest::~CallRequest() {
  if (responder_) responder_->reject(unanswered_call_message(command_));
}

void CallRequest::resolve(std::string result_json) {
  if (!responder_) return;
  std::exchange(responder_, nullptr)->resolve(std::move(result_json));
}

void CallRequest::reject(std::string message) {
  if (!responder_) return;
  std::exchange(responder_, nullptr)->reject(std::move(message));
}

}  // namespace lumeno
