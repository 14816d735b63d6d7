/*
 * Checks how a settings record travels between a JSON file, a secret store and the load and save
 * commands. Tests mostly set up a fresh sandbox, put bytes or a record in place, call the read or
 * write function directly or through a named command, and then compare exact bytes, messages, file
 * modes and stored secrets. The file and the store are separate places: a save puts the sign-in
 * token in the store and null in the file, and a load joins the two again. Later tests cover an
 * unreachable store, arguments that arrive as parsed JSON, and saves that compete for one lock.
 */
#include "config/app_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/app_config_file.h"
#include "config/settings_sandbox.h"
#include "platform/process_output.h"

namespace lumeno::config {
namespace {

using testing::file_bytes;
using testing::SettingsSandbox;

// Leaves the other fields at their defaults, so comparing a whole loaded record with this one also
// shows that nothing else was filled in.
AppConfig only_theme(std::string theme) {
  AppConfig config;
  config.theme = std::move(theme);
  return config;
}

// Sets six of the eight fields. The email and image stay empty so that a save has nulls to write
// between real values, and the backslashes and quotes force the writer to escape.
AppConfig full_config() {
  AppConfig config;
  config.texlive_path = "C:\\texlive\\bin";
  config.theme = "dark";
  config.recent_projects = {"/home/ada/paper", "/b \"quoted\""};
  config.auth_token = "secret-token-1";
  config.user_name = "Ada";
  config.preferred_model = "model-x";
  return config;
}

// Masks off the file type bits and keeps the permission, set-id and sticky bits, so a result
// compares directly with a value such as 0600. A failed stat is recorded without stopping the
// test, and the zeroed struct then makes the answer 0.
unsigned permissions(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Directory iteration has no defined order, so the result suits a comparison with one expected
// name; a folder with several entries would need sorting first.
std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// What load_app_config makes of a file's bytes: the record, or the message.
TEST(AppConfigFile, ReadsTheFileByTheStrictRules) {
  // An empty record marks a case that must fail, and message is then the full expected error text.
  // With a record present, message is not looked at.
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<AppConfig> record;
    std::string message;
  };
  AppConfig light = only_theme("light");
  AppConfig positional = only_theme("light");
  positional.recent_projects = {"a"};
  // The store has been given nothing in these cases, so a token in the result can have come from
  // the file alone.
  AppConfig with_token = only_theme("a");
  with_token.auth_token = "token-in-file";
  AppConfig everything = only_theme("t");
  everything.texlive_path = "/tl";
  everything.recent_projects = {"/p1", "/p2"};
  everything.user_name = "n";
  everything.user_email = "e";
  everything.user_image = "i";
  everything.preferred_model = "m";

  // Columns count bytes from 1 and mark where the reader stood when it gave up. In
  // {"theme":"a","theme":"b",...} the second key ends at byte 20, so the duplicate is reported
  // there, before its value is read. A missing key is known only at the closing brace, hence
  // column 22 for the 22-byte object without a theme. Invalid UTF-8 is a read error with no place,
  // while a byte-order mark is valid UTF-8 and gets as far as the parser.
  const std::vector<Case> cases = {
      {"only the required keys", R"({"theme":"light","recent_projects":[]})", light, ""},
      {"every key, nulls and values",
       R"({"texlive_path":"/tl","theme":"t","recent_projects":["/p1","/p2"],"auth_token":null,)"
       R"("user_name":"n","user_email":"e","user_image":"i","preferred_model":"m"})",
       everything, ""},
      {"blank lines around", "\n\t {\"theme\":\"light\",\"recent_projects\":[]}\r\n\n", light, ""},
      {"unknown keys, repeated, are skipped",
       R"({"x":1,"x":{"y":[1,2]},"theme":"light","Theme":5,"recent_projects":[]})", light, ""},
      {"positional form", R"([null,"light",["a"],null,null,null,null,null])", positional, ""},
      {"a token the file still holds", R"({"theme":"a","recent_projects":[],"auth_token":"token-in-file"})",
       with_token, ""},
      {"no theme", R"({"recent_projects":[]})", std::nullopt,
       "Failed to parse config: missing field `theme` at line 1 column 22"},
      {"no recent projects", R"({"theme":"dark"})", std::nullopt,
       "Failed to parse config: missing field `recent_projects` at line 1 column 16"},
      {"theme spelled with a capital", R"({"Theme":"a","recent_projects":[]})", std::nullopt,
       "Failed to parse config: missing field `theme` at line 1 column 34"},
      {"theme twice", R"({"theme":"a","theme":"b","recent_projects":[]})", std::nullopt,
       "Failed to parse config: duplicate field `theme` at line 1 column 20"},
      {"optional field twice", R"({"theme":"a","recent_projects":[],"user_name":null,"user_name":"x"})",
       std::nullopt, "Failed to parse config: duplicate field `user_name` at line 1 column 62"},
      {"theme null", R"({"theme":null,"recent_projects":[]})", std::nullopt,
       "Failed to parse config: invalid type: null, expected a string at line 1 column 13"},
      {"a number among the projects", R"({"theme":"a","recent_projects":["x",5]})", std::nullopt,
       "Failed to parse config: invalid type: integer `5`, expected a string at line 1 column 37"},
      {"projects as an object", R"({"theme":"a","recent_projects":{}})", std::nullopt,
       "Failed to parse config: invalid type: map, expected a sequence at line 1 column 31"},
      {"optional field of another type", R"({"theme":"a","recent_projects":[],"user_name":false})",
       std::nullopt,
       "Failed to parse config: invalid type: boolean `false`, expected a string at line 1 column 51"},
      {"empty file", "", std::nullopt,
       "Failed to parse config: EOF while parsing a value at line 1 column 0"},
      {"null", "null", std::nullopt,
       "Failed to parse config: invalid type: null, expected struct AppConfig at line 1 column 4"},
      {"byte-order mark", "\xEF\xBB\xBF{\"theme\":\"a\",\"recent_projects\":[]}", std::nullopt,
       "Failed to parse config: expected value at line 1 column 1"},
      {"text after the object", "{\"theme\":\"a\",\"recent_projects\":[]} x", std::nullopt,
       "Failed to parse config: trailing characters at line 1 column 36"},
      {"short positional form", R"([null,"light"])", std::nullopt,
       "Failed to parse config: invalid length 2, expected struct AppConfig with 8 elements at line 1 column 13"},
      {"not UTF-8", "{\"theme\":\"\xff\",\"recent_projects\":[]}", std::nullopt,
       "Failed to read config: stream did not contain valid UTF-8"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    // A new sandbox for each case keeps a file or token from one case out of the next.
    SettingsSandbox sandbox;
    sandbox.write_config(entry.bytes);
    auto loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
    if (entry.record) {
      // The error text is printed on failure, as a bare false would not tell which rule refused
      // the bytes. A failed ASSERT also ends the loop, so later cases do not run.
      ASSERT_TRUE(loaded) << loaded.error();
      EXPECT_EQ(*loaded, *entry.record);
    } else {
      ASSERT_FALSE(loaded);
      EXPECT_EQ(loaded.error(), entry.message);
    }
    // A load never repairs or replaces the file.
    EXPECT_EQ(file_bytes(sandbox.config_file()), entry.bytes);
  }
}

TEST(AppConfigFile, MissingFileGivesTheDefaultsAndCreatesNothing) {
  SettingsSandbox sandbox;
  // Goes through the command instead of the read function, so the text also fixes what a caller
  // receives: every key present, in file order, with null for the empty ones.
  const auto answer = sandbox.call("load_app_config");
  ASSERT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text,
            R"({"texlive_path":null,"theme":"dark","recent_projects":[],"auth_token":null,)"
            R"("user_name":null,"user_email":null,"user_image":null,"preferred_model":null})");
  // Checks the parent of the settings folder, which shows that a load makes no folder on the way
  // to finding that the file is absent.
  EXPECT_FALSE(std::filesystem::exists(sandbox.root() / "xdg-config"));
}

// A missing file counts as defaults, but other failures to read must not: treating this one as
// defaults would hide the problem from the user.
TEST(AppConfigFile, AFolderInPlaceOfTheFileIsAReadError) {
  SettingsSandbox sandbox;
  std::filesystem::create_directories(sandbox.config_file());
  auto loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "Failed to read config: Is a directory (os error 21)");
}

TEST(AppConfigFile, SavesEveryFieldInOrderWithTheTokenAsNull) {
  SettingsSandbox sandbox;
  // The record carries a token, so the null expected for auth_token below shows that it was held
  // back, not that there was none. The comparison covers each byte: two-space indent, doubled
  // backslashes, escaped quotes and no newline at the end.
  ASSERT_TRUE(write_app_config(full_config(), sandbox.app.handle, sandbox.secrets()));
  EXPECT_EQ(file_bytes(sandbox.config_file()),
            "{\n"
            "  \"texlive_path\": \"C:\\\\texlive\\\\bin\",\n"
            "  \"theme\": \"dark\",\n"
            "  \"recent_projects\": [\n"
            "    \"/home/ada/paper\",\n"
            "    \"/b \\\"quoted\\\"\"\n"
            "  ],\n"
            "  \"auth_token\": null,\n"
            "  \"user_name\": \"Ada\",\n"
            "  \"user_email\": null,\n"
            "  \"user_image\": null,\n"
            "  \"preferred_model\": \"model-x\"\n"
            "}");

  // Saving again over the longer file shows that no old bytes remain behind the new ones. An empty
  // list stays on one line as [].
  ASSERT_TRUE(write_app_config(AppConfig{}, sandbox.app.handle, sandbox.secrets()));
  EXPECT_EQ(file_bytes(sandbox.config_file()),
            "{\n  \"texlive_path\": null,\n  \"theme\": \"dark\",\n  \"recent_projects\": [],\n"
            "  \"auth_token\": null,\n  \"user_name\": null,\n  \"user_email\": null,\n"
            "  \"user_image\": null,\n  \"preferred_model\": null\n}");
}

TEST(AppConfigFile, ControlCharactersAndNonAsciiAreWrittenAsJsonDoes) {
  SettingsSandbox sandbox;
  // The space after \x01 matters: a hex escape takes in every hex digit that follows, so without
  // it the letters "ca" would become part of the number.
  AppConfig config = only_theme("tab\there \x01 caf\xC3\xA9 \x7f");
  ASSERT_TRUE(write_app_config(config, sandbox.app.handle, sandbox.secrets()));
  EXPECT_NE(file_bytes(sandbox.config_file()).find("\"theme\": \"tab\\there \\u0001 caf\xC3\xA9 \x7f\""),
            std::string::npos);
  auto loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->theme, config.theme);
}

