// The generator's parts around the table: the build folder's listing, the
// script hashes, the generated source text and the write that leaves
// unchanged outputs alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "asset_table/built_table.h"
#include "asset_table/dist_listing.h"
#include "asset_table/generated_sources.h"
#include "asset_table/output_files.h"
#include "asset_table/script_hash.h"
#include "platform/process_output.h"
#include "platform/test_helpers.h"

namespace lumeno::asset_tools {
namespace {

using platform::test::TempDir;

// Exercises the generator's helpers one by one, from listing a build folder to writing an output.
// Tests that touch the disk work in a TempDir of their own. Helpers that can fail return a value
// or an error text, so the tests assert success before they read the value. asset_paths_of reduces
// a listing to its asset paths in the order given, so one vector comparison checks both which
// files were found and how they were sorted.
std::vector<std::string> asset_paths_of(const std::vector<DistFile>& files) {
  std::vector<std::string> paths;
  for (const auto& file : files) paths.push_back(file.asset_path);
  return paths;
}

// The names are chosen so that plain byte order would fail: it puts "/Zeta.txt" before
// "/assets/..." and "App.js" before "app.css", because capitals sort first. Ignoring case, "app."
// is equal in both and "c" comes before "j".
TEST(DistListing, ListsRegularFilesAtAnyDepthIgnoringCaseInOrder) {
  const TempDir dist;
  std::filesystem::create_directories(dist.path() / "assets" / "fonts");
  dist.write("index.html", "<p>home</p>");
  dist.write("Zeta.txt", "z");
  dist.write("beta.txt", "b");
  dist.write("Alpha.txt", "a");
  dist.write("assets/App.js", "1");
  dist.write("assets/app.css", "2");
  dist.write("assets/fonts/x.woff2", "3");
  // A link is not followed, whether to a file or a folder.
  std::filesystem::create_symlink(dist.path() / "beta.txt", dist.path() / "link.txt");
  std::filesystem::create_directory_symlink(dist.path() / "assets", dist.path() / "linked");

  const auto files = list_dist_files(dist.path().string());
  ASSERT_TRUE(files) << files.error();
  EXPECT_EQ(asset_paths_of(*files), (std::vector<std::string>{"/Alpha.txt", "/assets/app.css", "/assets/App.js",
                                                              "/assets/fonts/x.woff2", "/beta.txt",
                                                              "/index.html", "/Zeta.txt"}));
  // The disk path keeps the folder as it was passed in, while the asset path starts at that folder
  // with a slash.
  EXPECT_EQ(files->front().disk_path, (dist.path() / "Alpha.txt").string());
}

TEST(DistListing, RefusesNamesNoRequestCanReach) {
  // Request paths have backslashes turned into slashes and invalid UTF-8 turned into the
  // replacement character before the lookup. A key holding a backslash or a lone \xE9 byte could
  // therefore never match, so the listing fails instead of embedding a dead file.
  for (const char* name : {"back\\slash.js", "latin1-\xE9.js"}) {
    SCOPED_TRACE(name);
    const TempDir dist;
    dist.write(name, "1");
    const auto files = list_dist_files(dist.path().string());
    ASSERT_FALSE(files);
    EXPECT_NE(files.error().find("can never be requested"), std::string::npos) << files.error();
  }
}

TEST(DistListing, FailsForAMissingFolder) {
  const TempDir dist;
  const auto files = list_dist_files((dist.path() / "missing").string());
  ASSERT_FALSE(files);
  EXPECT_NE(files.error().find("No such file or directory"), std::string::npos) << files.error();
}

TEST(ScriptHashes, Base64OfTheRfcVectors) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  // One, two and three input bytes cover the three padding cases: two equals signs, one, and none.
  for (const auto& [input, expected] : cases) EXPECT_EQ(base64(input), expected) << input;
}

TEST(ScriptHashes, OnePerScriptInListingOrderOverTheUncompressedBytes) {
  const std::vector<AssetInput> files = {
      {"/assets/a.js", "console.log(1)\n"},
      {"/assets/b.css", "body{}"},
      {"/assets/c.mjs", "export {};"},
      {"/index.html", "<script src=\"x.js\"></script>"},
      {"/notes.json", "{}"},
  };
  const auto built = build_table(files);
  ASSERT_TRUE(built) << built.error();
  // Only a.js and c.mjs count. The HTML page gets no hash although it holds a script tag.
  ASSERT_EQ(built->script_hashes.size(), 2u);
  for (const auto& hash : built->script_hashes) {
    EXPECT_EQ(hash.kind, "script");
    // A SHA-256 digest is 32 bytes, which is 44 characters in base64. With the 8 of "'sha256-" and
    // the closing quote that makes 53.
    EXPECT_EQ(hash.value.size(), 53u);
  }
  EXPECT_EQ(built->script_hashes[1].value, script_hash_source("export {};"));

  platform::ProcessSpec spec;
  spec.program = "/bin/sh";
  // The doubled backslash leaves \n for the shell's printf to turn into a newline, so openssl
  // hashes the same 15 bytes as a.js holds.
  spec.arguments = {"-c", "printf 'console.log(1)\\n' | openssl dgst -sha256 -binary | base64"};
  const auto openssl = platform::run_to_end(spec);
  ASSERT_TRUE(openssl) << openssl.error();
  // Taking 44 characters drops the newline that the base64 tool prints after the digest.
  EXPECT_EQ(built->script_hashes[0].value, "'sha256-" + openssl->stdout_bytes.substr(0, 44) + "'");
  EXPECT_EQ(built->script_hashes[0].value, "'sha256-OHml2TCuGZmyeKOkmPfeP9g7qNrlkzD8+i2zHBA6wh0='");
}

TEST(GeneratedSources, StringLiteralsEscapeWhatIsNotPlainAscii) {
  EXPECT_EQ(cpp_string_literal("/a b.js"), "\"/a b.js\"");
  EXPECT_EQ(cpp_string_literal("q\"b\\s"), "\"q\\\"b\\\\s\"");
  // Octal, so a hexadecimal digit after the escape stays a character of its own.
  EXPECT_EQ(cpp_string_literal("\xC3\xA9" "a1\n"), "\"\\303\\251a1\\012\"");
}

TEST(GeneratedSources, TheAssemblerEmbedsTheBlobInReadOnlyData) {
  const std::string text = blob_asm_source("/out/with \"quote\"/embedded_assets.bin");
  EXPECT_NE(text.find(".section .rodata"), std::string::npos);
  // Quotes inside the path must be escaped, or the assembler would end the file name at the first
  // one.
  EXPECT_NE(text.find(".incbin \"/out/with \\\"quote\\\"/embedded_assets.bin\""), std::string::npos);
  EXPECT_NE(text.find(".section .note.GNU-stack,\"\",@progbits"), std::string::npos);
  EXPECT_NE(text.find(std::string(kBlobSymbol) + ":"), std::string::npos);
}

TEST(OutputFiles, WritesOnlyWhenTheContentsChange) {
  const TempDir folder;
  const std::string path = (folder.path() / "embedded_assets.cpp").string();
  const auto first = write_if_changed(path, "one");
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(*first);
  // An artificially old time makes any rewrite visible at once. Without it, two writes in quick
  // succession could carry the same timestamp and hide one.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type{});  // long ago
  const auto same = write_if_changed(path, "one");
  ASSERT_TRUE(same) << same.error();
  EXPECT_FALSE(*same);
  // The return value alone could be wrong, so the untouched timestamp shows that the file really
  // was not written. Build tools compare such times to decide what to rebuild.
  EXPECT_EQ(std::filesystem::last_write_time(path), std::filesystem::file_time_type{});
  const auto changed = write_if_changed(path, "two");
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_TRUE(*changed);
  EXPECT_NE(std::filesystem::last_write_time(path), std::filesystem::file_time_type{});
}

}  // namespace
}  // namespace lumeno::asset_tools
