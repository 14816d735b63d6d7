#pragma once

// Scratch folders with stand-in programs, real documents compiled by
// Debian's pdflatex, and calls through the command bridge, for the
// detection, SyncTeX and PDF suites.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/command_dispatcher.h"
#include "platform/process_output.h"
#include "support/recording_sinks.h"
#include "support/temp_folder.h"

namespace lumeno::toolchain_test {

// A temporary folder whose paths are plain strings, as the commands receive
// them.
class Scratch {
 public:
  const std::string& path() const { return folder_.text(); }
  std::string operator/(std::string_view relative) const {
    return path() + "/" + std::string(relative);
  }

  std::string folder(std::string_view relative) const {
    const std::string made = *this / relative;
    std::filesystem::create_directories(made);
    return made;
  }

  // Writes a file, making the folders above it.
  std::string write(std::string_view relative, std::string_view bytes,
                    bool executable = false) const {
    const std::string file = *this / relative;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    {
      std::ofstream out(file, std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (executable) ::chmod(file.c_str(), 0755);
    return file;
  }

  // An executable shell script.
  std::string script(std::string_view relative, std::string_view body) const {
    return write(relative, "#!/bin/sh\n" + std::string(body) + "\n", true);
  }

 private:
  testing::TempFolder folder_{"toolchain"};
};

// Compiles `main.tex` in `folder` with Debian's pdflatex, SyncTeX data on,
// run from that folder as the compile pipeline runs it; fails the test when
// no PDF comes out. Returns the PDF's path.
inline std::string compile_with_synctex(const std::string& folder) {
  platform::ProcessSpec spec;
  spec.program = "/usr/bin/pdflatex";
  spec.arguments = {"-synctex=1", "-interaction=nonstopmode", "-output-directory=build",
                    "main.tex"};
  spec.working_directory = folder;
  std::filesystem::create_directories(folder + "/build");
  const auto output = platform::run_to_end(spec, std::chrono::seconds(60));
  EXPECT_TRUE(output && !output->timed_out) << (output ? output->stdout_bytes : output.error());
  const std::string pdf = folder + "/build/main.pdf";
  EXPECT_TRUE(std::filesystem::exists(pdf))
      << "pdflatex made no PDF: " << (output ? output->stdout_bytes + output->stderr_bytes : "");
  return pdf;
}

// A headless application whose commands are called by name, as the page
// calls them.
class CommandCaller {
 public:
  CommandCaller(std::vector<CommandRow> rows, platform::Environment environment)
      : app_(std::move(environment)),
        table_(std::move(rows)),
        dispatcher_(table_, app_.tasks, app_.handle) {}

  testing::CallAnswer call(const std::string& command, Json arguments = Json::object()) {
    return answer_of(start(command, std::move(arguments)));
  }

  // Starts a call without waiting for it; answer_of waits.
  std::string start(const std::string& command, Json arguments = Json::object()) {
    const std::string id = std::to_string(next_call_++);
    dispatcher_.invoke(CallRequest(command, std::move(arguments), book_.responder(id)));
    return id;
  }

  testing::CallAnswer answer_of(const std::string& call) {
    const auto answer = book_.wait_for(call, std::chrono::seconds(60));
    if (!answer) {
      ADD_FAILURE() << "call " << call << " was not answered";
      return {};
    }
    return *answer;
  }

 private:
  // The book outlives the pool, whose tasks answer into it.
  testing::AnswerBook book_;
  testing::TestApp app_;
  const CommandTable table_;
  CommandDispatcher dispatcher_;
  int next_call_ = 0;
};

}  // namespace lumeno::toolchain_test