TEST(AppConfigFile, UnknownKeysAreGoneAfterTheNextSave) {
  SettingsSandbox sandbox;
  // The record has no field for window or zoom, so the load drops them and the save, which writes
  // the record and does not merge with the old file, cannot bring them back.
  sandbox.write_config(R"({"theme":"light","recent_projects":["/p"],"window":{"w":3},"zoom":2})");
  auto loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(write_app_config(*loaded, sandbox.app.handle, sandbox.secrets()));
  const auto bytes = file_bytes(sandbox.config_file());
  EXPECT_EQ(bytes.find("window"), std::string::npos);
  EXPECT_EQ(bytes.find("zoom"), std::string::npos);
  EXPECT_NE(bytes.find("\"theme\": \"light\""), std::string::npos);
}

TEST(AppConfigFile, FolderIsCreatedPrivateAndTheFileOnlyForItsOwner) {
  SettingsSandbox sandbox;
  // With a umask of 0 the system takes no bits away, so the narrow modes below must come from the
  // code under test. The umask belongs to the whole process and is put back before the first
  // ASSERT, which could otherwise return with it still changed.
  const mode_t old_umask = ::umask(0);  // the modes must not depend on it
  auto saved = write_app_config(only_theme("x"), sandbox.app.handle, sandbox.secrets());
  ::umask(old_umask);
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(permissions(sandbox.config_folder()), 0700u);
  EXPECT_EQ(permissions(sandbox.config_file()), 0600u);
  // Replaced in one step: nothing but the file is left in the folder.
  EXPECT_EQ(folder_names(sandbox.config_folder()), std::vector<std::string>{"config.json"});
}

