// The compile pipeline's cost over the tools it runs, measured side by side in
// one run from a clean build folder each time:
//   - a one-pass document: compile_latex against a bare pdflatex;
//   - a BibTeX document: compile_latex against the hand sequence pdflatex,
//     bibtex, pdflatex, pdflatex, and against latexmk when it is installed;
//   - the same with Biber;
//   - the one-pass document in a project of 85,000 other files (840 folders,
//     84 of them holding a .tex file), and the build sub-folders' mirroring of
//     that project alone.
// Reports the median of the runs and the ratio to the tools alone. The engine
// runs with the arguments compile_latex gives it, and the tools in the build
// folder with the project on BIBINPUTS, so both sides do the same work.
//
//   compile_overhead_bench [runs]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app_states.h"
#include "commands/compile/build_subfolders.h"
#include "commands/compile/compile_latex.h"
#include "lib/app_handle.h"
#include "lib/events.h"
#include "lib/task_pool.h"
#include "platform/process_output.h"
#include "run_timing.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kOnePass =
    "\\documentclass{article}\n\\begin{document}\nHello.\n\\end{document}\n";
constexpr const char* kBibtexDocument =
    "\\documentclass{article}\n\\begin{document}\nSee~\\cite{knuth}.\n"
    "\\bibliographystyle{plain}\n\\bibliography{refs}\n\\end{document}\n";
constexpr const char* kBiberDocument =
    "\\documentclass{article}\n\\usepackage[backend=biber]{biblatex}\n"
    "\\addbibresource{refs.bib}\n\\begin{document}\nSee~\\cite{knuth}.\n\\printbibliography\n"
    "\\end{document}\n";
constexpr const char* kReferences =
    "@book{knuth, author = {Donald Knuth}, title = {The TeXbook}, year = {1984},"
    " publisher = {Addison-Wesley}}\n";

// A channel that lets the caller wait for a run's final message.
class FinalMessageChannel : public lumeno::Channel {
 public:
  std::uint32_t id() const override { return 1; }
  std::expected<void, std::string> send(std::string json_text) override {
    if (json_text.starts_with("{\"type\":\"Finished\"") ||
        json_text.starts_with("{\"type\":\"Error\"")) {
      std::lock_guard lock(mutex_);
      final_ = std::move(json_text);
      ended_.notify_all();
    }
    return {};
  }
  std::string wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return final_.has_value(); });
    return *final_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  std::optional<std::string> final_;
};

class NoEvents : public lumeno::EventSink {
 public:
  std::expected<void, std::string> deliver(std::string_view, std::string) override { return {}; }
};

class NoChannels : public lumeno::ChannelOpener {
 public:
  std::shared_ptr<lumeno::Channel> open_channel(std::uint32_t) override { return nullptr; }
};

struct Project {
  std::string root;
  std::string build;
};

Project make_project(const std::string& name, const char* document) {
  const std::string root = (std::filesystem::temp_directory_path() /
                            ("lumeno-compile-bench-" + std::to_string(::getpid()) + "-" + name))
                               .string();
  std::filesystem::create_directories(root);
  std::ofstream(root + "/main.tex") << document;
  std::ofstream(root + "/refs.bib") << kReferences;
  return {root, root + "/.lumeno/build"};
}

void clean(const Project& project) {
  std::filesystem::remove_all(project.build);
  std::filesystem::create_directories(project.build);
}

bool run_tool(const std::string& program, std::vector<std::string> arguments,
              const std::string& folder, const Project& project) {
  lumeno::platform::ProcessSpec spec;
  spec.program = program;
  spec.arguments = std::move(arguments);
  spec.working_directory = folder;
  spec.environment.set("max_print_line", "10000");
  spec.environment.set("BIBINPUTS", project.root + ":");
  spec.environment.set("BSTINPUTS", project.root + ":");
  const auto output = lumeno::platform::run_to_end(spec);
  return output && !output->timed_out;
}

bool engine_pass(const Project& project) {
  return run_tool("/usr/bin/pdflatex",
                  {"-interaction=nonstopmode", "-file-line-error", "-synctex=1",
                   "-output-directory=" + project.build, "main.tex"},
                  project.root, project);
}

struct App {
  lumeno::AppStates states;
  lumeno::TaskPool tasks;
  NoEvents events;
  NoChannels channels;
  lumeno::AppHandle handle{states, tasks, events, channels,
                           lumeno::platform::Environment::current()};
};

