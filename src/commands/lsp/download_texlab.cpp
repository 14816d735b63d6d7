/*
 * Installs texlab step by step: makes the folders, asks the release API for the asset, loads the
 * archive into memory, checks it, and unpacks it into a staged file that takes the final name
 * last. The first step that fails ends the call with its error text, and the later steps do not
 * run. The folder's write lock is taken only for the unpacking, so a slow download does not hold
 * it.
 */
#include "commands/lsp/download_texlab.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "commands/lsp/texlab_archive.h"
#include "commands/lsp/texlab_detection.h"
#include "commands/lsp/texlab_download_event.h"
#include "commands/lsp/texlab_release.h"
#include "config/app_config_file.h"
#include "platform/http_client.h"
#include "platform/os_error.h"
#include "platform/sha256.h"
#include "platform/staged_program.h"
#include "platform/utf8.h"

namespace lumeno {

using lsp::ProgramWriter;
using lsp::TexlabDownloadEvent;
using lsp::TexlabFinished;
using lsp::TexlabProgress;
using lsp::extract_texlab;
using lsp::find_texlab_asset;
using lsp::kTexlabAssetName;
using lsp::kTexlabReleasePath;
using lsp::send_texlab_event;

namespace {

// One trailing slash is dropped because the release path is appended directly: a base set with or
// without it gives the same URL.
std::string release_api_base(const AppHandle& app) {
  std::string base = app.environment().get(kReleaseApiVariable).value_or(kDefaultReleaseApi);
  if (base.ends_with('/')) base.pop_back();
  return base;
}

platform::HttpRequest request_for(std::string url, std::size_t max_bytes, const AppHandle& app) {
  platform::HttpRequest request;
  // Answers true once the app is ending. What ending() returns is captured by value, so the
  // callback holds no reference to this function's parameters.
  request.should_stop = [ending = app.ending()] { return ending.stop_requested(); };
  request.url = std::move(url);
  request.headers = {{"User-Agent", "lumeno-editor"}, {"Accept", "*/*"}};
  request.max_body_bytes = max_bytes;
  return request;
}

// The body of a 200 answer. `no_answer` prefixes a failure before an answer
// came, and any status other than 200; `broken_body` a failure while the body
// of a 200 answer was read.
std::expected<std::string, std::string> fetch(const platform::HttpRequest& request,
                                              const std::string& no_answer,
                                              const std::string& broken_body) {
  auto response = platform::http_exchange(request);
  // The status comes from the answer or, after a failed exchange, from the error, which has one if
  // an answer had begun. It is tested before the failure itself, so a 404 whose body broke off is
  // reported as "HTTP status 404" and not as a read error.
  std::optional<long> status;
  if (response) status = response->status;
  if (!response) status = response.error().answered_status;
  if (status && *status != 200) {
    return std::unexpected(no_answer + "HTTP status " + std::to_string(*status));
  }
  // A status that is present here can only be 200, so it tells a broken body from an answer that
  // never came.
  if (!response) return std::unexpected((status ? broken_body : no_answer) + response.error().message);
  return std::move(response->body);
}

void report(Channel& channel, TexlabDownloadEvent event) {
  send_texlab_event(channel, event);
}

// Relies on the caller having made bin. The lock is declared before the staged program and so is
// released after it is destroyed: its cleanup still runs under the lock.
std::expected<void, std::string> install_texlab(std::string_view archive,
                                                const std::filesystem::path& bin,
                                                const TexlabDownloadLimits& limits) {
  auto lock = platform::FolderWriteLock::acquire(bin);
  if (!lock) return std::unexpected("Failed to create file: " + lock.error());
  std::optional<platform::StagedProgram> staged;
  // The first callback creates the staged file and the second appends to it, so the second may be
  // called only after the first has succeeded.
  const ProgramWriter writer{
      [&]() -> std::expected<void, std::string> {
        auto created = platform::StagedProgram::create(bin, ".texlab-download-");
        if (!created) return std::unexpected("Failed to create file: " + created.error());
        staged.emplace(std::move(*created));
        return {};
      },
      [&](std::string_view piece) { return staged->append(piece); },
  };
  if (auto extracted = extract_texlab(archive, limits.extract, writer); !extracted) {
    return extracted;
  }
  // Needs an extraction that has called the first callback, since staged is empty until then. A
  // failed extraction has returned above, before the final name is touched.
  if (auto installed = staged->install_as(bin / kTexlabProgram); !installed) {
    return std::unexpected("Failed to extract: " + installed.error());
  }
  return {};
}

}  // namespace

std::expected<void, std::string> download_texlab(AppHandle& app,
                                                 const std::shared_ptr<Channel>& channel,
                                                 const TexlabDownloadLimits& limits) {
  const auto config = app.app_config_dir();
  if (!config) return std::unexpected("Cannot resolve app config dir: " + config.error());
  const auto bin = *config / "bin";
  // The configuration folder also holds the settings: made (or narrowed to)
  // the user's own, whichever command comes first.
  if (auto made = config::create_app_config_folder(*config); !made) {
    return std::unexpected("Failed to create bin directory: " + made.error());
  }
  // With an error code the call does not throw, and a folder that already exists is no error, so a
  // repeated download gets past this step.
  std::error_code created;
  std::filesystem::create_directories(bin, created);
  if (created) {
    return std::unexpected("Failed to create bin directory: " +
                           platform::os_error_text(created.value()));
  }

  report(*channel, TexlabProgress{"Fetching latest texlab release info..."});
  auto release = fetch(request_for(release_api_base(app) + std::string(kTexlabReleasePath),
                                   limits.release_info_bytes, app),
                       "Failed to fetch release info: ", "Failed to parse release JSON: ");
  if (!release) return std::unexpected(std::move(release.error()));
  auto asset = find_texlab_asset(*release);
  if (!asset) return std::unexpected(std::move(asset.error()));

  report(*channel, TexlabProgress{"Downloading " + std::string(kTexlabAssetName) + "..."});
  auto archive = fetch(request_for(asset->download_url, limits.archive_bytes, app), "Download failed: ",
                       "Failed to read download: ");
  if (!archive) return std::unexpected(std::move(archive.error()));
  // The digest is taken over the whole archive before any of it is unpacked. A release that states
  // none skips the comparison.
  if (asset->sha256 && platform::sha256_hex(*archive) != *asset->sha256) {
    return std::unexpected(
        "Failed to read download: its SHA-256 digest differs from the one the release states");
  }

  report(*channel, TexlabProgress{"Extracting..."});
  if (auto installed = install_texlab(*archive, bin, limits); !installed) return installed;
  // A Linux path may hold bytes that are not UTF-8, which the event's text cannot carry. For such
  // a path the reported text differs from the name on disk.
  report(*channel, TexlabFinished{platform::to_valid_utf8((bin / kTexlabProgram).string())});
  return {};
}

}  // namespace lumeno
