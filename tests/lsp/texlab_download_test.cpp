// Downloading texlab from a stand-in release API on 127.0.0.1, with archives
// the tests build themselves.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "commands/lsp/download_texlab.h"
#include "commands/lsp/lsp_server.h"
#include "commands/lsp/texlab_detection.h"
#include "lsp/lsp_test_support.h"
#include "platform/child_process.h"
#include "platform/sha256.h"
#include "support/recording_sinks.h"
#include "support/stand_in_server.h"
#include "support/test_archive.h"

namespace lumeno::lsp {
namespace {

using lsp_test::TempDir;

constexpr const char* kReleasePath = "/repos/latex-lsp/texlab/releases/latest";
constexpr const char* kAsset = "texlab-x86_64-linux.tar.gz";

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// catches a missing file.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Entry = testing::ArchiveEntry;
using Format = testing::ArchiveFormat;
using testing::build_archive;

class TexlabDownloadTest : public ::testing::Test {
 protected:
  TexlabDownloadTest() {
    environment_.set("XDG_CONFIG_HOME", (dir_.path() / "config").string());
    environment_.set("HOME", (dir_.path() / "home").string());
    environment_.set("PATH", "/usr/bin:/bin");
    environment_.set(kReleaseApiVariable, api_.base_url());
  }

  std::filesystem::path bin() const { return dir_.path() / "config" / "app.lumeno.desktop" / "bin"; }
  std::filesystem::path target() const { return bin() / "texlab"; }

  // Serves the release information naming the asset at `asset_path`, and the
  // archive there.
  Json release_routes(const std::filesystem::path& archive, std::optional<std::string> digest = {},
                      const std::string& asset_path = "/download/texlab.tar.gz") {
    // The release lists an asset for another architecture first, with an address that cannot be
    // fetched, so taking the first asset instead of matching the name would fail.
    Json asset{{"name", kAsset}, {"browser_download_url", api_.base_url() + asset_path}};
    if (digest) asset["digest"] = *digest;
    Json release{{"assets", Json::array({Json{{"name", "texlab-aarch64-linux.tar.gz"},
                                              {"browser_download_url", "https://example.invalid/x"}},
                                         asset})}};
    // Maps each served path to its reply: the release text is given inline, the archive by file
    // name.
    return Json{{kReleasePath, {{"body", release.dump()}}},
                {asset_path, {{"file", archive.string()}}}};
  }

  struct Outcome {
    std::expected<void, std::string> result;
    std::vector<std::string> messages;
  };

  // Builds a new app for each call, so calls share only the folder and the server. The environment
  // is read here, which lets a test change environment_ in its body before calling. The messages
  // are collected after the download has returned.
  Outcome download(const TexlabDownloadLimits& limits = {}, std::uint32_t channel_id = 1) {
    testing::TestApp app(environment_);
    auto channel = app.channels.channel(channel_id);
    auto result = download_texlab(app.handle, channel, limits);
    return Outcome{std::move(result), channel->messages()};
  }

  // The exact texts in order, since the messages are compared as strings. The path goes through
  // Json so that it is quoted and escaped the way JSON requires.
  std::vector<std::string> success_messages() const {
    return {R"({"type":"Progress","message":"Fetching latest texlab release info..."})",
            R"({"type":"Progress","message":"Downloading texlab-x86_64-linux.tar.gz..."})",
            R"({"type":"Progress","message":"Extracting..."})",
            R"({"type":"Finished","path":)" + Json(target().string()).dump() + "}"};
  }

