// The updater's calls against a stand-in update endpoint on 127.0.0.1, with
// packages signed by minisign at test time.

#include "commands/updater/updater_calls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_sinks.h"
#include "support/stand_in_server.h"
#include "support/test_archive.h"
#include "updater/updater_test_support.h"

namespace lumeno::updater {
namespace {

using updater_test::read_file;
using updater_test::SigningKey;
using updater_test::snapshot;
using updater_test::TempDir;
using updater_test::write_file;

constexpr const char* kEndpointPath = "/api/releases/latest";
constexpr const char* kPackagePath = "/download/lumeno-0.6.0.tar.gz";

// Drives the updater from the check to the install over HTTP. The keys are made once for the
// suite. The server, the installation, the updater's state and its settings are new for each test,
// so the ids start at 1 again.
class UpdaterCallsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    keys_ = std::make_unique<TempDir>();
    key_ = std::make_unique<SigningKey>(keys_->path(), "release");
    other_key_ = std::make_unique<SigningKey>(keys_->path(), "other");
  }
  static void TearDownTestSuite() {
    other_key_.reset();
    key_.reset();
    keys_.reset();
  }

  UpdaterCallsTest() {
    write_file(folder() / "lumeno", "old program");
    std::filesystem::permissions(folder() / "lumeno", std::filesystem::perms(0755));
    write_file(folder() / "share" / "data.txt", "old data");
    // The package lies outside `install`, so a snapshot of that folder shows only what an install
    // did there.
    package_ = dir_.path() / "served" / "lumeno-0.6.0.tar.gz";
    std::filesystem::create_directories(package_.parent_path());
    testing::build_archive(package_, testing::ArchiveFormat::TarGz,
                           {{"lumeno", "new program"}, {"share/data.txt", "new data", testing::ArchiveEntry::File, 0644}});
    setup_.settings.endpoint = server_.base_url() + kEndpointPath;
    // The key is set as the base64 of its text, one of the two forms the updater takes.
    setup_.settings.public_key = updater_test::base64_of(key_->public_text());
    // Releases are compared with this version. It stays 0.5.0 even after a test has installed
    // 0.6.0, so the same release can be offered again within a test.
    setup_.settings.current_version = "0.5.0";
    setup_.installation = Installation{folder(), "lumeno"};
  }

  std::filesystem::path folder() const { return dir_.path() / "install" / "lumeno"; }

