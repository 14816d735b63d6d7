/*
 * Tests how the JSON text that announces a release is read into a version, notes, date, package
 * address and signature for linux-x86_64, and which message a defect gives. The cases either pass
 * a raw text or change one thing in document(), a complete release that must parse, so that a
 * message can be traced to that change. Nothing is fetched and no signature is verified against a
 * key; it only has to have the right form.
 */
#include "commands/updater/release_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/json.h"

namespace lumeno::updater {
namespace {

// A signature of the right form; whether it is valid is checked later.
constexpr const char* kSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RURR7XwwvnNk+CsB/fuvpxQDguD5X4IWev13tYcWBMIJhvDtD2O8AQhrD5tt9Dy5Nt4oFD7stxbh9Op2Pt0tDqm+Bo9jW3GI/wg=\n"
    "trusted comment: tc\n"
    "Dl0fX111FvRLgqkUbBWrbWJXvA3j7wMQL6YUw2fArNwS5AMfHMCk9gTnGM76/ykcLbXebE1ROFnqSHMZlxO4BA==\n";

// Returned by value, so callers can change their own copy. The Windows entry has "x" for a
// signature, which could not be read, and it must not keep the Linux entry from being read.
Json document() {
  return Json{{"version", "0.6.0"},
              {"notes", "Faster compiles."},
              {"pub_date", "2026-12-01T10:00:00Z"},
              {"platforms",
               {{"windows-x86_64", {{"url", "https://example.invalid/w.zip"}, {"signature", "x"}}},
                {"linux-x86_64",
                 {{"url", "https://example.invalid/lumeno-0.6.0.tar.gz"}, {"signature", kSignature}}}}}};
}

TEST(ReleaseDocument, ReadsTheReleaseForThisPlatform) {
  const auto release = parse_release_document(document().dump());
  ASSERT_TRUE(release.has_value()) << release.error();
  EXPECT_EQ(release->version_text, "0.6.0");
  EXPECT_EQ(release->version.minor, 6u);
  EXPECT_EQ(release->notes, "Faster compiles.");
  EXPECT_EQ(release->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(release->url, "https://example.invalid/lumeno-0.6.0.tar.gz");
  EXPECT_TRUE(release->signature.prehashed);
  // The comment is kept without its "trusted comment: " label.
  EXPECT_EQ(release->signature.trusted_comment, "tc");

  Json bare = document();
  // One field is left out and the other is null. Both must read as an absent value, not as an
  // error or an empty text.
  bare.erase("notes");
  bare["pub_date"] = nullptr;
  const auto without = parse_release_document(bare.dump());
  ASSERT_TRUE(without.has_value()) << without.error();
  EXPECT_FALSE(without->notes.has_value());
  EXPECT_FALSE(without->pub_date.has_value());
}

TEST(ReleaseDocument, SaysWhatIsWrong) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // Applies one change to a fresh document and returns the text, so no case can affect another.
  // The change is a function because it may erase a key as well as give it another value.
  const auto changed = [](auto change) {
    Json changed_document = document();
    change(changed_document);
    return changed_document.dump();
  };
  // The stated return type matters: without `-> Json&` the lambda would return a copy, and the
  // edits made through it would be lost.
  const auto package_of = [](Json& json) -> Json& { return json["platforms"]["linux-x86_64"]; };
  // The two last cases show the order of the checks: "abc" is neither form of a minisign text,
  // while "untrusted comment: x" gets past that test and then fails for having two lines instead
  // of four. Notes of a wrong type are an error, although missing notes are accepted.
  const std::vector<Case> cases = {
      {"not JSON", "{\"version\":", "The release document is not valid JSON"},
      {"not an object", "[1]", "The release document is not a JSON object"},
      {"no version", changed([](Json& j) { j.erase("version"); }),
       "The release document has no text `version`"},
      {"version a number", changed([](Json& j) { j["version"] = 6; }),
       "The release document has no text `version`"},
      {"version not semantic", changed([](Json& j) { j["version"] = "v0.6"; }),
       "The release document has a `version` that is not a semantic version: \"v0.6\""},
      {"notes not a text", changed([](Json& j) { j["notes"] = Json::array(); }),
       "The release document has a `notes` that is not a text"},
      {"pub_date not a text", changed([](Json& j) { j["pub_date"] = 20261201; }),
       "The release document has a `pub_date` that is not a text"},
      {"no platforms", changed([](Json& j) { j.erase("platforms"); }),
       "The release document has no object `platforms`"},
      {"no package for this platform",
       changed([](Json& j) { j["platforms"].erase("linux-x86_64"); }),
       "The release document has no package for linux-x86_64"},
      {"no url", changed([&](Json& j) { package_of(j).erase("url"); }),
       "The release document's package for linux-x86_64 has no text `url`"},
      {"plain http url",
       changed([&](Json& j) { package_of(j)["url"] = "http://example.invalid/p.tar.gz"; }),
       "The release document names a package address that is not https: "
       "\"http://example.invalid/p.tar.gz\""},
      {"no signature", changed([&](Json& j) { package_of(j).erase("signature"); }),
       "The release document's package for linux-x86_64 has no text `signature`"},
      {"signature not minisign", changed([&](Json& j) { package_of(j)["signature"] = "abc"; }),
       "The release document has a package signature that is neither a text that starts with "
       "\"untrusted comment:\" nor the base64 of one"},
      {"signature malformed",
       changed([&](Json& j) { package_of(j)["signature"] = "untrusted comment: x\nabc\n"; }),
       "The release document has a package signature that cannot be read: a signature has four "
       "lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto release = parse_release_document(c.text);
    // error() may only be asked of a failed result, so a document that is wrongly accepted ends
    // the test here.
    ASSERT_FALSE(release.has_value());
    EXPECT_EQ(release.error(), c.error);
  }
}

}  // namespace
}  // namespace lumeno::updater
