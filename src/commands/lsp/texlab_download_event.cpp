#include "commands/lsp/texlab_download_event.h"

#include "lib/json.h"

namespace lumeno {
namespace {

RecordJson record_of(const TexlabDownloadEvent& event) {
  struct Writer {
    RecordJson operator()(const TexlabProgress& progress) const {
      return RecordJson{{"type", "Progress"}, {"message", progress.message}};
    }
    RecordJson operator()(const TexlabFinished& finished) const {
      return RecordJson{{"type", "Finished"}, {"path", finished.path}};
    }
    RecordJson operator()(const TexlabError& error) const {
      return RecordJson{{"type", "Error"}, {"message", error.message}};
    }
  };
  return std::visit(Writer{}, event);
}

}  // namespace

std::expected<std::string, std::string> texlab_event_json(const TexlabDownloadEvent& event) {
  return to_compact_json(record_of(event));
}

std::expected<void, std::string> send_texlab_event(Channel& channel,
                                                   const TexlabDownloadEvent& event) {
  auto text = texlab_event_json(event);
  if (!text) return std::unexpected(std::move(text.error()));
  return channel.send(std::move(*text));
}

}  // namespace lumeno
