// The client against real language servers of this machine: clangd for the
// whole conversation, efm-langserver running chktex for diagnostics of a
// LaTeX file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "commands/lsp/file_uri.h"
#include "commands/lsp/lsp_documents.h"
#include "commands/lsp/lsp_server.h"
#include "lsp/lsp_test_support.h"
#include "support/recording_sinks.h"

namespace lumeno::lsp {
namespace {

using lsp_test::eventually;
using namespace std::chrono_literals;

// Real servers index and parse: give them the time a user would.
constexpr std::chrono::milliseconds kServerPatience{60'000};

// Looks in two fixed folders and not along PATH; the first hit wins. No hit makes the calling test
// skip itself rather than fail.
std::optional<std::string> installed(const std::string& program) {
  for (const char* folder : {"/usr/bin", "/usr/local/bin"}) {
    const auto path = std::filesystem::path(folder) / program;
    if (std::filesystem::exists(path)) return path.string();
  }
  return std::nullopt;
}

// Each test starts its server through the public calls, and TearDown stops whatever is left. A
// test that has already stopped its server is stopped a second time, which must succeed as well.
class LspServerRealTest : public ::testing::Test {
 protected:
  // efm-langserver leaves shutdown unanswered; the stop must not wait long for it.
  void TearDown() override { EXPECT_TRUE(lsp_stop(state(), lsp_test::short_limits(5'000ms))); }
  LspState& state() { return app_.states.lsp; }

  std::string write(const std::string& name, const std::string& text) {
    const auto path = dir_.path() / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a server is told about its path.
    std::ofstream(path) << text;
    return path.string();
  }

  // The payload of the first "lsp:diagnostics" event for the document that
  // has at least one diagnostic.
  std::optional<Json> diagnostics_for(const std::string& uri) {
    // Stays empty when the wait runs out, which the callers report as missing diagnostics.
    std::optional<Json> found;
    eventually(
        [&] {
          // Each poll goes through all events recorded so far, so a match counts even if it
          // arrived before the wait began.
          for (const auto& event : app_.events.events()) {
            // The event name is compared before any member is looked up, so the payloads of other
            // events need not have these members. Empty lists are passed over because a server may
            // publish one for a document before it has found anything.
            const Json payload = Json::parse(event.payload_json);
            if (event.name == "lsp:diagnostics" && payload.value("uri", "") == uri &&
                !payload["diagnostics"].empty()) {
              found = payload;
              return true;
            }
          }
          return false;
        },
        kServerPatience);
    return found;
  }

  lsp_test::TempDir dir_;
  testing::TestApp app_{platform::Environment::current()};
  // Only the limit for requests is raised; the others keep their defaults.
  LspLimits limits_ = [] {
    LspLimits limits;
    limits.request = kServerPatience;
    return limits;
  }();
};

TEST_F(LspServerRealTest, ClangdAnswersTheEditorsQuestions) {
  const auto clangd = installed("clangd");
  if (!clangd) GTEST_SKIP() << "clangd is not installed";
  const std::string text =
      "int add(int a, int b) { return a + b; }\n"
      "int main() {\n"
      "  int total = add(1, 2);\n"
      "  undefined_call();\n"
      "  return tot;\n"
      "}\n"
      "int   spaced  =  1;\n";
  const std::string uri = path_to_file_uri(write("main.cpp", text));

  ASSERT_EQ(lsp_start_texlab(dir_.path().string(), *clangd, std::nullopt, app_.handle, state(),
                             limits_),
            (std::expected<void, std::string>()));
  ASSERT_TRUE(lsp_did_open(uri, "cpp", 1, text, state()));

  // Asked for before the questions below: a finding about the undefined call shows that clangd has
  // parsed the text.
  const auto diagnostics = diagnostics_for(uri);
  ASSERT_TRUE(diagnostics) << "no diagnostics arrived as lsp:diagnostics";
  EXPECT_NE(diagnostics->dump().find("undefined_call"), std::string::npos) << diagnostics->dump();

  const auto completion = lsp_completion(uri, 4, 12, state(), limits_);
  ASSERT_TRUE(completion) << completion.error();
  // The quotes are part of the search, so "total" must be a complete JSON string and not a piece
  // of a longer one.
  EXPECT_NE(completion->dump().find("\"total\""), std::string::npos) << completion->dump();

  const auto hover = lsp_hover(uri, 2, 15, state(), limits_);
  ASSERT_TRUE(hover) << hover.error();
  EXPECT_NE(hover->dump().find("add"), std::string::npos) << hover->dump();

  const auto definition = lsp_definition(uri, 2, 15, state(), limits_);
  ASSERT_TRUE(definition) << definition.error();
  ASSERT_FALSE(definition->empty()) << definition->dump();
  const Json location = definition->is_array() ? (*definition)[0] : *definition;
  EXPECT_EQ(location["uri"], uri);
  EXPECT_EQ(location["range"]["start"]["line"], 0);

  const auto formatting = lsp_formatting(uri, 2, true, state(), limits_);
  ASSERT_TRUE(formatting) << formatting.error();
  ASSERT_TRUE(formatting->is_array());
  // An empty list would be a valid answer meaning that nothing needs to change, so the text ends
  // with a line that has surplus spaces.
  EXPECT_FALSE(formatting->empty()) << "the badly spaced line needs edits";

  // Fetched before the stop, which empties the slot that holds the process.
  const auto process = lsp_test::server_process(state());
  ASSERT_TRUE(lsp_stop(state(), limits_));
  // A wait of zero asks whether the process has ended by the time the stop returns. A failed wait
  // is turned into "not ended" and fails the test too.
  EXPECT_TRUE(process->wait_for(std::chrono::milliseconds(0)).value_or(std::nullopt).has_value());
  EXPECT_FALSE(*state().initialized.lock());
}

TEST_F(LspServerRealTest, ChktexFindingsArriveAsDiagnostics) {
  const auto efm = installed("efm-langserver");
  if (!efm || !installed("chktex")) GTEST_SKIP() << "efm-langserver or chktex is not installed";
  // The text goes to chktex through its standard input. The exit code is ignored since chktex
  // reports findings through it, and with -v0 it prints file, line, column, number and message
  // separated by colons, which the format takes apart.
  const std::string config = write("efm.yaml",
                                   "version: 2\n"
                                   "languages:\n"
                                   "  latex:\n"
                                   "    - lint-command: 'chktex -v0 -q'\n"
                                   "      lint-stdin: true\n"
                                   "      lint-ignore-exit-code: true\n"
                                   "      lint-formats: ['%.%#:%l:%c:%n:%m']\n");
  const auto launcher = dir_.path() / "efm-server";
  // The start call is given a program without arguments, so a script supplies the configuration.
  // Because of exec the server takes the place of the shell and keeps its process id, so stopping
  // that process stops the server and not a shell around it.
  lsp_test::make_executable_script(launcher, "exec " + lsp_test::shell_quoted(*efm) + " -c " +
                                                 lsp_test::shell_quoted(config));
  // The space in front of the full stop is what makes chktex complain about punctuation.
  const std::string text = "Hello world . This is \"bad\" quoting.\n";
  const std::string uri = path_to_file_uri(write("main.tex", text));

  ASSERT_EQ(lsp_start_texlab(dir_.path().string(), launcher.string(), std::nullopt, app_.handle,
                             state(), limits_),
            (std::expected<void, std::string>()));
  ASSERT_TRUE(lsp_did_open(uri, "latex", 1, text, state()));
  ASSERT_TRUE(lsp_did_save(uri, state()));
  const auto diagnostics = diagnostics_for(uri);
  ASSERT_TRUE(diagnostics) << "no diagnostics arrived as lsp:diagnostics";
  EXPECT_NE(diagnostics->dump().find("punctuation"), std::string::npos) << diagnostics->dump();
}

}  // namespace
}  // namespace lumeno::lsp
