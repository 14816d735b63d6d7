/*
 * Writes compile messages as JSON and sends them. Each kind in CompileEvent has its own overload
 * of tagged, chosen by type through the generic lambda, so a new kind needs an overload too.
 */
#include "commands/compile/compile_event.h"

#include "lib/json.h"
#include "lib/progress_message.h"

namespace lumeno::compile {
namespace {

RecordJson tagged(const StdoutLine& event) {
  return {{"type", "StdoutLine"}, {"line", event.line}};
}

RecordJson tagged(const StderrLine& event) {
  return {{"type", "StderrLine"}, {"line", event.line}};
}

RecordJson tagged(const PackageInstall& event) {
  return {{"type", "PackageInstall"},
          {"status", event.status},
          {"file", event.file},
          {"package", event.package},
          {"message", event.message}};
}

RecordJson tagged(const Finished& event) {
  // pdf_path is listed even when it holds nothing, so that the key stays in the object.
  return {{"type", "Finished"}, {"success", event.success}, {"pdf_path", event.pdf_path}};
}

RecordJson tagged(const Error& event) {
  return {{"type", "Error"}, {"message", event.message}};
}

}  // namespace

std::expected<std::string, std::string> compile_event_json(const CompileEvent& event) {
  return progress_message_json([](const auto& kind) { return tagged(kind); }, event);
}

void send_compile_event(Channel& channel, const CompileEvent& event) {
  // The result is passed on unopened, failure included, which is why this function has nothing to
  // report.
  send_progress_message(channel, compile_event_json(event));
}

}  // namespace lumeno::compile
