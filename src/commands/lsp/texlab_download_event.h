#pragma once

#include <expected>
#include <string>
#include <variant>

#include "lib/channel.h"

namespace lumeno::lsp {

// The messages of one texlab download on its progress channel, each one
// compact JSON object: "type" with the variant's name first, then its field.
struct TexlabProgress {
  std::string message;
};

struct TexlabFinished {
  std::string path;
};

struct TexlabError {
  std::string message;
};

using TexlabDownloadEvent = std::variant<TexlabProgress, TexlabFinished, TexlabError>;

// {"type":"Progress","message":...}, {"type":"Finished","path":...} or
// {"type":"Error","message":...}. Fails with the JSON writer's message.
std::expected<std::string, std::string> texlab_event_json(const TexlabDownloadEvent& event);

// Hands the message to the channel. A message that cannot be written or
// delivered is dropped: a lost progress message never stops the download.
void send_texlab_event(Channel& channel, const TexlabDownloadEvent& event);

}  // namespace lumeno::lsp
