#include "commands/texlive/install_event.h"

#include "lib/json.h"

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
  return std::visit([](const auto& variant) { return to_compact_json(tagged(variant)); }, event);
}

void send_install_event(Channel& channel, const InstallEvent& event) {
  auto text = install_event_json(event);
  if (!text) return;
  (void)channel.send(std::move(*text));
}

}  // namespace lumeno::texlive
