#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "commands/updater/minisign.h"
#include "commands/updater/semantic_version.h"

namespace lumeno::updater {

// The key of this build in a release document's `platforms`.
inline constexpr std::string_view kUpdatePlatform = "linux-x86_64";

// What the update endpoint says of its latest release:
//   {"version": "0.6.0", "notes": "...", "pub_date": "2026-01-31T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
// `notes` and `pub_date` may be missing or null; other platforms and other
// keys are passed over.
struct Release {
  std::string version_text;
  SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  // The package for this build: where it is, and its signature.
  std::string url;
  MinisignSignature signature;
};

// Reads the document. The error is the whole message ("The release document
// ...").
std::expected<Release, std::string> parse_release_document(std::string_view text);

}  // namespace lumeno::updater
