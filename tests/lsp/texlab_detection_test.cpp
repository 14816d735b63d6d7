// Where texlab is looked for, with stub files in a scratch folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/lsp/texlab_detection.h"
#include "lsp/lsp_test_support.h"
#include "support/recording_sinks.h"

namespace lumeno::lsp {
namespace {

// Each case rebuilds the scratch folders, creates its stubs, runs the detection in an app whose
// environment holds only what is set here, and compares the path found.
TEST(LspDetection, FirstExistingCandidateWins) {
  lsp_test::TempDir dir;
  const auto root = dir.path();
  const auto config_bin = root / "config" / "app.lumeno.desktop" / "bin";
  // A stub is plain text without execute permission, so a match rests on the path existing, not on
  // it being a program.
  const auto stub = [](const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "stub";
    return path.string();
  };
  const auto folder = [](const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    return path.string();
  };
  // The doubled colon puts an empty entry between the two folders, giving "a", "" and "b".
  const std::string path_list = (root / "a").string() + "::" + (root / "b").string();

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<std::string> found;
    // When false, both XDG_CONFIG_HOME and HOME stay unset, so PATH alone can lead to a result.
    bool with_config = true;
  };
  const std::vector<Case> cases = {
      {"nothing anywhere", [] {}, std::nullopt},
      {"configuration folder before PATH",
       [&] {
         stub(config_bin / "texlab");
         stub(root / "a" / "texlab");
       },
       (config_bin / "texlab").string()},
      {"PATH entries in order, the empty one skipped",
       [&] {
         stub(root / "b" / "texlab");
         stub(root / "home" / ".local" / "bin" / "texlab");
       },
       (root / "b" / "texlab").string()},
      {"~/.local/bin before ~/.cargo/bin",
       [&] {
         stub(root / "home" / ".local" / "bin" / "texlab");
         stub(root / "home" / ".cargo" / "bin" / "texlab");
       },
       (root / "home" / ".local" / "bin" / "texlab").string()},
      {"~/.cargo/bin last", [&] { stub(root / "home" / ".cargo" / "bin" / "texlab"); },
       (root / "home" / ".cargo" / "bin" / "texlab").string()},
      {"a folder of that name counts", [&] { folder(root / "a" / "texlab"); },
       (root / "a" / "texlab").string()},
      {"a broken link does not",
       [&] {
         // create_symlink does not make missing parents, so the folder has to exist first.
         std::filesystem::create_directories(root / "a");
         // Nothing creates "missing", so the link has no target. The search must go on to "b".
         std::filesystem::create_symlink(root / "missing", root / "a" / "texlab");
         stub(root / "b" / "texlab");
       },
       (root / "b" / "texlab").string()},
      {"other names do not", [&] { stub(root / "a" / "texlab.exe"); stub(root / "a" / "Texlab"); },
       std::nullopt},
      {"unresolvable configuration folder is skipped", [&] { stub(root / "a" / "texlab"); },
       (root / "a" / "texlab").string(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stubs of the previous case would otherwise win in this one. Removing a folder that does not
    // exist is no error, so the first round passes here too.
    for (const char* part : {"config", "a", "b", "home"}) std::filesystem::remove_all(root / part);
    c.arrange();
    platform::Environment environment;
    environment.set("PATH", path_list);
    if (c.with_config) {
      environment.set("XDG_CONFIG_HOME", (root / "config").string());
      environment.set("HOME", (root / "home").string());
    }
    testing::TestApp app(environment);
    const auto found = lsp_detect_texlab(app.handle);
    // The outer value tells whether the call worked, the inner one whether texlab was found.
    // Finding nothing is a success that holds nullopt.
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, c.found);
  }
}

// A relative PATH entry would name a program by whatever folder the program
// was started from; only absolute entries count.
TEST(LspDetection, RelativePathEntriesAreSkipped) {
  lsp_test::TempDir dir;
  const auto root = dir.path();
  // "bin/texlab" sits where the entries "bin" and "./bin" lead, and "texlab" where "." leads once
  // the test has moved into root.
  for (const char* relative : {"bin/texlab", "texlab"}) {
    std::filesystem::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << "stub";
  }
  std::filesystem::create_directories(root / "abs");
  std::ofstream(root / "abs" / "texlab") << "stub";
  const auto previous = std::filesystem::current_path();
  // The working directory belongs to the whole process. It is put back before the assertions,
  // because a failing ASSERT returns at once and would leave later tests in a folder about to be
  // removed.
  std::filesystem::current_path(root);
  platform::Environment environment;
  environment.set("PATH", "bin:.:./bin::" + (root / "abs").string());
  testing::TestApp app(environment);
  const auto found = lsp_detect_texlab(app.handle);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (root / "abs" / "texlab").string());
}

}  // namespace
}  // namespace lumeno::lsp
