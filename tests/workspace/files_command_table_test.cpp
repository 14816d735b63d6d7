// The file commands as the page calls them: by name, with camelCase keys,
// answered with compact JSON or the error text.

#include <gtest/gtest.h>

#include <string>

#include "commands/files/files_commands.h"
#include "files_test_support.h"
#include "lib/command_dispatcher.h"
#include "support/recording_sinks.h"

namespace lumeno {
namespace {

using files_test::contents_of;
using files_test::ScratchFolder;
using testing::AnswerBook;
using testing::CallAnswer;
using testing::TestApp;

// Drives the real command table through a dispatcher, with a scratch folder as the home folder.
// Members are built in the order they are declared: home_ has to exist before app_ gets an
// environment with its path, and table_ and app_ before dispatcher_ takes them.
class FilesCommandTable : public ::testing::Test {
 protected:
  FilesCommandTable()
      : app_(environment_with_home()), dispatcher_(table_, app_.tasks, app_.handle) {}

  // Keeps create_project inside the scratch folder, since its Documents folder is found from HOME.
  platform::Environment environment_with_home() const {
    platform::Environment environment;
    environment.set("HOME", home_.path());
    return environment;
  }

  // Gives each request its own id ("0", "1" and so on) and waits for the answer under that id. A
  // call without an answer is recorded as a failure and gives a default answer, so the test can go
  // on.
  CallAnswer call(const std::string& command, Json arguments) {
    const std::string id = std::to_string(next_call_++);
    dispatcher_.invoke(CallRequest(command, std::move(arguments), book_.responder(id)));
    const auto answer = book_.wait_for(id);
    if (!answer) {
      ADD_FAILURE() << command << " was not answered";
      return {};
    }
    return *answer;
  }

  ScratchFolder home_;
  TestApp app_;
  const CommandTable table_{files_command_rows()};
  CommandDispatcher dispatcher_;
  AnswerBook book_;
  int next_call_ = 0;
};

// One sequence in which later steps use what earlier ones left: a.tex is written, b.tex is created
// and becomes c.tex, the listing shows both, and after the delete only a.tex remains. Steps cannot
// be reordered freely. Commands with nothing to return answer with JSON null.
TEST_F(FilesCommandTable, RunsEachCommandFromItsArguments) {
  const std::string folder = home_ / "work";
  const auto json_string = [](const std::string& text) { return Json(text).dump(); };

  auto answer = call("create_directory", {{"path", folder}});
  EXPECT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text, "null");

  answer = call("write_file", {{"path", folder + "/a.tex"}, {"content", "\xC3\xA9t\xC3\xA9\n"}});
  EXPECT_EQ(answer.text, "null");
  answer = call("read_file", {{"path", folder + "/a.tex"}});
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.text, json_string("\xC3\xA9t\xC3\xA9\n"));

  answer = call("create_file", {{"path", folder + "/b.tex"}});
  EXPECT_EQ(answer.text, "null");
  answer = call("rename_entry", {{"oldPath", folder + "/b.tex"}, {"newPath", folder + "/c.tex"}});
  EXPECT_EQ(answer.text, "null");

  answer = call("read_directory", {{"path", folder}});
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.text, R"([{"name":"a.tex","path":)" + json_string(folder + "/a.tex") +
                             R"(,"is_dir":false,"children":null},{"name":"c.tex","path":)" +
                             json_string(folder + "/c.tex") +
                             R"(,"is_dir":false,"children":null}])");

  answer = call("delete_entry", {{"path", folder + "/c.tex"}});
  EXPECT_EQ(answer.text, "null");
  answer = call("get_project_files", {{"projectRoot", folder}});
  EXPECT_EQ(answer.text, "[" + json_string(folder + "/a.tex") + "]");

  // The Documents folder comes from the application's environment.
  answer = call("create_project", {{"name", "thesis"}, {"template", "letter"}});
  EXPECT_TRUE(answer.resolved) << answer.text;
  EXPECT_EQ(answer.text, json_string(home_ / "Documents/Lumeno Projects/thesis"));
  EXPECT_FALSE(contents_of(home_ / "Documents/Lumeno Projects/thesis/main.tex").empty());
}

TEST_F(FilesCommandTable, RejectsWithTheCommandsErrorText) {
  const auto answer = call("read_directory", {{"path", home_ / "missing"}});
  EXPECT_FALSE(answer.resolved);
  // The error arrives as bare text, without the quotes that a JSON string result has.
  EXPECT_EQ(answer.text, "Not a directory: " + home_ / "missing");
}

}  // namespace
}  // namespace lumeno
