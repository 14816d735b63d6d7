/*
 * Turns a download event into JSON text and hands it to the progress channel.
 */
#include "commands/lsp/texlab_download_event.h"

#include "lib/json.h"
#include "lib/progress_message.h"

namespace lumeno::lsp {
namespace {

RecordJson tagged(const TexlabProgress& event) {
  return {{"type", "Progress"}, {"message", event.message}};
}

RecordJson tagged(const TexlabFinished& event) {
  return {{"type", "Finished"}, {"path", event.path}};
}

RecordJson tagged(const TexlabError& event) {
  return {{"type", "Error"}, {"message", event.message}};
}

}  // namespace

std::expected<std::string, std::string> texlab_event_json(const TexlabDownloadEvent& event) {
  // The generic lambda lets the type held by the variant choose the overload of tagged, so a new
  // event type needs an overload above, with "type" as its first field.
  return progress_message_json([](const auto& kind) { return tagged(kind); }, event);
}

void send_texlab_event(Channel& channel, const TexlabDownloadEvent& event) {
  send_progress_message(channel, texlab_event_json(event));
}

}  // namespace lumeno::lsp