  // Names whatever lies beside the installed program, such as a partial file. bin() must exist:
  // this form of directory_iterator throws when it cannot open the folder.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(bin())) {
      if (entry.path().filename() != "texlab") names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Must stay ahead of api_, whose initializer uses its path. Members are destroyed in reverse
  // order, so the folder also outlives the server.
  TempDir dir_;
  testing::StandInServer api_{dir_.path()};
  platform::Environment environment_;
};

TEST_F(TexlabDownloadTest, InstallsTheProgramFromEachKindOfArchive) {
  const std::string program = "#!/bin/sh\necho texlab\n";
  struct Case {
    const char* name;
    Format format;
    std::vector<Entry> entries;
    bool with_digest;
  };
  // The program must be a regular file whose name is exactly "texlab", at whatever depth. The
  // second archive offers a symlink of that name before the real file and a hard link after it;
  // the zip offers a name in capitals and a longer name ending in "texlab".
  const std::vector<Case> cases = {
      {"tar.gz, nested folder", Format::TarGz,
       {{"texlab-x86_64-linux", "", Entry::Folder}, {"texlab-x86_64-linux/texlab", program}},
       false},
      {"tar.gz, links passed over", Format::TarGz,
       {{"texlab", "/bin/sh", Entry::Symlink}, {"README", "read me"}, {"bin/texlab", program},
        {"texlab", "bin/texlab", Entry::Hardlink}},
       true},
      {"zip", Format::Zip, {{"TEXLAB", "not this"}, {"mytexlab", "nor this"}, {"texlab", program}},
       true},
  };
  // The rounds share one folder, so from the second on the download replaces a program that is
  // already installed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto archive = dir_.path() / "asset";
    build_archive(archive, c.format, c.entries);
    // The digest is taken from the archive as just built, in the form "sha256:" followed by hex
    // digits. The first case leaves it out, so a release without a digest must install as well.
    const std::string digest = "sha256:" + platform::sha256_hex(read_file(archive));
    api_.set_routes(release_routes(archive, c.with_digest ? std::optional(digest) : std::nullopt));

    const auto outcome = download();
    // The streamed error() is evaluated only when the comparison fails, so it is not called on a
    // successful result.
    ASSERT_EQ(outcome.result, (std::expected<void, std::string>())) << outcome.result.error();
    EXPECT_EQ(outcome.messages, success_messages());
    EXPECT_EQ(read_file(target()), program);
    struct stat status{};
    ASSERT_EQ(::stat(target().c_str(), &status), 0);
    // The mask keeps the set-user-ID, set-group-ID and sticky bits next to the permissions, so a
    // stray one of these would fail the check too.
    EXPECT_EQ(status.st_mode & 07777, 0755u);
    EXPECT_TRUE(leftovers().empty());
  }
  for (const auto& request : api_.requests()) {
    EXPECT_EQ(request["headers"]["User-Agent"], "lumeno-editor");
    EXPECT_EQ(request["headers"]["Accept"], "*/*");
  }
}

TEST_F(TexlabDownloadTest, FailuresRejectTheCallAndLeaveTheOldProgram) {
  const auto good = dir_.path() / "good.tar.gz";
  build_archive(good, Format::TarGz, {{"texlab", "new program"}});
  const auto without_texlab = dir_.path() / "without.tar.gz";
  // Three near misses: a folder called texlab, a file whose name only begins with it, and a
  // symlink of that name in a subfolder.
  build_archive(without_texlab, Format::TarGz,
                {{"texlab", "", Entry::Folder},
                 {"texlab-readme", "no"},
                 {"other/texlab", "/usr/bin/env", Entry::Symlink}});
  const auto not_archive = dir_.path() / "not-an-archive";
  std::ofstream(not_archive) << "these bytes are no archive at all";
  const auto big = dir_.path() / "big.tar.gz";
  // 4096 equal bytes compress well, so the size that matters is the unpacked one, set against the
  // limit of 1024 below.
  build_archive(big, Format::TarGz, {{"texlab", std::string(4096, 'x')}});

  const std::string release_url = kReleasePath;
  // Builds a chain of `count` redirects that ends at the archive. With 11, /hop0 to /hop10
  // redirect and /hop11 serves the file. The loop overwrites the /hop0 route that release_routes
  // had pointed at the archive.
  const auto redirects = [&](int count) {
    Json routes = release_routes(good, std::nullopt, "/hop0");
    for (int i = 0; i < count; ++i) {
      routes["/hop" + std::to_string(i)] = {{"redirect", "/hop" + std::to_string(i + 1)}};
    }
    routes["/hop" + std::to_string(count)] = {{"file", good.string()}};
    return routes;
  };
  TexlabDownloadLimits small;
  // Smaller than the good archive, so this case ends in the download and reaches no extraction.
  small.archive_bytes = 64;
  TexlabDownloadLimits small_program;
  small_program.extract.program_bytes = 1024;
  const auto padded = dir_.path() / "padded.tar.gz";
  // 2 MiB of zeros come before the program, twice the 1 MiB allowed for skipped data. They shrink
  // to little in the archive, so a limit on the download alone would not notice them.
  build_archive(padded, Format::TarGz,
                {{"padding", std::string(2 * 1024 * 1024, '\0')}, {"texlab", "new program"}});
  TexlabDownloadLimits small_padding;
  small_padding.extract.skipped_bytes = 1024 * 1024;
  const auto crowded = dir_.path() / "crowded.tar.gz";
  // Twenty small entries come before texlab while the limit is ten, so the search has to stop on
  // the count although the bytes are few.
  std::vector<Entry> crowd(20, Entry{"readme", "x"});
  crowd.push_back({"texlab", "new program"});
  build_archive(crowded, Format::TarGz, crowd);
  TexlabDownloadLimits few_entries;
  few_entries.extract.entries = 10;

  struct Case {
    const char* name;
    Json routes;
    std::string error;  // the rejection, or its beginning when it ends in "..."
    // Shows how far the call got: 1 when it ends at the release information, 2 at the archive
    // download, 3 at the extraction.
    std::size_t progress_messages;
    TexlabDownloadLimits limits = {};
  };
  const std::vector<Case> cases = {
      {"release status", Json{{release_url, {{"status", 404}, {"body", "{\"assets\":[]}"}}}},
       "Failed to fetch release info: HTTP status 404", 1},
      {"release not JSON", Json{{release_url, {{"body", "nope"}}}},
       "Failed to parse release JSON: ...", 1},
      {"no assets", Json{{release_url, {{"body", "{\"assets\":{}}"}}}}, "No assets in release", 1},
      {"release not an object", Json{{release_url, {{"body", "[]"}}}}, "No assets in release", 1},
      {"asset missing", Json{{release_url, {{"body", "{\"assets\":[]}"}}}},
       "Asset texlab-x86_64-linux.tar.gz not found in release", 1},
      {"first match without address",
       Json{{release_url,
             {{"body", Json{{"assets", {{{"name", kAsset}},
                                        {{"name", kAsset}, {"browser_download_url", "/x"}}}}}.dump()}}}},
       "Asset texlab-x86_64-linux.tar.gz not found in release", 1},
      {"asset status", [&] {
         Json routes = release_routes(good);
         routes["/download/texlab.tar.gz"] = {{"status", 404}, {"body", "gone"}};
         return routes;
       }(),
       "Download failed: HTTP status 404", 2},
      {"wrong digest", release_routes(good, "sha256:" + std::string(64, '0')),
       "Failed to read download: its SHA-256 digest differs from the one the release states", 2},
      {"truncated body", [&] {
         Json routes = release_routes(good);
         routes["/download/texlab.tar.gz"]["truncate"] = true;
         return routes;
       }(),
       "Failed to read download: ...", 2},
      {"eleven redirects", redirects(11), "Download failed: ...", 2},
      {"archive too large", release_routes(good), "Download failed: Response body larger than 64 bytes", 2,
       small},
      {"program too large", release_routes(big),
       "Failed to extract: texlab is larger than 1024 bytes", 3, small_program},
      {"not an archive", release_routes(not_archive), "Tar error: ...", 3},
      {"padding before texlab", release_routes(padded),
       "Failed to extract: more than 1048576 bytes come before texlab", 3, small_padding},
      {"entries before texlab", release_routes(crowded),
       "Failed to extract: more than 10 entries come before texlab", 3, few_entries},
      {"no texlab in the archive", release_routes(without_texlab),
       "Failed to extract: the archive holds no file named texlab", 3},
      {"plain http elsewhere",
       Json{{release_url,
             {{"body", Json{{"assets", {{{"name", kAsset},
                                         {"browser_download_url", "http://example.invalid/t"}}}}}
                           .dump()}}}},
       "Download failed: Cannot fetch this address: only https, or plain http to this machine, may "
       "be fetched",
       2},
  };
  // The old program needs the folder before any download has made it, and leftovers() needs it to
  // exist.
  std::filesystem::create_directories(bin());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew each round, so a case that damaged the file cannot affect the next one.
    std::ofstream(target()) << "old program";
    api_.set_routes(c.routes);
    const auto outcome = download(c.limits);
    ASSERT_FALSE(outcome.result);
    // Cuts the three dots and compares the beginning: "Tar error: ..." requires the text to start
    // with "Tar error: ". The rest comes from lower layers and is printed if the check fails.
    if (c.error.ends_with("...")) {
      EXPECT_TRUE(outcome.result.error().starts_with(c.error.substr(0, c.error.size() - 3)))
          << outcome.result.error();
    } else {
      EXPECT_EQ(outcome.result.error(), c.error);
    }
    // A failure is reported through the return value alone. The channel holds just the progress
    // messages sent before it.
    ASSERT_EQ(outcome.messages.size(), c.progress_messages) << "no Finished, no Error";
    for (const auto& message : outcome.messages) {
      EXPECT_TRUE(message.starts_with(R"({"type":"Progress")")) << message;
    }
    EXPECT_EQ(read_file(target()), "old program");
    EXPECT_TRUE(leftovers().empty());
  }
}

