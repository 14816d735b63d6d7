/*
 * Checks loading and saving of the project settings kept in .lumeno/config.json under a project
 * root. The fixture supplies a temporary folder and the paths in it; tests put bytes or obstacles
 * there, call load or save, and compare the record, the exact error text and what is left on disk.
 * The last test takes the same two operations through the command dispatcher, where arguments and
 * answers are JSON text.
 */
#include "config/project_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/project_config_file.h"
#include "config/settings_sandbox.h"
#include "workspace/files_test_support.h"

namespace lumeno::config {
namespace {

using testing::file_bytes;

// The exact form a save writes: two-space indent, keys in record order and no newline after the
// closing brace. The lines take 2 + 24 + 27 + 24 + 1 = 78 bytes.
const std::string kDefaultFile =
    "{\n  \"engine\": \"pdflatex\",\n  \"main_file\": \"main.tex\",\n  \"auto_compile\": false\n}";

// The paper folder is not made in advance, so a test that needs it absent can rely on that, and
// one that needs a file calls write first.
class ProjectConfigTest : public ::testing::Test {
 protected:
  std::string root() const { return (folder_.path() / "paper").string(); }
  std::filesystem::path file() const { return folder_.path() / "paper" / ".lumeno" / "config.json"; }

  // Puts bytes in place without going through save, so a test can also plant content that save
  // would not produce. The folders come first because ofstream does not create them, and binary
  // mode with trunc makes the file hold just these bytes.
  void write(std::string_view bytes) const {
    std::filesystem::create_directories(file().parent_path());
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  platform::test::TempDir folder_;
};

TEST_F(ProjectConfigTest, ReadsTheFileByTheStrictRules) {
  struct Case {
    std::string name;
    std::string bytes;
    // A set record means the load must succeed with it; otherwise the load must fail with the
    // message.
    std::optional<ProjectConfig> record;
    std::string message;
  };
  const ProjectConfig xelatex{"xelatex", "thesis.tex", true};
  // The column tells where reading stopped. A missing field is reported at the closing brace, as
  // column 21 for the 21 bytes of {"auto_compile":true}, where engine is named before main_file
  // because the record lists it first. A wrong type points at the last byte of the value, as
  // column 14 for null, and a duplicate at the closing quote of the second key, column 38. Bytes
  // that are not UTF-8 count as a read failure, not a parse failure.
  const std::vector<Case> cases = {
      {"the 78 bytes a save writes", kDefaultFile, default_project_config(), ""},
      {"the 79 bytes of a new project", kDefaultFile + "\n", default_project_config(), ""},
      {"blank lines after", kDefaultFile + "\n\r\n\t \n", default_project_config(), ""},
      {"an extra key", R"({"engine":"xelatex","x":{"y":[null]},"main_file":"thesis.tex","auto_compile":true})",
       xelatex, ""},
      {"positional form", R"(["xelatex","thesis.tex",true])", xelatex, ""},
      {"empty object", "{}", std::nullopt,
       "Failed to parse project config: missing field `engine` at line 1 column 2"},
      {"first missing key is named", R"({"auto_compile":true})", std::nullopt,
       "Failed to parse project config: missing field `engine` at line 1 column 21"},
      {"no main file", R"({"engine":"x","auto_compile":true})", std::nullopt,
       "Failed to parse project config: missing field `main_file` at line 1 column 34"},
      {"a string for the flag", R"({"engine":"x","main_file":"m","auto_compile":"false"})",
       std::nullopt,
       "Failed to parse project config: invalid type: string \"false\", expected a boolean at line 1 column 52"},
      {"null for the engine", R"({"engine":null,"main_file":"m","auto_compile":false})", std::nullopt,
       "Failed to parse project config: invalid type: null, expected a string at line 1 column 14"},
      {"the engine twice", R"({"engine":"a","main_file":"m","engine":"b","auto_compile":false})",
       std::nullopt, "Failed to parse project config: duplicate field `engine` at line 1 column 38"},
      {"an array", "[]", std::nullopt,
       "Failed to parse project config: invalid length 0, expected struct ProjectConfig with 3 elements at line 1 column 1"},
      {"a longer array", R"(["a","b",true,1])", std::nullopt,
       "Failed to parse project config: trailing characters at line 1 column 15"},
      {"a number", "7", std::nullopt,
       "Failed to parse project config: invalid type: integer `7`, expected struct ProjectConfig at line 1 column 1"},
      {"byte-order mark", "\xEF\xBB\xBF" + kDefaultFile, std::nullopt,
       "Failed to parse project config: expected value at line 1 column 1"},
      {"text after the object", kDefaultFile + "\nx", std::nullopt,
       "Failed to parse project config: trailing characters at line 6 column 1"},
      {"not UTF-8", "{\"engine\":\"\xC3\",\"main_file\":\"m\",\"auto_compile\":false}", std::nullopt,
       "Failed to read project config: stream did not contain valid UTF-8"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    write(entry.bytes);
    auto loaded = load_project_config(root());
    if (entry.record) {
      ASSERT_TRUE(loaded) << loaded.error();
      EXPECT_EQ(*loaded, *entry.record);
    } else {
      ASSERT_FALSE(loaded);
      EXPECT_EQ(loaded.error(), entry.message);
    }
    // Loading must not rewrite the file, not even to normalise blanks, extra keys or the
    // positional form.
    EXPECT_EQ(file_bytes(file()), entry.bytes);
  }
}

TEST_F(ProjectConfigTest, NoFileGivesTheDefaultsAndCreatesNothing) {
  // The first project folder does not exist at all; the second exists but has no settings folder.
  // Both must load as the defaults without leaving anything behind.
  for (const auto& project : {folder_.path() / "no-such-project", folder_.path()}) {
    SCOPED_TRACE(project);
    auto loaded = load_project_config(project.string());
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, default_project_config());
    EXPECT_FALSE(std::filesystem::exists(project / ".lumeno"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "no-such-project"));
}

TEST_F(ProjectConfigTest, AFolderInPlaceOfTheFileIsAReadError) {
  // This makes config.json itself a directory, so load and save both fail with error 21, each
  // under its own prefix. Load must not mistake this for a missing file and answer with the
  // defaults.
  std::filesystem::create_directories(file());
  auto loaded = load_project_config(root());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "Failed to read project config: Is a directory (os error 21)");
  auto saved = save_project_config(root(), default_project_config());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to write project config: Is a directory (os error 21)");
}

TEST_F(ProjectConfigTest, SavingTheDefaultsWritesExactly78BytesAndCreatesTheFolders) {
  ASSERT_FALSE(std::filesystem::exists(root()));
  ASSERT_TRUE(save_project_config(root(), default_project_config()));
  const auto bytes = file_bytes(file());
  EXPECT_EQ(bytes.size(), 78u);
  EXPECT_EQ(bytes, kDefaultFile);
  // The second save meets an existing file and must leave the same 78 bytes, neither appended to
  // nor changed.
  ASSERT_TRUE(save_project_config(root(), default_project_config()));
  EXPECT_EQ(file_bytes(file()), bytes);
  std::vector<std::string> names;
  // Listing the folder proves that two saves leave no temporary or backup file beside config.json.
  for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"config.json"});
}

TEST_F(ProjectConfigTest, ExtraKeysAreGoneAfterASaveAndTheFileKeepsItsMode) {
  // The load accepts the unknown theme key, but the record has no place for it, so the save that
  // follows cannot write it back.
  write(R"({"engine":"lualatex","main_file":"a.tex","auto_compile":true,"theme":"x"})");
  ::chmod(file().c_str(), 0640);
  auto loaded = load_project_config(root());
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_TRUE(save_project_config(root(), *loaded));
  EXPECT_EQ(file_bytes(file()),
            "{\n  \"engine\": \"lualatex\",\n  \"main_file\": \"a.tex\",\n  \"auto_compile\": true\n}");
  // The mask 07777 drops the file type bits from st_mode and keeps the permissions. A new file
  // under the common umask 022 would get 0644, so 0640 shows that the mode was carried over.
  struct stat status {};
  ASSERT_EQ(::stat(file().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// The file lies in the user's project: one the user made read-only fails to
// save as any read-only file would, and keeps its content.
TEST_F(ProjectConfigTest, AReadOnlyFileIsNotReplaced) {
  write(kDefaultFile);
  // The folders are opened to everyone so that the child can reach the file and create entries
  // beside it. That leaves the file's own mode 0444 as the reason for the refusal: replacing it by
  // a rename would need write access to the folder alone, and would succeed.
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0777), 0);
  for (const auto* folder : {"paper", "paper/.lumeno"}) {
    ASSERT_EQ(::chmod((folder_.path() / folder).c_str(), 0777), 0);
  }
  ASSERT_EQ(::chmod(file().c_str(), 0444), 0);
  ProjectConfig changed = default_project_config();
  changed.engine = "xelatex";
  bool skipped = false;
  // Root passes over permission bits, so the save has to run in a child process under another user
  // for mode 0444 to count.
  const auto message = files_test::run_in_child(
      [&] { return files_test::message_of(save_project_config(root(), changed)); },
      /*as_nobody=*/true, &skipped);
  // This has to come before the message is looked at, since a skipped child has proved nothing
  // about the save.
  if (skipped) GTEST_SKIP() << "cannot drop root here";
  ASSERT_TRUE(message);
  EXPECT_EQ(*message, "Failed to write project config: Permission denied (os error 13)");
  EXPECT_EQ(file_bytes(file()), kDefaultFile);
}

TEST_F(ProjectConfigTest, AFileInPlaceOfTheSettingsFolderFailsToCreateIt) {
  std::filesystem::create_directories(root());
  // The temporary stream is closed at the end of this statement, so a regular file named .lumeno
  // stands where save needs a folder, which gives error 17.
  std::ofstream(folder_.path() / "paper" / ".lumeno") << "x";
  auto saved = save_project_config(root(), default_project_config());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to create .lumeno dir: File exists (os error 17)");
}

TEST(ProjectConfigCommands, LoadAnswersCompactAndABadConfigArgumentWritesNothing) {
  testing::SettingsSandbox sandbox;
  const auto project = (sandbox.root() / "p").string();
  auto answer = sandbox.call("load_project_config", Json{{"projectRoot", project}});
  ASSERT_TRUE(answer.resolved) << answer.text;
  // The answer is compact JSON, unlike the indented file, and comes from the defaults because the
  // project folder does not exist yet.
  EXPECT_EQ(answer.text, R"({"engine":"pdflatex","main_file":"main.tex","auto_compile":false})");

  // The integer 0 is not taken for false. The message names the argument and has no line or
  // column, and the absent project folder afterwards shows that the refusal came before any folder
  // was made.
  answer = sandbox.call("save_project_config",
                        Json{{"projectRoot", project},
                             {"config", {{"engine", "a"}, {"main_file", "b"}, {"auto_compile", 0}}}});
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text,
            "Invalid argument `config` for command save_project_config: invalid type: integer `0`, "
            "expected a boolean");
  EXPECT_FALSE(std::filesystem::exists(project));

  answer = sandbox.call("save_project_config",
                        Json{{"projectRoot", project},
                             {"config", {{"engine", "xelatex"}, {"main_file", "b.tex"}, {"auto_compile", true}}}});
  ASSERT_TRUE(answer.resolved) << answer.text;
  // A save has nothing to return, which the dispatcher answers as the JSON text null.
  EXPECT_EQ(answer.text, "null");
  answer = sandbox.call("load_project_config", Json{{"projectRoot", project}});
  EXPECT_EQ(answer.text, R"({"engine":"xelatex","main_file":"b.tex","auto_compile":true})");
}

}  // namespace
}  // namespace lumeno::config