// A folder made earlier with wider permissions (by hand, by an older version,
// or by another command before the first save) is narrowed; a file that still
// holds a token in clear text is made the owner's alone as soon as it is read.
TEST(AppConfigFile, AnExistingFolderIsNarrowedAndAClearTextTokenHidden) {
  SettingsSandbox sandbox;
  sandbox.write_config(R"({"theme":"dark","recent_projects":[],"auth_token":"old-clear-token"})");
  // The modes are widened after the file is written, so they do not depend on how the sandbox
  // created it. Both calls are asserted because the test proves nothing if the starting modes are
  // already narrow.
  ASSERT_EQ(::chmod(sandbox.config_folder().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(sandbox.config_file().c_str(), 0644), 0);
  auto loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->auth_token, std::optional<std::string>("old-clear-token"));
  // Checked before any save, so the narrower mode can only be the work of the load.
  EXPECT_EQ(permissions(sandbox.config_file()), 0600u);

  // The folder is checked after this save, which is the step expected to narrow it to 0700.
  ASSERT_TRUE(write_app_config(only_theme("x"), sandbox.app.handle, sandbox.secrets()));
  EXPECT_EQ(permissions(sandbox.config_folder()), 0700u);
}

TEST(AppConfigFile, AFileInPlaceOfTheFolderFailsToCreateIt) {
  SettingsSandbox sandbox;
  // Creates just the parent, leaving the settings folder's own name free for the plain file that
  // the next line puts there.
  std::filesystem::create_directories(sandbox.root() / "xdg-config");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // save runs.
  std::ofstream(sandbox.config_folder()) << "not a folder";
  auto saved = write_app_config(only_theme("x"), sandbox.app.handle, sandbox.secrets());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to create config dir: File exists (os error 17)");
}