TEST_F(TexlabDownloadTest, TenRedirectsAreFollowed) {
  const auto good = dir_.path() / "good.tar.gz";
  build_archive(good, Format::TarGz, {{"texlab", "program"}});
  Json routes = release_routes(good, std::nullopt, "/hop0");
  // /hop0 to /hop9 redirect and /hop10 serves the file, which makes ten. Together with the case of
  // eleven above this fixes the limit from both sides.
  for (int i = 0; i < 10; ++i) {
    routes["/hop" + std::to_string(i)] = {{"redirect", "/hop" + std::to_string(i + 1)}};
  }
  routes["/hop10"] = {{"file", good.string()}};
  api_.set_routes(routes);
  EXPECT_TRUE(download().result);
}

TEST_F(TexlabDownloadTest, ReleaseApiAddressMustBeSafe) {
  // Plain http to another host is refused for the release address as well, with the same reason as
  // for an asset but the prefix of the first step.
  environment_.set(kReleaseApiVariable, "http://example.invalid");
  const auto outcome = download();
  EXPECT_EQ(outcome.result,
            std::unexpected(std::string("Failed to fetch release info: Cannot fetch this address: "
                                        "only https, or plain http to this machine, may be fetched")));
}

// The configuration folder holds the settings too: whichever command makes it
// first makes it the user's own, and one made wider before is narrowed.
TEST_F(TexlabDownloadTest, TheConfigurationFolderIsTheUsersOwn) {
  // With this address the download must fail, which is enough here: the folder is made before the
  // release is asked for, so its mode can be checked after a failed call.
  environment_.set(kReleaseApiVariable, "http://example.invalid");
  const auto folder = dir_.path() / "config" / "app.lumeno.desktop";
  // Uses EXPECT because an ASSERT cannot return from a function that yields a value. If stat
  // fails, the zeroed status gives mode 0, which does not match 0700 either.
  const auto mode_of = [](const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  };
  // Under 022 a folder made with default permissions gets 0755, so 0700 can only come from the
  // code asking for it. The umask applies to the whole process and is therefore restored right
  // after the call.
  const mode_t old_umask = ::umask(022);
  EXPECT_FALSE(download().result);
  ::umask(old_umask);
  EXPECT_EQ(mode_of(folder), 0700u);

  // Widens the existing folder, so the second call must narrow it instead of only choosing a mode
  // at creation.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_FALSE(download().result);
  EXPECT_EQ(mode_of(folder), 0700u);
}

