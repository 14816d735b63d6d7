#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "lib/json.h"

namespace lumeno {

// A call that carried raw bytes instead of an arguments object.
struct BytesPayload {
  std::vector<std::uint8_t> bytes;
};

using CallPayload = std::variant<Json, BytesPayload>;

// How a call is answered; the window layer implements it. Either function may
// be called from any thread, and exactly one of them is called once.
class CallResponder {
 public:
  virtual ~CallResponder() = default;
  // `result_json` is the compact JSON text of the result.
  virtual void resolve(std::string result_json) = 0;
  // The call is rejected with `message` as a JSON string.
  virtual void reject(std::string message) = 0;
};

// One call of the front end: a command name, its arguments and the means to
// answer it. Answered at most once; later answers are ignored.
class CallRequest {
 public:
  CallRequest(std::string command, CallPayload payload, std::unique_ptr<CallResponder> responder)
      : command_(std::move(command)),
        payload_(std::move(payload)),
        responder_(std::move(responder)) {}
  CallRequest(CallRequest&&) = default;
  CallRequest& operator=(CallRequest&&) = delete;
  // A call dropped unanswered would leave the page waiting forever.
  ~CallRequest();

  const std::string& command() const { return command_; }
  const CallPayload& payload() const { return payload_; }
  bool answered() const { return responder_ == nullptr; }

  void resolve(std::string result_json);
  void reject(std::string message);

 private:
  std::string command_;
  CallPayload payload_;
  std::unique_ptr<CallResponder> responder_;
};

}  // namespace lumeno
