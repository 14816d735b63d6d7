/*
 * Turns the text of a release document into a `Release`, or into one message saying what is wrong
 * with it. The checks run in a fixed order, top-level members first and then this build's platform
 * entry, and the first failure ends the reading, so a caller gets a complete `Release` or none.
 * The signature is parsed here but not checked against a package; download_verified_package does
 * that.
 */
#include "commands/updater/release_document.h"

#include "lib/json.h"
#include "platform/http_client.h"

namespace lumeno::updater {
namespace {

std::unexpected<std::string> refused(std::string_view why) {
  return std::unexpected("The release document " + std::string(why));
}

// A text member that may be missing or null.
std::expected<std::optional<std::string>, std::string> optional_text(const Json& object,
                                                                     const char* key) {
  // The two wrappers answer different questions: a missing or null member is a success holding an
  // empty optional, while a member of another type, such as a number, is an error.
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return refused(std::string("has a `") + key + "` that is not a text");
  return std::optional<std::string>(found->get<std::string>());
}

// `owner` goes after "The release document": empty for the document itself.
std::expected<std::string, std::string> required_text(const Json& object, const char* key,
                                                      std::string_view owner) {
  // A missing member, null and a non-text all give the same message, but an empty text passes.
  // With the owner "'s package for linux-x86_64" and the key `url` it reads "The release
  // document's package for linux-x86_64 has no text `url`".
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    return std::unexpected("The release document" + std::string(owner) + " has no text `" + key +
                           "`");
  }
  return found->get<std::string>();
}

}  // namespace

std::expected<Release, std::string> parse_release_document(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value, which the next line turns
  // into an error.
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) return refused("is not valid JSON");
  if (!document.is_object()) return refused("is not a JSON object");

  Release release;
  auto version = required_text(document, "version", "");
  if (!version) return std::unexpected(version.error());
  // The text is kept beside the parsed version because parsing drops build metadata: "1.2.0+5"
  // stays whole here.
  release.version_text = std::move(*version);
  auto parsed = parse_semantic_version(release.version_text);
  if (!parsed) {
    return refused("has a `version` that is not a semantic version: \"" + release.version_text +
                   "\"");
  }
  release.version = std::move(*parsed);
  auto notes = optional_text(document, "notes");
  if (!notes) return std::unexpected(notes.error());
  release.notes = std::move(*notes);
  auto date = optional_text(document, "pub_date");
  if (!date) return std::unexpected(date.error());
  release.pub_date = std::move(*date);

  const auto platforms = document.find("platforms");
  if (platforms == document.end() || !platforms->is_object()) {
    return refused("has no object `platforms`");
  }
  const auto platform = platforms->find(kUpdatePlatform);
  if (platform == platforms->end() || !platform->is_object()) {
    return refused("has no package for " + std::string(kUpdatePlatform));
  }
  const std::string owner = "'s package for " + std::string(kUpdatePlatform);
  auto url = required_text(*platform, "url", owner);
  if (!url) return std::unexpected(url.error());
  // Checked already at this point, so a release with an unusable address is never offered as an
  // update; fetch checks again before the transfer.
  if (!platform::is_allowed_url(*url)) {
    return refused("names a package address that is not https: \"" + *url + "\"");
  }
  release.url = std::move(*url);
  auto signature_value = required_text(*platform, "signature", owner);
  if (!signature_value) return std::unexpected(signature_value.error());
  auto signature_text = minisign_text_of(*signature_value);
  if (!signature_text) return refused("has a package signature that " + signature_text.error());
  auto signature = parse_minisign_signature(*signature_text);
  if (!signature) {
    return refused("has a package signature that cannot be read: " + signature.error());
  }
  release.signature = std::move(*signature);
  return release;
}

}  // namespace lumeno::updater