TEST_F(TexlabDownloadTest, ConfigurationFolderProblems) {
  // With neither XDG_CONFIG_HOME nor HOME set there is nothing to derive the configuration folder
  // from.
  platform::Environment no_home;
  testing::TestApp app(no_home);
  EXPECT_EQ(download_texlab(app.handle, app.channels.channel(1)),
            std::unexpected(std::string("Cannot resolve app config dir: unknown path")));

  std::filesystem::create_directories(dir_.path() / "config");
  // A regular file now holds the place of a folder on the way to bin(), so creating that path must
  // fail.
  std::ofstream(dir_.path() / "config" / "app.lumeno.desktop") << "a file, not a folder";
  const auto outcome = download();
  ASSERT_FALSE(outcome.result);
  EXPECT_TRUE(outcome.result.error().starts_with("Failed to create bin directory: "))
      << outcome.result.error();
  // The folder is prepared before the first progress message, so a failure there leaves the
  // channel empty.
  EXPECT_TRUE(outcome.messages.empty());
}

TEST_F(TexlabDownloadTest, SimultaneousDownloadsEachInstallAWholeProgram) {
  // 3 MiB, which gives the three downloads time to overlap while they write.
  const std::string program(3 << 20, 'p');
  const auto archive = dir_.path() / "asset.tar.gz";
  build_archive(archive, Format::TarGz, {{"texlab", program}});
  api_.set_routes(release_routes(archive));
  std::vector<std::future<Outcome>> downloads;
  for (std::uint32_t id = 1; id <= 3; ++id) {
    // The async policy gives each download a thread of its own. A deferred one would run only
    // inside get(), one after the other.
    downloads.push_back(std::async(std::launch::async, [this, id] { return download({}, id); }));
  }
  for (auto& running : downloads) EXPECT_TRUE(running.get().result);
  // Whichever download finished last, the file must hold one complete copy, and none of the three
  // may leave a working file behind.
  EXPECT_EQ(read_file(target()), program);
  EXPECT_TRUE(leftovers().empty());
}

