/*
 * Turns installation events into tagged JSON and sends them over a channel; the "type" value tells
 * the receiver which fields follow.
 */
#include "commands/texlive/install_event.h"

#include "lib/json.h"
#include "lib/progress_message.h"

namespace lumeno::texlive {
namespace {

RecordJson tagged(const InstallProgress& event) {
  return {{"type", "Progress"}, {"message", event.message}};
}

RecordJson tagged(const InstallFinished& event) {
  return {{"type", "Finished"}, {"success", event.success}, {"texlive_path", event.texlive_path}};
}

RecordJson tagged(const InstallError& event) {
  return {{"type", "Error"}, {"message", event.message}};
}

}  // namespace

std::expected<std::string, std::string> install_event_json(const InstallEvent& event) {
  // The generic lambda leaves the choice of `tagged` to overload resolution, so an event type
  // added to the variant needs an overload too.
  return progress_message_json([](const auto& kind) { return tagged(kind); }, event);
}

void send_install_event(Channel& channel, const InstallEvent& event) {
  send_progress_message(channel, install_event_json(event));
}

}  // namespace lumeno::texlive
