#pragma once

#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "lib/channel.h"

namespace lumeno::compile {

// The messages of one compile on its progress channel. Each is written as one
// compact JSON object: "type" with the variant's name first, then the fields in
// the order declared here; an absent value is null, never a missing key.
struct StdoutLine {
  std::string line;
};

struct StderrLine {
  std::string line;
};

struct PackageInstall {
  std::string status;
  std::optional<std::string> file;
  std::optional<std::string> package;
  std::optional<std::string> message;
};

struct Finished {
  bool success = false;
  std::optional<std::string> pdf_path;
};

struct Error {
  std::string message;
};

using CompileEvent = std::variant<StdoutLine, StderrLine, PackageInstall, Finished, Error>;

// Fails with the JSON writer's message (a text that is not valid UTF-8).
std::expected<std::string, std::string> compile_event_json(const CompileEvent& event);

// Hands the message to the channel. A message that cannot be written or
// delivered (the page dropped the channel) is lost without a trace: the sender
// goes on as if it had been sent.
void send_compile_event(Channel& channel, const CompileEvent& event);

}  // namespace lumeno::compile