// Follows the whole path a user takes: the installed file must be found by the detection in a
// second app, be executable as it stands, and answer as a language server until it is stopped.
TEST_F(TexlabDownloadTest, DetectionFindsTheDownloadAndTheServerRuns) {
  const auto log = dir_.path() / "server.log";
  // The archive carries a launcher script in place of texlab; exec turns the shell into the fake
  // server, so no extra process stays in between.
  const std::string program = "#!/bin/sh\nexec " +
                              lsp_test::shell_quoted(std::string(LUMENO_TEST_TOOLS_DIR) +
                                                     "/fake_lsp_server") +
                              " " + lsp_test::shell_quoted(log.string()) + "\n";
  const auto archive = dir_.path() / "asset.tar.gz";
  build_archive(archive, Format::TarGz, {{"texlab-x86_64-linux/texlab", program}});
  api_.set_routes(release_routes(archive));
  ASSERT_TRUE(download().result);

  testing::TestApp app(environment_);
  const auto found = lsp_detect_texlab(app.handle);
  ASSERT_TRUE(found);
  ASSERT_EQ(*found, std::optional(target().string()));
  // The first star opens the result of the call, the second the optional path, both checked above.
  EXPECT_EQ(lsp_start_texlab(dir_.path().string(), **found, std::nullopt, app.handle,
                             app.states.lsp, lsp_test::patient_limits()),
            (std::expected<void, std::string>()));
  EXPECT_TRUE(lsp_stop(app.states.lsp, lsp_test::short_limits()));
}

}  // namespace
}  // namespace lumeno::lsp