TEST(AppConfigFile, LinkedFileIsWrittenThrough) {
  SettingsSandbox sandbox;
  const auto real = sandbox.root() / "dotfiles-config.json";
  // The old content lacks both required keys and would not load, yet the save must still succeed:
  // it replaces the content without needing to understand it.
  std::ofstream(real) << "{}";
  std::filesystem::create_directories(sandbox.config_folder());
  std::filesystem::create_symlink(real, sandbox.config_file());
  ASSERT_TRUE(write_app_config(only_theme("linked"), sandbox.app.handle, sandbox.secrets()));
  // Renaming a new file onto the link's own path would turn the link into a regular file and leave
  // the target untouched. is_symlink looks at the link itself, and the next check looks at the
  // target.
  EXPECT_TRUE(std::filesystem::is_symlink(sandbox.config_file()));
  EXPECT_NE(file_bytes(real).find("\"linked\""), std::string::npos);
}

// Without a usable configuration folder the settings live in the current
// folder, for loading and saving alike.
TEST(AppConfigFile, UnresolvableFolderFallsBackToTheCurrentFolder) {
  platform::test::TempDir working;
  const auto previous = std::filesystem::current_path();
  // The current folder is shared by the whole process. Both results are therefore kept in
  // variables and the old folder is restored before any ASSERT can return, and before the
  // temporary folder goes out of scope.
  std::filesystem::current_path(working.path());
  testing::TestApp app{platform::Environment{}};
  // Gives this app a secret id of its own, as no SettingsSandbox is used here to supply one.
  app.states.settings.secrets = platform::SecretStore(testing::unique_secret_id());
  EXPECT_EQ(app_config_path(app.handle), std::filesystem::path("config.json"));
  auto saved = write_app_config(only_theme("here"), app.handle, app.states.settings.secrets);
  auto loaded = read_app_config(app.handle, app.states.settings.secrets);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->theme, "here");
  EXPECT_TRUE(std::filesystem::exists(working.path() / "config.json"));
}

