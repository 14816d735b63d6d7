/*
 * Fetches the installer archive, its SHA-512 file and the signature of that file into the work
 * folder, then checks them with gpgv and sha512sum. The checks form a chain: the key vouches for
 * the digest file, and the digest file for the archive. The archive is therefore not to be
 * unpacked before download_verified_installer has returned success. The first step that fails ends
 * the sequence with its message, and files already written stay in the work folder.
 */
#include "commands/texlive/installer_download.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <optional>

#include "commands/texlive/signing_key.h"
#include "platform/child_environment.h"
#include "platform/http_client.h"
#include "platform/os_error.h"
#include "platform/process_output.h"
#include "platform/utf8.h"

namespace lumeno::texlive {
namespace {

// The archive is a few megabytes; anything far larger is not the installer.
constexpr std::size_t kMaxDownloadBytes = std::size_t{512} << 20;
// Applies to each check program on its own, so the two checks together may take up to 240 seconds.
constexpr std::chrono::seconds kCheckLimit{120};

std::string download_failed(const std::string& why) { return "Download failed: " + why; }

// Our own side failing to store what arrived, where the download tool would
// have failed to run.
std::string store_failed(const std::string& why) { return "Failed to run curl: " + why; }

// The body is held in memory, up to 512 MiB, and the file is opened only after a 2xx answer, so a
// failed transfer creates no file.
std::expected<void, std::string> fetch(const std::string& url, const std::string& file,
                                       const std::function<bool()>& should_stop) {
  platform::HttpRequest request;
  request.should_stop = should_stop;
  request.url = url;
  request.max_body_bytes = kMaxDownloadBytes;
  auto response = platform::http_get(request);
  if (!response) return std::unexpected(download_failed(response.error()));
  // An error page is not the file: saving it would report "Download complete."
  // for a body that is no archive.
  if (response->status < 200 || response->status > 299) {
    return std::unexpected(
        download_failed("HTTP status " + std::to_string(response->status) + " for " + url));
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return std::unexpected(store_failed(platform::last_os_error_text()));
  out.write(response->body.data(), static_cast<std::streamsize>(response->body.size()));
  // Closing flushes what is still buffered. Testing the stream only afterwards also catches a
  // write that fails that late, such as on a full disk.
  out.close();
  if (!out) return std::unexpected(store_failed(platform::last_os_error_text()));
  return {};
}

// An error here means only that the program could not be run. A timeout or a failing exit comes
// back as ordinary output, and the caller must test for both.
std::expected<platform::ProcessOutput, std::string> run_check(
    const std::string& program, std::vector<std::string> arguments,
    const platform::Environment& environment) {
  platform::ProcessSpec spec;
  spec.program = program;
  spec.arguments = std::move(arguments);
  spec.environment = platform::environment_for_child(environment);
  auto output = platform::run_to_end(spec, kCheckLimit);
  if (!output) return std::unexpected("Failed to run " + program + ": " + output.error());
  return output;
}

std::expected<void, std::string> check_signature(const std::string& signing_key,
                                                 const std::string& signature,
                                                 const std::string& signed_file,
                                                 const platform::Environment& environment) {
  // "--" ends the options, so what follows is taken as file names: the detached signature first,
  // then the file it signs.
  auto output = run_check("gpgv", {"--keyring", signing_key, "--", signature, signed_file},
                          environment);
  if (!output) return std::unexpected(output.error());
  if (output->timed_out || !output->status.success()) {
    return std::unexpected("Signature check failed: " +
                           platform::to_valid_utf8(output->stderr_bytes));
  }
  return {};
}

// The first word of a sha512sum-style line, lower-cased, when it is a SHA-512
// in hex.
std::optional<std::string> leading_sha512(const std::string& text) {
  // A SHA-512 has 512 bits, four to a hex digit, hence exactly 128 digits. Reading stops at the
  // first white space, so the file name after the digest is ignored; empty text or text with
  // leading white space gives nothing. Lower case on both sides lets the digests be compared as
  // plain strings.
  std::string digest;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) break;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    digest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (digest.size() != 128) return std::nullopt;
  return digest;
}

std::expected<void, std::string> check_digest(const std::string& archive,
                                              const std::string& digest_file,
                                              const platform::Environment& environment) {
  std::ifstream in(digest_file, std::ios::binary);
  // A file that cannot be opened reads as empty text, which then ends in the "holds no SHA-512"
  // error below.
  const std::string listed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto expected = leading_sha512(listed);
  if (!expected) {
    return std::unexpected("Checksum check failed: " + digest_file + " holds no SHA-512");
  }
  auto output = run_check("sha512sum", {"--binary", "--", archive}, environment);
  if (!output) return std::unexpected(output.error());
  const auto actual = leading_sha512(output->stdout_bytes);
  // The exit status counts as well as the text: a digest printed by a run that failed or timed out
  // is not used.
  if (output->timed_out || !output->status.success() || !actual) {
    return std::unexpected("Checksum check failed: " +
                           platform::to_valid_utf8(output->stderr_bytes));
  }
  if (*actual != *expected) {
    return std::unexpected("Checksum check failed: " + archive + " does not match " + digest_file);
  }
  return {};
}

}  // namespace

std::expected<void, std::string> download_verified_installer(
    const std::string& repository, const std::string& work_folder,
    const std::string& signing_key, const platform::Environment& environment,
    const std::function<bool()>& should_stop) {
  const std::string name(kInstallerArchive);
  const std::string archive = work_folder + "/" + name;
  const std::string digest = archive + ".sha512";
  const std::string signature = digest + ".asc";
  // The files are fetched one after another, and the first failure returns at once. `should_stop`
  // reaches only these downloads; the checks after them are bounded by kCheckLimit alone.
  for (const auto& [url, file] : {std::pair{repository + "/" + name, archive},
                                  std::pair{repository + "/" + name + ".sha512", digest},
                                  std::pair{repository + "/" + name + ".sha512.asc", signature}}) {
    if (auto fetched = fetch(url, file, should_stop); !fetched) return fetched;
  }
  const auto keyring = signing_keyring(signing_key, work_folder);
  if (!keyring) return std::unexpected(keyring.error());
  // This has to come before check_digest: a matching digest proves nothing about the archive's
  // origin until the digest file itself is known to be signed.
  if (auto signed_ok = check_signature(*keyring, signature, digest, environment); !signed_ok) {
    return signed_ok;
  }
  return check_digest(archive, digest, environment);
}

}  // namespace lumeno::texlive
