/*
 * Talks to the update service: one call asks for the latest release and decides whether it is
 * newer, the other downloads a package and releases its bytes to the caller only once the
 * signature holds. Both go through fetch, which refuses a disallowed address and words transfer
 * failures, but leaves the status of a completed response to its caller. The public key is read
 * from its setting by one shared function, so that checking and downloading accept the same keys.
 */
#include "commands/updater/update_fetch.h"

#include <utility>

#include "lib/json.h"
#include "platform/http_client.h"

namespace lumeno::updater {
namespace {

// The response to a GET of `request`, or the whole message naming `subject`
// ("The update endpoint", "The update package"); `failed` says what a
// transfer that failed did not do ("could not be read").
std::expected<platform::HttpResponse, std::string> fetch(const platform::HttpRequest& request,
                                                         const std::string& subject,
                                                         const std::string& failed) {
  if (!platform::is_allowed_url(request.url)) {
    return std::unexpected(subject + " is not an https address: \"" + request.url + "\"");
  }
  auto response = platform::http_exchange(request);
  if (!response) {
    const auto& failure = response.error();
    // A transfer can fail after a status has arrived. A status other than 200 says more than the
    // transfer's own error, so it is reported in its place.
    if (failure.answered_status && *failure.answered_status != 200) {
      return std::unexpected(subject + " answered HTTP status " +
                             std::to_string(*failure.answered_status));
    }
    return std::unexpected(subject + " " + failed + ": " + failure.message);
  }
  // Any status may come back here, since 204 is a valid answer for the endpoint but not for a
  // package.
  return std::move(*response);
}

// Turns the client's running count into the page's events.
class DownloadEvents {
 public:
  explicit DownloadEvents(Channel& channel) : channel_(channel) {}

  void on_progress(std::size_t received, std::optional<std::size_t> total) {
    // Comes before the early return, so that even a first report of 0 bytes announces the
    // download.
    start(total);
    // The client reports running totals while the page wants pieces: totals of 100, 250 and 250
    // send 100, then 150, then nothing. The test also keeps the unsigned subtraction below from
    // wrapping around.
    if (received <= reported_) return;
    send(RecordJson{{"event", "Progress"}, {"data", {{"chunkLength", received - reported_}}}});
    reported_ = received;
  }

  void finish() {
    // A body that came without any progress report still gets its "Started", with a null length,
    // before "Finished".
    start(std::nullopt);
    send(RecordJson{{"event", "Finished"}});
  }

 private:
  void start(std::optional<std::size_t> total) {
    if (started_) return;
    started_ = true;
    send(RecordJson{{"event", "Started"}, {"data", {{"contentLength", total}}}});
  }
  // A page that went away misses the events; the download goes on.
  void send(const RecordJson& event) { (void)channel_.send(event.dump()); }

  Channel& channel_;
  bool started_ = false;
  std::size_t reported_ = 0;
};

}  // namespace

std::expected<MinisignPublicKey, std::string> updater_public_key(std::string_view setting) {
  if (setting.empty()) {
    return std::unexpected(std::string("No update public key is set (LUMENO_UPDATER_PUBKEY is empty)"));
  }
  auto text = minisign_text_of(setting);
  if (!text) return std::unexpected("The update public key " + text.error());
  auto key = parse_minisign_public_key(*text);
  if (!key) return std::unexpected("The update public key cannot be read: " + key.error());
  return key;
}

std::expected<std::optional<Release>, std::string> check_for_update(
    const UpdaterSettings& settings, const UpdateLimits& limits) {
  // The key is read only to fail early and is then dropped: an update that could not be verified
  // later is not offered. The download reads the setting again.
  if (auto key = updater_public_key(settings.public_key); !key) {
    return std::unexpected(std::move(key.error()));
  }
  const auto current = parse_semantic_version(settings.current_version);
  if (!current) {
    return std::unexpected("The running version is not a semantic version: \"" +
                           settings.current_version + "\"");
  }
  platform::HttpRequest request;
  request.url = settings.endpoint;
  request.headers = {{"Accept", "application/json"}};
  request.max_body_bytes = limits.release_document_bytes;
  auto response = fetch(request, "The update endpoint", "could not be read");
  if (!response) return std::unexpected(std::move(response.error()));
  // Has to precede the test for 200, which would turn "no release" into an error.
  if (response->status == 204) return std::optional<Release>();
  if (response->status != 200) {
    return std::unexpected("The update endpoint answered HTTP status " +
                           std::to_string(response->status));
  }
  auto release = parse_release_document(response->body);
  if (!release) return std::unexpected(std::move(release.error()));
  // An equal version counts as no update, and so does an older one: with 1.2.0 running, both 1.2.0
  // and 1.2.0-rc.1 give nothing.
  if (compare_versions(release->version, *current) <= 0) return std::optional<Release>();
  return std::optional<Release>(std::move(*release));
}

std::expected<std::string, std::string> download_verified_package(const Release& release,
                                                                  const MinisignPublicKey& key,
                                                                  Channel& channel,
                                                                  const UpdateLimits& limits) {
  DownloadEvents events(channel);
  platform::HttpRequest request;
  request.url = release.url;
  request.max_body_bytes = limits.package_bytes;
  // `events` is captured by reference, so it must outlive the transfer; it carries the count from
  // one report to the next.
  request.on_progress = [&events](std::size_t received, std::optional<std::size_t> total) {
    events.on_progress(received, total);
  };
  auto response = fetch(request, "The update package", "could not be downloaded");
  if (!response) return std::unexpected(std::move(response.error()));
  if (response->status != 200) {
    return std::unexpected("The update package answered HTTP status " +
                           std::to_string(response->status));
  }
  // Sent before the signature is checked: "Finished" means that the bytes are here, and the call
  // can still fail after it.
  events.finish();
  // The signature covers the whole body, so the package stays in memory until this has passed, and
  // on failure it is dropped with the response.
  if (auto verified = verify_minisign(key, release.signature, response->body); !verified) {
    return std::unexpected("The update package's signature is not valid: " + verified.error());
  }
  return std::move(response->body);
}

}  // namespace lumeno::updater
