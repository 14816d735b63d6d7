#include "commands/compile/compile_project.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "commands/compile/bibliography_tool.h"
#include "commands/compile/build_subfolders.h"
#include "commands/compile/compile_event.h"
#include "commands/compile/engine_pass.h"
#include "commands/compile/missing_files.h"
#include "commands/compile/package_install.h"
#include "commands/compile/package_manager_preparation.h"
#include "commands/compile/package_resolution.h"
#include "commands/compile/stale_synctex.h"
#include "commands/texlive/texlive_repository.h"
#include "lib/pool_await.h"
#include "platform/path_join.h"
#include "platform/utf8.h"

namespace lumeno::compile {
namespace {

bool contains_any(const std::vector<std::string>& lines,
                  std::initializer_list<std::string_view> markers) {
  for (const std::string_view line : lines) {
    for (const auto marker : markers) {
      if (line.find(marker) != std::string_view::npos) return true;
    }
  }
  return false;
}

// After the first pass (or the pass after the bibliography tool): an
// undefined reference may only mean that the labels are not written yet.
bool asks_for_rerun(const std::vector<std::string>& lines) {
  return contains_any(lines, {"Rerun to get", "There were undefined references",
                              "Label(s) may have changed"});
}

// After a rerun pass only the engine's own request counts: a reference that
// stays undefined would otherwise rerun the engine to the limit every time.
bool asks_for_another_pass(const std::vector<std::string>& lines) {
  return contains_any(lines, {"Rerun to get", "Label(s) may have changed"});
}

class ProjectCompiler {
 public:
  explicit ProjectCompiler(CompileRun run)
      : run_(std::move(run)),
        packages_{.bin_folder = run_.bin_folder,
                  .repository = run_.repository.value_or(std::string(texlive::kDefaultTexLiveRepository)),
                  .environment = run_.environment,
                  .ending = run_.ending} {}

  void compile() {
    // Once per run: the project's folders do not change between its passes,
    // and in a large project the walk costs more than a short pass.
    make_build_subfolders(run_.project_root, run_.build_folder);
    for (int attempt = 1; attempt <= kAttemptLimit; ++attempt) {
      const auto outputs_before = build_outputs(run_.build_folder, run_.stem);
      auto pass = engine_pass();
      if (stopped()) return finish(false);
      if (!pass) return send(Error{std::move(pass.error())});
      if (pass->success) {
        // A build that cannot replace its SyncTeX file has failed, however
        // the engine ended: the lookups would not match the PDF.
        if (auto refused = drop_stale_synctex(run_.build_folder, run_.stem, outputs_before)) {
          send(StderrLine{std::move(*refused)});
          return finish(false);
        }
        return succeed(pass->lines);
      }
      if (!install_missing_packages(pass->lines, attempt)) return finish(false);
      send(PackageInstall{"retrying", std::nullopt, std::nullopt,
                          "Retrying compilation (attempt " + std::to_string(attempt + 1) + "/" +
                              std::to_string(kAttemptLimit) + ")"});
    }
  }

 private:
  std::expected<PassOutcome, std::string> engine_pass() {
    const EngineCall call{run_.engine_program, run_.main_file, run_.project_root,
                          run_.build_folder};
    return run_engine_pass(call, run_.environment, run_.control, run_.channel, *run_.tasks);
  }

  bool stopped() const { return run_.control.stopped(); }