bool compile_with_pipeline(App& app, const Project& project) {
  auto channel = std::make_shared<FinalMessageChannel>();
  const auto started = lumeno::compile_latex(project.root, "main.tex", "pdflatex", "/usr/bin",
                                             app.states.compile, channel, app.handle);
  if (!started) {
    std::fprintf(stderr, "compile_latex: %s\n", started.error().c_str());
    return false;
  }
  return channel->wait().find("\"success\":true") != std::string::npos;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const auto middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Contender {
  const char* name;
  std::function<bool()> run;
  std::vector<double> seconds;
};

// Runs the contenders in turn, `runs` times, each from a clean build folder,
// after one warm-up round; prints medians and ratios to the second contender.
void compare(const char* title, const Project& project, std::vector<Contender> contenders,
             int runs) {
  for (int round = -1; round < runs; ++round) {
    for (auto& contender : contenders) {
      clean(project);
      const auto start = Clock::now();
      const bool ok = contender.run();
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (!ok) std::fprintf(stderr, "%s: %s did not succeed\n", title, contender.name);
      if (round >= 0) contender.seconds.push_back(seconds);
    }
  }
  const double reference = median(contenders[1].seconds);
  std::printf("%s\n", title);
  for (const auto& contender : contenders) {
    const double value = median(contender.seconds);
    std::printf("  %-36s median %7.3f s   %.3fx\n", contender.name, value, value / reference);
  }
}

// 30 x 28 folders of 101 files each; every tenth folder holds one .tex file.
void fill_large_project(const Project& project) {
  for (int part = 0; part < 30; ++part) {
    for (int section = 0; section < 28; ++section) {
      const auto folder = project.root + "/part" + std::to_string(part) + "/sec" +
                          std::to_string(section);
      std::filesystem::create_directories(folder);
      for (int file = 0; file < 101; ++file) {
        const bool source = file == 0 && section % 10 == 0;
        std::ofstream(folder + "/f" + std::to_string(file) + (source ? ".tex" : ".png"));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const bool have_latexmk = std::filesystem::exists("/usr/bin/latexmk");
  App app;

  const auto one_pass = make_project("one-pass", kOnePass);
  compare("One-pass document", one_pass,
          {{"compile_latex", [&] { return compile_with_pipeline(app, one_pass); }, {}},
           {"pdflatex", [&] { return engine_pass(one_pass); }, {}}},
          runs);

  const struct {
    const char* title;
    const char* name;
    const char* document;
    const char* tool;
    const char* tool_argument;
  } bibliographies[] = {
      {"BibTeX document", "bibtex", kBibtexDocument, "/usr/bin/bibtex", "main"},
      {"Biber document", "biber", kBiberDocument, "/usr/bin/biber", "main"},
  };
  std::vector<Project> projects;
  for (const auto& item : bibliographies) {
    const auto project = make_project(item.name, item.document);
    projects.push_back(project);
    const std::string sequence = std::string("pdflatex, ") + item.name + ", pdflatex, pdflatex";
    std::vector<Contender> contenders = {
        {"compile_latex", [&] { return compile_with_pipeline(app, project); }, {}},
        {sequence.c_str(),
         [&] {
           return engine_pass(project) &&
                  run_tool(item.tool, {item.tool_argument}, project.build, project) &&
                  engine_pass(project) && engine_pass(project);
         },
         {}},
    };
    if (have_latexmk) {
      contenders.push_back({"latexmk -pdf",
                            [&] {
                              return run_tool("/usr/bin/latexmk",
                                              {"-pdf", "-interaction=nonstopmode", "-synctex=1",
                                               "-output-directory=" + project.build, "main.tex"},
                                              project.root, project);
                            },
                            {}});
    }
    compare(item.title, project, std::move(contenders), runs);
  }

  const auto large = make_project("large", kOnePass);
  fill_large_project(large);
  compare("One-pass document in a project of 85,000 files", large,
          {{"compile_latex", [&] { return compile_with_pipeline(app, large); }, {}},
           {"pdflatex", [&] { return engine_pass(large); }, {}}},
          runs);
  // The walk is the cost; the folders it finds are made by the first run.
  lumeno::bench::report("  build sub-folders mirrored", lumeno::bench::measure(runs, [&] {
                          lumeno::compile::make_build_subfolders(large.root, large.build);
                        }));
  projects.push_back(large);

  std::filesystem::remove_all(one_pass.root);
  for (const auto& project : projects) std::filesystem::remove_all(project.root);
  return 0;
}
