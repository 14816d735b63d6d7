/*
 * Settles which public key the installer's checksum signature is checked against: a key file named
 * in the environment, or bytes linked into the program. An empty path stands for the built-in key
 * until signing_keyring turns either choice into a file name.
 */
#include "commands/texlive/signing_key.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/os_error.h"

extern "C" {
extern const std::uint8_t lumeno_texlive_signing_key_start[];
extern const std::uint8_t lumeno_texlive_signing_key_end[];
}

namespace lumeno::texlive {

std::span<const std::uint8_t> built_in_signing_key() {
  return {lumeno_texlive_signing_key_start, lumeno_texlive_signing_key_end};
}

std::string configured_signing_key(const platform::Environment& environment) {
  auto configured = environment.get(kSigningKeyVariable);
  if (!configured || configured->empty()) return {};
  std::error_code error;
  auto absolute = std::filesystem::absolute(*configured, error);
  // If no absolute path can be formed, the name goes on as configured; returning it empty would
  // select the built-in key instead.
  return error ? std::move(*configured) : absolute.string();
}

std::expected<std::string, std::string> signing_keyring(const std::string& configured,
                                                        const std::string& work_folder) {
  if (!configured.empty()) return configured;
  std::error_code error;
  auto path = std::filesystem::absolute(work_folder + "/texlive-signing-key.gpg", error);
  if (error) path = work_folder + "/texlive-signing-key.gpg";
  const std::string file = path.string();
  const auto key = built_in_signing_key();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(key.data()), static_cast<std::streamsize>(key.size()));
  // Closing flushes the buffer, so the check below covers a failed open, write or flush alike.
  out.close();
  if (!out) return std::unexpected("Failed to write signing key: " + platform::last_os_error_text());
  return file;
}

}  // namespace lumeno::texlive
