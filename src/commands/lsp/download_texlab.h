#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>

#include "commands/lsp/texlab_archive.h"
#include "lib/app_handle.h"
#include "lib/channel.h"

namespace lumeno {

// The setting that names the release API's base address.
inline constexpr const char* kReleaseApiVariable = "LUMENO_RELEASE_API_URL";
inline constexpr const char* kDefaultReleaseApi = "https://api.github.com";

// What a download accepts at most; the commands use the defaults.
struct TexlabDownloadLimits {
  std::size_t release_info_bytes = 8 * 1024 * 1024;
  std::size_t archive_bytes = 256 * 1024 * 1024;
  lsp::ExtractLimits extract;
};

// download_texlab: fetches the latest release's Linux build from the release
// API (https only; http to this machine for stand-ins), checks its SHA-256
// when the release states one, and installs its texlab as
// {config}/bin/texlab, mode 0755, renamed into place once whole. Reports
// three Progress messages and Finished on the channel; a failure rejects the
// call with its message instead. Two downloads never write at once.
std::expected<void, std::string> download_texlab(AppHandle& app,
                                                 const std::shared_ptr<Channel>& channel,
                                                 const TexlabDownloadLimits& limits = {});

}  // namespace lumeno