TEST(AppConfigToken, LivesInTheSecretStoreNotInTheFile) {
  SettingsSandbox sandbox;
  const auto config = full_config();
  ASSERT_TRUE(write_app_config(config, sandbox.app.handle, sandbox.secrets()));
  EXPECT_EQ(file_bytes(sandbox.config_file()).find("secret-token-1"), std::string::npos);
  EXPECT_EQ(testing::stored_secret(sandbox.secrets()), std::optional<std::string>("secret-token-1"));

  auto loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_TRUE(loaded) << loaded.error();
  // The file was just shown not to contain the token, so equality with the full record holds only
  // if the load fetched it from the store.
  EXPECT_EQ(*loaded, config);

  // A save without a token removes the stored one.
  auto signed_out = config;
  // The other fields stay as they were, so the change in the store comes from the empty token
  // alone.
  signed_out.auth_token.reset();
  ASSERT_TRUE(write_app_config(signed_out, sandbox.app.handle, sandbox.secrets()));
  EXPECT_EQ(testing::stored_secret(sandbox.secrets()), std::optional<std::string>());
  loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_FALSE(loaded->auth_token);
}

TEST(AppConfigToken, ATokenFromAnOlderFileMovesIntoTheStoreOnTheNextSave) {
  SettingsSandbox sandbox;
  // Puts a different token in the store first, so the test shows which one wins. The load must
  // return file-token, and the save must then overwrite stale-token with it and write null to the
  // file.
  ASSERT_TRUE(sandbox.secrets().store("stale-token"));
  sandbox.write_config(R"({"theme":"a","recent_projects":[],"auth_token":"file-token"})");
  auto loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->auth_token, std::optional<std::string>("file-token"));

  ASSERT_TRUE(write_app_config(*loaded, sandbox.app.handle, sandbox.secrets()));
  EXPECT_EQ(file_bytes(sandbox.config_file()).find("file-token"), std::string::npos);
  EXPECT_EQ(testing::stored_secret(sandbox.secrets()), std::optional<std::string>("file-token"));
}

TEST(AppConfigToken, LoadAndSaveCommandsCarryTheToken) {
  SettingsSandbox sandbox;
  RecordJson config(full_config());
  // The record is turned into text and parsed again to get the plain JSON value that a command
  // argument needs.
  const auto saved = sandbox.call("save_app_config", Json{{"config", Json::parse(config.dump())}});
  ASSERT_TRUE(saved.resolved) << saved.text;
  EXPECT_EQ(saved.text, "null");
  const auto loaded = sandbox.call("load_app_config");
  ASSERT_TRUE(loaded.resolved) << loaded.text;
  // Comparing text, not values, also fixes the key order, and it shows that the token is handed to
  // the caller although the file holds null for it.
  EXPECT_EQ(loaded.text, config.dump());
}

