// A path the writing assistant names must not leave the project through a
// link that lies inside it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/files/project_path.h"
#include "files_test_support.h"

namespace lumeno {
namespace {

using files_test::message_of;
using files_test::ScratchFolder;

// A path to append to the project folder, and whether check_project_path should accept it.
struct PathCase {
  const char* path;  // below the project folder
  bool inside;
};

TEST(ProjectPath, LinksThatLeadOutOfTheProjectAreRefused) {
  const ScratchFolder folder;
  folder.write("outside/secret.tex", "secret");
  folder.write("project/main.tex", "main");
  folder.write("project/chapters/one.tex", "one");
  folder.link(folder / "outside/secret.tex", "project/secret.tex");
  folder.link(folder / "outside", "project/out");
  // A relative target counts from the link's own folder, so this leads to outside/new.tex. That
  // file does not exist, yet writing through the link would create it outside the project.
  folder.link("../outside/new.tex", "project/dangling.tex");
  folder.link(folder / "nowhere", "project/gone");
  folder.link("main.tex", "project/alias.tex");
  folder.link("chapters", "project/chapters-link");
  // Links to itself and so never resolves to a place; it has to be refused, not followed forever.
  folder.link("loop", "project/loop");
  const std::string project = folder / "project";

  // The empty path is the project folder itself. Files and folders that do not exist yet are
  // accepted as long as what leads to them stays inside, as in /new/deeper/new.tex.
  // /main.tex/below is refused because it treats a file as a folder.
  const std::vector<PathCase> cases = {
      {"", true},
      {"/main.tex", true},
      {"/new.tex", true},
      {"/new/deeper/new.tex", true},
      {"/alias.tex", true},
      {"/chapters-link/one.tex", true},
      {"/chapters-link/new.tex", true},
      {"/secret.tex", false},
      {"/out", false},
      {"/out/secret.tex", false},
      {"/out/new.tex", false},
      {"/dangling.tex", false},
      {"/gone/new.tex", false},
      {"/loop", false},
      {"/main.tex/below", false},
      {"/../outside/secret.tex", false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.path);
    const std::string path = project + each.path;
    const auto checked = check_project_path(project, path);
    if (each.inside) {
      EXPECT_TRUE(checked) << message_of(checked);
    } else {
      EXPECT_EQ(message_of(checked), "Not inside the project: " + path);
    }
  }
}

TEST(ProjectPath, AProjectOpenedThroughALinkHoldsItsFiles) {
  const ScratchFolder folder;
  folder.write("real/main.tex", "main");
  folder.link(folder / "real", "opened");
  EXPECT_TRUE(check_project_path(folder / "opened", folder / "opened/main.tex"));
  // The project is named through the link and the file by its real location, so both must be
  // resolved before they are compared.
  EXPECT_TRUE(check_project_path(folder / "opened", folder / "real/new.tex"));
  // A project folder that cannot be resolved gives a read error, distinct from the refusal of a
  // path.
  EXPECT_EQ(message_of(check_project_path(folder / "missing", folder / "missing/main.tex")),
            "Failed to read " + folder / "missing" + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace lumeno