  // The passes after the first never turn the success into a failure; only a
  // stop does. A page number that moves (a table of contents that grows to a
  // second page shifts every page after it) changes the labels again, so the
  // engine runs while it asks for it, up to the pass limit in all.
  void succeed(const std::vector<std::string>& first_lines) {
    int passes = 1;
    bool rerun = asks_for_rerun(first_lines);
    const auto aux_path = platform::path_in_folder_or_bare(run_.build_folder, run_.stem + ".aux");
    if (const auto tool = detect_bibliography_tool(aux_path)) {
      const BibliographyCall call{*tool, run_.bin_folder, run_.build_folder, run_.stem,
                                  run_.project_root};
      run_bibliography_tool(call, run_.environment, run_.control, *run_.channel, *run_.tasks);
      if (stopped()) return finish(false);
      auto pass = engine_pass();
      ++passes;
      if (stopped()) return finish(false);
      if (pass) rerun = asks_for_rerun(pass->lines);
    }
    while (rerun && passes < kPassLimit) {
      auto pass = engine_pass();
      ++passes;
      if (stopped()) return finish(false);
      rerun = pass && asks_for_another_pass(pass->lines);
    }
    finish(true);
  }

  // Looks up and installs the packages of the files this pass found missing
  // that no earlier attempt tried; a main file that is gone (renamed or
  // deleted since the folder was opened) is the project's, not a package's.
  // Returns whether a new attempt is due: some package was installed, this was
  // not the last attempt, and the run was not stopped.
  bool install_missing_packages(const std::vector<std::string>& lines, int attempt) {
    auto missing = find_missing_files(lines);
    std::erase_if(missing,
                  [this](const std::string& name) { return names_main_file(name, run_.main_file); });
    const auto untried = retain_untried_files(missing, tried_files_);
    if (untried.empty() || attempt == kAttemptLimit) return false;
    bool installed = false;
    for (const auto& file : untried) {
      // A stop ends the package work between files; the package manager is
      // never killed midway, which could leave a package half installed.
      if (stopped()) return false;
      tried_files_.insert(file);
      installed = install_package_for(file) || installed;
    }
    return installed && !stopped();
  }

  // Once per run, before the first search: which repository, whether user
  // mode, and the user tree that user mode needs.
  void prepare_package_manager_once() {
    if (package_manager_prepared_) return;
    package_manager_prepared_ = true;
    auto prepared = run_and_wait(*run_.tasks, [setup = packages_, configured = run_.repository] {
      return prepare_package_manager(setup, configured);
    });
    if (prepared) packages_ = std::move(*prepared);
  }

  bool install_package_for(const std::string& file) {
    send(PackageInstall{"resolving", file, std::nullopt, "Resolving package for " + file + "..."});
    prepare_package_manager_once();
    auto resolved = run_and_wait(*run_.tasks, [setup = packages_, file] {
      return resolve_package_task(setup, file);
    });
    if (!resolved || !*resolved) {
      send(PackageInstall{"failed", file, std::nullopt, "Could not find package for " + file});
      return false;
    }
    const std::string package = **resolved;
    send(PackageInstall{"installing", file, package, "Installing " + package + "..."});
    auto installed = run_and_wait(*run_.tasks, [setup = packages_, package, file,
                                                root = run_.project_root] {
      return install_package_task(setup, package, file, root);
    });
    std::optional<std::string> failure;
    if (!installed) {
      failure = "Task join error: " + installed.error();
    } else if (!*installed) {
      failure = installed->error();
    }
    if (failure) {
      send(PackageInstall{"failed", file, package,
                          "Failed to install " + package + ": " + *failure});
      return false;
    }
    send(PackageInstall{"installed", file, package, "Installed " + package});
    return true;
  }

  void finish(bool success) {
    std::optional<std::string> pdf_path;
    std::error_code error;
    if (std::filesystem::exists(run_.pdf_path, error)) {
      pdf_path = platform::to_valid_utf8(run_.pdf_path);
    }
    send(Finished{success, std::move(pdf_path)});
  }

  void send(const CompileEvent& event) { send_compile_event(*run_.channel, event); }

  CompileRun run_;
  PackageManagerSetup packages_;
  bool package_manager_prepared_ = false;
  std::set<std::string> tried_files_;
};

}  // namespace

void compile_project(CompileRun run) { ProjectCompiler(std::move(run)).compile(); }

}  // namespace lumeno::compile