// A store that cannot be reached (here: no session bus at all): a token is
// never written in the clear, but the other settings of a save that carries
// one are kept and the save reports the token it could not store; a load goes
// on without a token. A sign-out that cannot remove the token fails and
// changes nothing, or the next start would sign the user in again.
TEST(AppConfigToken, UnreachableStoreKeepsTheOtherSettingsAndRefusesToSignOut) {
  SettingsSandbox sandbox;
  // Runs each action in a separate process, so the changed bus address affects that process and
  // not the tests around it. The path lies in the sandbox where nothing has been created, so a
  // connection has nothing to reach. If the run fails, the empty string returned makes the
  // caller's own check fail too.
  const auto probe = [&](const std::string& action) {
    platform::ProcessSpec spec;
    spec.program = std::string(LUMENO_TEST_TOOLS_DIR) + "/app_config_probe";
    spec.arguments = {sandbox.config_file().string(), sandbox.secret_id(), action};
    spec.environment.set("DBUS_SESSION_BUS_ADDRESS",
                         "unix:path=" + (sandbox.root() / "no-bus").string());
    auto output = platform::run_to_end(spec, std::chrono::seconds(30));
    // Uses EXPECT because ASSERT returns without a value, which a lambda that returns a string
    // does not allow.
    EXPECT_TRUE(output) << output.error();
    return output ? output->stdout_bytes : std::string();
  };
  sandbox.write_config(R"({"theme":"before","recent_projects":[]})");

  const auto saved = probe("save-token");
  // Compares the start of the message, since what follows is the reason given for the failed
  // connection.
  EXPECT_TRUE(saved.starts_with(
      "error Failed to store the sign-in token: The secret store cannot be reached: "))
      << saved;
  // The error text is a second way for the token to leak, so it is searched as well as the file.
  EXPECT_EQ(saved.find("probe-secret-token"), std::string::npos);
  const std::string after_save = file_bytes(sandbox.config_file());
  EXPECT_NE(after_save.find("\"theme\": \"save-token\""), std::string::npos) << after_save;
  EXPECT_NE(after_save.find("\"auth_token\": null"), std::string::npos) << after_save;
  EXPECT_EQ(after_save.find("probe-secret-token"), std::string::npos);

  // Reads back what the failed save left: the new theme was kept, and the unreachable store counts
  // as no token instead of an error.
  EXPECT_EQ(probe("load"), "ok theme=save-token token=none\n");
  EXPECT_EQ(probe("save-plain"), "ok\n");
  EXPECT_NE(file_bytes(sandbox.config_file()).find("\"save-plain\""), std::string::npos);

  // This record names a signed-in user and is written without spaces or line breaks. A save writes
  // indented text, so the byte comparison at the end would notice even a rewrite with the same
  // values.
  const std::string signed_in =
      R"({"theme":"dark","recent_projects":[],"user_name":"Ada","user_email":"ada@example.com"})";
  sandbox.write_config(signed_in);
  const auto signed_out = probe("sign-out");
  EXPECT_TRUE(signed_out.starts_with(
      "error Failed to remove the sign-in token: The secret store cannot be reached: "))
      << signed_out;
  EXPECT_EQ(file_bytes(sandbox.config_file()), signed_in);
}

TEST(AppConfigArgument, IsReadByTheSameRulesWithoutAPlace) {
  // The argument is already parsed, so there is no text position to report and the messages end
  // without a line and column.
  struct Case {
    Json argument;
    std::string message;  // empty: accepted
  };
  // An unknown key, a null optional field and the eight-element positional form are accepted, as
  // they are in a file. An empty object lacks both required keys, and the message names theme, the
  // first of them.
  const std::vector<Case> cases = {
      {Json{{"theme", "a"}, {"recent_projects", Json::array()}}, ""},
      {Json{{"theme", "a"}, {"recent_projects", {"x"}}, {"unknown", {1, 2}}, {"user_name", nullptr}}, ""},
      {Json::parse(R"([null,"a",[],null,null,null,null,null])"), ""},
      {Json::object(), "missing field `theme`"},
      {Json{{"recent_projects", Json::array()}}, "missing field `theme`"},
      {Json{{"theme", nullptr}, {"recent_projects", Json::array()}},
       "invalid type: null, expected a string"},
      {Json{{"theme", "a"}, {"recent_projects", {"x", 2}}},
       "invalid type: integer `2`, expected a string"},
      {Json{{"theme", "a"}, {"recent_projects", Json::array()}, {"texlive_path", 1.5}},
       "invalid type: floating point `1.5`, expected a string"},
      {Json("text"), "invalid type: string \"text\", expected struct AppConfig"},
      {Json(nullptr), "invalid type: null, expected struct AppConfig"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.argument.dump());
    // The type_identity argument holds no data; it tells read_record which record type to build.
    auto read = read_record(entry.argument, std::type_identity<AppConfig>{});
    if (entry.message.empty()) {
      EXPECT_TRUE(read) << read.error();
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), entry.message);
    }
  }
}

