// The program's full command table: every row present once, and every row's
// inputs read before its body runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_command_rows.h"
#include "support/dispatcher_test.h"

namespace lumeno {
namespace {

using testing::DispatcherTest;

// Stopping when nothing runs counts as success, not as an error: the answer must resolve, with the
// JSON text "null".
TEST_F(DispatcherTest, StopCommandsAnswerNullWhenNothingRuns) {
  const CommandTable table(app_command_rows());
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);
  for (const std::string name : {"stop_compilation", "stop_install"}) {
    // The second round, on the same dispatcher, shows that a stop with nothing to do leaves
    // nothing behind that makes the next one fail.
    for (int round = 0; round < 2; ++round) {
      const auto answer = call(dispatcher, name, Json());
      // The answer is dereferenced below, so a missing one has to end the test here.
      ASSERT_TRUE(answer);
      EXPECT_TRUE(answer->resolved) << name << ": " << answer->text;
      EXPECT_EQ(answer->text, "null");
    }
  }
}

TEST_F(DispatcherTest, TheAppTableHoldsExactlyTheseCommands) {
  // Keep this list in sorted order, because the table's names are sorted before the comparison. A
  // new command goes in at its sorted place.
  const std::vector<std::string_view> expected = {
      "check_project_path", "compile_latex",      "create_directory",   "create_file",       "create_project",
      "delete_entry",       "detect_all_texlive", "detect_texlive",    "download_texlab",
      "find_bib_files",     "get_project_files",  "install_texlive",   "load_app_config",
      "load_project_config", "lsp_completion",    "lsp_definition",    "lsp_detect_texlab",
      "lsp_did_change",     "lsp_did_close",      "lsp_did_open",      "lsp_did_save",
      "lsp_formatting",     "lsp_hover",          "lsp_start",         "lsp_stop",
      "parse_bibtex",       "poll_auth_token",    "read_directory",    "read_file",
      "read_pdf_file",      "rename_entry",       "save_app_config",   "save_project_config",
      "sign_out",           "stop_compilation",   "stop_install",      "synctex_forward",
      "synctex_inverse",    "verify_session",     "watch_directory",   "write_file",
  };
  std::vector<std::string_view> names;
  for (const auto& row : app_command_rows()) names.push_back(row.name);
  std::sort(names.begin(), names.end());
  // Comparing whole vectors catches a missing row, an extra one and a duplicate alike, since a
  // name present twice stays twice after sorting.
  EXPECT_EQ(names, expected);
  // The comparison above looks at names only; this checks that a table can also be built from the
  // rows without an exception.
  EXPECT_NO_THROW(CommandTable{app_command_rows()});
}

// The system ends a path at its first NUL byte: every path argument of every
// command is refused before the body could act on a shorter path.
TEST_F(DispatcherTest, EveryPathArgumentHoldingNulIsRefusedBeforeTheBodyRuns) {
  const CommandTable table(app_command_rows());
  CommandDispatcher dispatcher(table, app_.tasks, app_.handle);
  // The NUL is appended as a single char, because a literal converted to std::string would end at
  // it. The system would read this path as "/tmp/lumeno-no-such-project" and never see "/tail".
  const std::string cut = std::string("/tmp/lumeno-no-such-project") + '\0' + "/tail";
  // `key` names the argument that holds the NUL and must therefore appear in the refusal.
  struct Case {
    std::string command;
    Json arguments;
    std::string key;
  };
  // Each row puts the NUL in one argument only. Other paths in the row are ordinary, so the
  // refusal must come from `key`: rename_entry gets a plain "oldPath" and the cut path as
  // "newPath".
  const std::vector<Case> cases = {
      {"read_file", {{"path", cut}}, "path"},
      {"write_file", {{"path", cut}, {"content", "x"}}, "path"},
      {"create_file", {{"path", cut}}, "path"},
      {"create_directory", {{"path", cut}}, "path"},
      {"rename_entry", {{"oldPath", "/tmp/a"}, {"newPath", cut}}, "newPath"},
      {"delete_entry", {{"path", cut}}, "path"},
      {"read_directory", {{"path", cut}}, "path"},
      {"get_project_files", {{"projectRoot", cut}}, "projectRoot"},
      {"check_project_path", {{"projectRoot", "/tmp/p"}, {"path", cut}}, "path"},
      {"load_project_config", {{"projectRoot", cut}}, "projectRoot"},
      {"save_project_config", {{"projectRoot", cut}, {"config", Json::object()}}, "projectRoot"},
      {"watch_directory", {{"path", cut}}, "path"},
      {"parse_bibtex", {{"path", cut}}, "path"},
      {"find_bib_files", {{"projectRoot", cut}}, "projectRoot"},
      {"compile_latex", {{"projectRoot", "/tmp/p"}, {"mainFile", cut}}, "mainFile"},
      {"synctex_forward", {{"texFile", cut}}, "texFile"},
      {"synctex_inverse",
       {{"page", 1}, {"x", 0.0}, {"y", 0.0}, {"pdfPath", "/tmp/a.pdf"}, {"texlivePath", cut}},
       "texlivePath"},
      {"read_pdf_file", {{"path", cut}}, "path"},
      {"lsp_start", {{"projectRoot", "/tmp/p"}, {"texlabPath", cut}}, "texlabPath"},
  };
  for (const auto& each : cases) {
    // All cases share the assertions below, so the trace tells which command failed.
    SCOPED_TRACE(each.command);
    const auto answer = call(dispatcher, each.command, each.arguments);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->resolved);
    // The full text is compared, because a body failing on the shortened path would also give an
    // unresolved answer. For read_file it is "Invalid argument `path` for command read_file: a
    // path may not contain a NUL byte".
    EXPECT_EQ(answer->text, "Invalid argument `" + each.key + "` for command " + each.command +
                                ": a path may not contain a NUL byte");
  }
}

}  // namespace
}  // namespace lumeno