  // The signature is passed in and not made here, so a test can offer one by another key or one
  // that belongs to other bytes.
  Json release(const std::string& version, const std::string& signature) const {
    return Json{{"version", version},
                {"notes", "Faster compiles."},
                {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", server_.base_url() + kPackagePath}, {"signature", signature}}}}}};
  }

  // Serves a release of `version` whose package is signed as `signature`.
  void serve(const std::string& version, const std::string& signature, Json package_route = {}) {
    // A null route stands for the ordinary package. Tests pass their own route to cut the body
    // short, leave out its length, serve another file or answer with an error.
    if (package_route.is_null()) package_route = Json{{"file", package_.string()}};
    server_.set_routes(Json{{kEndpointPath, {{"body", release(version, signature).dump()}}},
                            {kPackagePath, package_route}});
  }

  // Checks and answers the id of the update found.
  std::uint32_t found_id() {
    // check_update also records the release in state_, and the id it answers is what the download
    // and install calls take. Here 0 stands for no update, which is why callers that need one can
    // test for it.
    const auto found = check_update(state_, setup_);
    EXPECT_TRUE(found.has_value()) << found.error();
    if (!found || found->is_null()) return 0;
    return found->at("id").get<std::uint32_t>();
  }

  std::size_t package_requests() const {
    std::size_t count = 0;
    // The comparison adds 1 for a request to the package's path and 0 for any other.
    for (const auto& request : server_.requests()) count += request["path"] == kPackagePath;
    return count;
  }

  static inline std::unique_ptr<TempDir> keys_;
  static inline std::unique_ptr<SigningKey> key_;
  static inline std::unique_ptr<SigningKey> other_key_;

  TempDir dir_;
  // Made from dir_, so it has to be declared after it: members are built in the order of
  // declaration and destroyed in reverse, which also keeps the folder in place until the server is
  // gone.
  testing::StandInServer server_{dir_.path()};
  std::filesystem::path package_;
  UpdaterState state_;
  UpdaterSetup setup_;
  testing::RecordingChannel channel_{7};
};

// The cases share state_, so their order matters. An id is given only when an update is found: the
// first case gets 1, the three null answers after it take none, and "0.5.1-beta" gets 2.
TEST_F(UpdaterCallsTest, FindsANewerReleaseOnly) {
  const std::string signature = key_->sign(package_);
  struct Case {
    const char* name;
    Json routes;
    std::string answer;
  };
  // Answers are compared as text, so the order of the keys is part of what is checked, as is the
  // null for a missing date or body.
  const std::string newer = R"({"id":1,"currentVersion":"0.5.0","version":"0.6.0",)"
                            R"("date":"2026-12-01T10:00:00Z","body":"Faster compiles."})";
  // Sets no route for the package, since a check needs only the release document.
  const auto body = [&](const std::string& version) {
    return Json{{kEndpointPath, {{"body", release(version, signature).dump()}}}};
  };
  Json bare = release("0.6.0", signature);
  bare.erase("notes");
  bare.erase("pub_date");
  // 0.5.0-rc.1 ranks below 0.5.0 and would be a step back. 0.5.1-beta ranks above it and is
  // offered although it is a pre-release. Status 204 means that there is no update and is not an
  // error.
  const std::vector<Case> cases = {
      {"newer", body("0.6.0"), newer},
      {"the same", body("0.5.0"), "null"},
      {"older", body("0.4.9"), "null"},
      {"a pre-release of this version", body("0.5.0-rc.1"), "null"},
      {"a pre-release of the next", body("0.5.1-beta"),
       R"({"id":2,"currentVersion":"0.5.0","version":"0.5.1-beta",)"
       R"("date":"2026-12-01T10:00:00Z","body":"Faster compiles."})"},
      {"no content", Json{{kEndpointPath, {{"status", 204}}}}, "null"},
      {"no date, no notes", Json{{kEndpointPath, {{"body", bare.dump()}}}},
       R"({"id":3,"currentVersion":"0.5.0","version":"0.6.0","date":null,"body":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.set_routes(c.routes);
    const auto found = check_update(state_, setup_);
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_EQ(found->dump(), c.answer);
  }
  // Only the latest update found can be downloaded.
  EXPECT_FALSE(state_.release(1).has_value());
  EXPECT_TRUE(state_.release(3).has_value());
}

TEST_F(UpdaterCallsTest, CheckErrors) {
  struct Case {
    const char* name;
    std::string public_key;
    std::string endpoint;
    Json routes;
    std::string error;
    // Whether the server must see a request. Bad settings have to be found before anything is
    // sent, while the other errors depend on the server's answer.
    bool asks_endpoint;
  };
  // A sound release, so in the cases about the key or the address only that setting can cause the
  // error.
  const auto signed_release = Json{{kEndpointPath, {{"body", release("0.6.0", key_->sign(package_)).dump()}}}};
  const std::string endpoint = setup_.settings.endpoint;
  const std::string key = setup_.settings.public_key;
  // An empty error, as in the last case, means that only the start of the message is compared.
  // That document is cut short on the way and must be reported as a failed read, not as invalid
  // JSON.
  const std::vector<Case> cases = {
      {"no key", "", endpoint, signed_release,
       "No update public key is set (LUMENO_UPDATER_PUBKEY is empty)", false},
      {"a key of another form", "RWQ=", endpoint, signed_release,
       "The update public key is neither a text that starts with \"untrusted comment:\" nor the "
       "base64 of one",
       false},
      {"a key that cannot be read", "untrusted comment: k\nRWQ=\n", endpoint, signed_release,
       "The update public key cannot be read: the second line is not the base64 of a 42-byte key",
       false},
      {"plain http to another host", key, "http://example.invalid/api/releases/latest",
       signed_release,
       "The update endpoint is not an https address: \"http://example.invalid/api/releases/latest\"",
       false},
      {"server error", key, endpoint, Json{{kEndpointPath, {{"status", 500}, {"body", "down"}}}},
       "The update endpoint answered HTTP status 500", true},
      {"not found", key, endpoint, Json::object(), "The update endpoint answered HTTP status 404",
       true},
      {"not a release", key, endpoint, Json{{kEndpointPath, {{"body", "<html>"}}}},
       "The release document is not valid JSON", true},
      {"broken off", key, endpoint,
       Json{{kEndpointPath, {{"body", release("0.6.0", "x").dump()}, {"truncate", true}}}},
       "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setup_.settings.public_key = c.public_key;
    setup_.settings.endpoint = c.endpoint;
    server_.set_routes(c.routes);
    // Counted by difference, because earlier cases may already have sent requests.
    const auto before = server_.requests().size();
    const auto found = check_update(state_, setup_);
    ASSERT_FALSE(found.has_value()) << found->dump();
    if (c.error.empty()) {
      EXPECT_TRUE(found.error().starts_with("The update endpoint could not be read: ")) << found.error();
    } else {
      EXPECT_EQ(found.error(), c.error);
    }
    EXPECT_EQ(server_.requests().size() > before, c.asks_endpoint);
  }
  // Nowhere to reach.
  setup_.settings.public_key = key;
  setup_.settings.endpoint = "http://127.0.0.1:1/api/releases/latest";
  const auto unreachable = check_update(state_, setup_);
  ASSERT_FALSE(unreachable.has_value());
  EXPECT_TRUE(unreachable.error().starts_with("The update endpoint could not be read: "))
      << unreachable.error();
}

TEST_F(UpdaterCallsTest, DownloadsVerifiesAndInstalls) {
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "prehashed signature");
    // The first round left the new program in place; without this the second round's check of the
    // program could pass with nothing installed.
    write_file(folder() / "lumeno", "old program");
    serve("0.6.0", key_->sign(package_, legacy));
    const auto id = found_id();
    ASSERT_NE(id, 0u);
    // A channel for this round alone, so that the first message and the sum of the pieces below
    // are not mixed with those of the round before.
    testing::RecordingChannel channel(1);
    const auto done = download_and_install_update(state_, setup_, id, channel);
    ASSERT_TRUE(done.has_value()) << done.error();
    EXPECT_EQ(read_file(folder() / "lumeno"), "new program");
    EXPECT_EQ(read_file(folder() / "share" / "data.txt"), "new data");

    // Started with the length, pieces that add up to it, then Finished.
    const auto messages = channel.messages();
    // Started, at least one Progress and Finished. Stopping here also keeps front() and back() off
    // an empty list.
    ASSERT_GE(messages.size(), 3u);
    const auto size = std::filesystem::file_size(package_);
    EXPECT_EQ(messages.front(),
              R"({"event":"Started","data":{"contentLength":)" + std::to_string(size) + "}}");
    EXPECT_EQ(messages.back(), R"({"event":"Finished"})");
    std::size_t received = 0;
    // Leaves out the first and last message. Those between must be Progress; their number and
    // sizes are free as long as the lengths add up to the size of the file.
    for (std::size_t index = 1; index + 1 < messages.size(); ++index) {
      const auto event = Json::parse(messages[index]);
      ASSERT_EQ(event["event"], "Progress") << messages[index];
      received += event["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, size);
    // Installed once: the id is spent.
    EXPECT_EQ(download_and_install_update(state_, setup_, id, channel).error(),
              "No update with id " + std::to_string(id) + " was found by the last check");
    // Removes the kept files, so the next round begins without a previous version.
    ASSERT_TRUE(drop_previous_version(setup_.installation).has_value());
  }
}

TEST_F(UpdaterCallsTest, DownloadsAndInstallsInTwoCalls) {
  serve("0.6.0", key_->sign(package_));
  const auto id = found_id();
  // An install needs a download first. This refusal does not spend the id: the download below uses
  // the same one.
  EXPECT_EQ(install_update(state_, setup_, id).error(),
            "The update with id " + std::to_string(id) + " has not been downloaded");
  ASSERT_TRUE(download_update(state_, setup_, id, channel_).has_value());
  // A download alone changes nothing in the installation. Finished, checked next, therefore says
  // that the package has arrived, not that it is installed.
  EXPECT_EQ(read_file(folder() / "lumeno"), "old program");
  EXPECT_EQ(channel_.messages().back(), R"({"event":"Finished"})");
  ASSERT_TRUE(install_update(state_, setup_, id).has_value());
  EXPECT_EQ(read_file(folder() / "lumeno"), "new program");
}

TEST_F(UpdaterCallsTest, NothingUnverifiedIsInstalled) {
  const std::string good = key_->sign(package_);
  // The genuine package with bytes added at its end. The archive in front is intact, but the
  // signature covers the whole file, so the addition has to be noticed.
  const std::string tampered_copy = read_file(package_) + "trailing bytes";
  const auto tampered = dir_.path() / "served" / "tampered.tar.gz";
  write_file(tampered, tampered_copy);
  struct Case {
    const char* name;
    std::string signature;
    Json package_route;
    std::string error;  // empty: starts with "The update package could not be downloaded: "
    // Finished is sent once the whole body has arrived, before the signature is judged. A package
    // with a bad signature therefore still has it, and one that is cut off or missing does not.
    bool finished;
  };
  // Errors are compared by their start only, as the first one goes on to name key ids that depend
  // on the keys made for this run.
  const std::vector<Case> cases = {
      {"signed by another key", other_key_->sign(package_), {},
       "The update package's signature is not valid: the signature is by key ", true},
      {"altered after signing", good, Json{{"file", tampered.string()}},
       "The update package's signature is not valid: the signature does not match the file", true},
      {"cut midway", good, Json{{"file", package_.string()}, {"truncate", true}}, "", false},
      {"not there", good, Json{{"status", 404}, {"body", "gone"}},
       "The update package answered HTTP status 404", false},
  };
  // Takes in the folder around the installation, so that a previous version or a work folder left
  // beside it would show too.
  const auto before = snapshot(dir_.path() / "install");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve("0.6.0", c.signature, c.package_route);
    // Checks again for each case, so every one has an id of its own. A failure does not spend it,
    // unlike a successful install, and the caller can try again.
    const auto id = found_id();
    testing::RecordingChannel channel(1);
    const auto done = download_and_install_update(state_, setup_, id, channel);
    ASSERT_FALSE(done.has_value());
    if (c.error.empty()) {
      EXPECT_TRUE(done.error().starts_with("The update package could not be downloaded: ")) << done.error();
    } else {
      EXPECT_TRUE(done.error().starts_with(c.error)) << done.error();
    }
    const auto messages = channel.messages();
    // The list may be empty if the download never starts, and back() must not be called on an
    // empty list.
    EXPECT_EQ(!messages.empty() && messages.back() == R"({"event":"Finished"})", c.finished);
    EXPECT_EQ(snapshot(dir_.path() / "install"), before);
    // The update is still offered.
    EXPECT_TRUE(state_.release(id).has_value());
  }
}

TEST_F(UpdaterCallsTest, DownloadLimitsAndLengths) {
  serve("0.6.0", key_->sign(package_));
  auto id = found_id();
  // A gzip file's header and trailer alone take 18 bytes, so the package is sure to exceed this
  // limit.
  setup_.limits.package_bytes = 16;
  EXPECT_EQ(download_and_install_update(state_, setup_, id, channel_).error(),
            "The update package could not be downloaded: Response body larger than 16 bytes");
  EXPECT_EQ(read_file(folder() / "lumeno"), "old program");

  // A body without a length: Started says null.
  setup_.limits = {};
  serve("0.6.0", key_->sign(package_), Json{{"file", package_.string()}, {"unsized", true}});
  id = found_id();
  // channel_ may hold messages from the failed attempt above, and front() would then read one of
  // those.
  testing::RecordingChannel channel(2);
  ASSERT_TRUE(download_and_install_update(state_, setup_, id, channel).has_value());
  EXPECT_EQ(channel.messages().front(), R"({"event":"Started","data":{"contentLength":null}})");

  // An empty key stops the download before anything is fetched.
  serve("0.6.0", key_->sign(package_));
  id = found_id();
  // Cleared only after the check, which refuses an empty key itself and would give no id. The
  // download has to look at the key again and not rely on the earlier check.
  setup_.settings.public_key = "";
  // The package has been asked for earlier in this test, so the proof is that the count does not
  // grow, not that it is 0.
  const auto asked = package_requests();
  EXPECT_EQ(download_and_install_update(state_, setup_, id, channel_).error(),
            "No update public key is set (LUMENO_UPDATER_PUBKEY is empty)");
  EXPECT_EQ(package_requests(), asked);
}

}  // namespace
}  // namespace lumeno::updater