TEST(AppConfigArgument, IllFormedConfigIsRejectedByTheBridgeAndNothingIsWritten) {
  SettingsSandbox sandbox;
  // The message below puts the reader's own text after a prefix that names the argument and the
  // command, so a caller can tell which input was refused.
  const auto answer = sandbox.call(
      "save_app_config", Json{{"config", {{"theme", nullptr}, {"recent_projects", Json::array()}}}});
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text,
            "Invalid argument `config` for command save_app_config: invalid type: null, expected a "
            "string");
  EXPECT_FALSE(std::filesystem::exists(sandbox.config_file()));
}

// Saves that overlap never leave a half-written or mixed file: each one
// replaces the whole file in one step, one after another.
TEST(AppConfigConcurrency, OverlappingSavesLeaveOneWholeRecord) {
  SettingsSandbox sandbox;
  // Holds the twelve names so that the record left at the end can be checked against them; which
  // save comes last is up to the scheduler.
  std::set<std::string> themes;
  for (int i = 0; i < 12; ++i) themes.insert("theme-" + std::to_string(i));
  std::vector<std::thread> callers;
  std::mutex answers_mutex;
  std::vector<testing::CallAnswer> answers;
  for (const auto& theme : themes) {
    callers.emplace_back([&, theme] {
      AppConfig config = only_theme(theme);
      // Repeats the theme in fifty entries so that a mixture shows. If theme-3 is the theme left
      // in the file, all fifty paths must be /projects/theme-3; one path from another save breaks
      // the comparison below.
      config.recent_projects.assign(50, "/projects/" + theme);
      auto answer = sandbox.call("save_app_config", Json{{"config", Json::parse(RecordJson(config).dump())}});
      // Taken after the command has returned, so it guards the shared list without making the
      // saves themselves run one at a time.
      std::lock_guard guard(answers_mutex);
      answers.push_back(answer);
    });
  }
  // Once all threads have ended, the answers can be read without the mutex and the file can no
  // longer change.
  for (auto& caller : callers) caller.join();
  for (const auto& answer : answers) EXPECT_TRUE(answer.resolved) << answer.text;
  auto loaded = read_app_config(sandbox.app.handle, sandbox.secrets());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_TRUE(themes.contains(loaded->theme));
  EXPECT_EQ(loaded->recent_projects, std::vector<std::string>(50, "/projects/" + loaded->theme));
  // A temporary file left by any of the twelve saves would appear here as a second name.
  EXPECT_EQ(folder_names(sandbox.config_folder()), std::vector<std::string>{"config.json"});
}

TEST(AppConfigConcurrency, SaveWaitsForTheSettingsLock) {
  SettingsSandbox sandbox;
  std::optional<testing::CallAnswer> answer;
  // Declared outside the block so that it can be joined after the lock is released. Joining while
  // the lock is held would wait for ever, since the save needs that lock to finish.
  std::thread caller;
  {
    std::unique_lock hold(sandbox.app.states.settings.write_lock);
    caller = std::thread([&] {
      answer = sandbox.call("save_app_config",
                            Json{{"config", {{"theme", "late"}, {"recent_projects", Json::array()}}}});
    });
    // The save is queued behind us before we let go.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The count includes the holder: 1 for this thread and 2 once the save is waiting. The
    // deadline turns a save that never queues into a failed check instead of a test that hangs.
    while (sandbox.app.states.settings.write_lock.queued() < 2 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    // EXPECT lets the test go on to the join. Leaving here with the thread still joinable would
    // end the whole process when its destructor runs.
    EXPECT_EQ(sandbox.app.states.settings.write_lock.queued(), 2u);
    // With the save known to be waiting, a missing file shows that it takes the lock before it
    // writes, not after.
    EXPECT_FALSE(std::filesystem::exists(sandbox.config_file()));
  }
  caller.join();
  // The other thread fills in answer, so it is read only after the join; an empty value would mean
  // that the command never returned one.
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->resolved) << answer->text;
  EXPECT_TRUE(std::filesystem::exists(sandbox.config_file()));
}

}  // namespace
}  // namespace lumeno::config
