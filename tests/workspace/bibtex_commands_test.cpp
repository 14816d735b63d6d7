// The two BibTeX commands as the front end calls them: argument keys and the
// JSON of their answers.

#include <gtest/gtest.h>

#include <string>

#include "bibtex_test_support.h"
#include "commands/bibtex/bibtex_commands.h"
#include "lib/command_dispatcher.h"
#include "support/recording_sinks.h"

namespace lumeno {
namespace {

using bibtex_test::ScratchFolder;

// Sends the BibTeX commands by name through a CommandDispatcher and checks the answers that come
// back. A test hands call() a command with its JSON arguments; the request carries a responder
// from book_, and call() then waits on book_ for the answer under the same id. Members are built
// from top to bottom, so app_ and table_ must stay above dispatcher_, which is constructed from
// them.
class BibtexCommands : public ::testing::Test {
 protected:
  testing::CallAnswer call(const std::string& command, Json arguments) {
    // A fresh id for each call keeps wait_for from picking up the answer to an earlier call.
    const std::string id = std::to_string(next_call_++);
    dispatcher_.invoke(CallRequest(command, std::move(arguments), book_.responder(id)));
    const auto answer = book_.wait_for(id);
    EXPECT_TRUE(answer) << command << " did not answer";
    return answer.value_or(testing::CallAnswer{});
  }

  testing::TestApp app_;
  testing::AnswerBook book_;
  CommandTable table_{bibtex_command_rows()};
  CommandDispatcher dispatcher_{table_, app_.tasks, app_.handle};
  int next_call_ = 0;
};

TEST_F(BibtexCommands, AnswerWithEntriesAndPathsAsJson) {
  const ScratchFolder project;
  const std::string file = project.write(
      "refs.bib", "@Article{ref1, Title = {A Study}, AUTHOR = {Author Name}}\n@string{x = {y}}");

  const auto entries = call("parse_bibtex", Json{{"path", file}});
  EXPECT_TRUE(entries.resolved);
  // The type comes back in lower case, the absent year as an empty string rather than a missing
  // key, and the @string yields no entry.
  EXPECT_EQ(entries.text,
            R"([{"key":"ref1","entry_type":"article","title":"A Study","author":"Author Name",)"
            R"("year":""}])");

  const auto files = call("find_bib_files", Json{{"projectRoot", project.path().string()}});
  EXPECT_TRUE(files.resolved);
  EXPECT_EQ(files.text, Json::array({file}).dump());
}

TEST_F(BibtexCommands, RejectWithTheCommandsOwnMessages) {
  const ScratchFolder project;
  const std::string broken = project.write("broken.bib", "@misc{k, title = {open");
  const auto parsed = call("parse_bibtex", Json{{"path", broken}});
  EXPECT_FALSE(parsed.resolved);
  EXPECT_EQ(parsed.text,
            "Failed to parse BibTeX: line 1, column 23: unexpected end of file: the braced value "
            "that begins at line 1, column 18 is not closed");

  // This root lies below a regular file, so it cannot exist; the command still resolves, with an
  // empty list.
  const auto missing = call("find_bib_files", Json{{"projectRoot", broken + "/nothing"}});
  EXPECT_TRUE(missing.resolved);
  EXPECT_EQ(missing.text, "[]");
}

}  // namespace
}  // namespace lumeno
