/*
 * Starts one LaTeX build. The checks and set-up happen during the call and their failures are
 * returned; the build itself runs as a task and reports through the channel. Calls share the
 * engine slot and the generation counter in CompileState, and each call that gets past the engine
 * check advances the counter, ending the build before it.
 */
#include "commands/compile/compile_latex.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "commands/compile/compile_project.h"
#include "commands/compile/engine_names.h"
#include "commands/texlive/texlive_detection.h"
#include "commands/texlive/texlive_repository.h"
#include "platform/os_error.h"
#include "platform/path_join.h"
#include "platform/utf8.h"

namespace lumeno {
namespace {

std::string main_file_stem(const std::string& main_file) {
  // Drops folders and the last extension only: "chapters/main.tex" gives "main", and
  // "thesis.v2.tex" gives "thesis.v2".
  return std::filesystem::path(main_file).stem().string();
}

}  // namespace

std::expected<void, std::string> compile_latex(const std::string& project_root,
                                               const std::string& main_file,
                                               const std::string& engine,
                                               const std::optional<std::string>& texlive_path,
                                               CompileState& state,
                                               std::shared_ptr<Channel> channel, AppHandle& app) {
  // Checked before the generation advances, so an unknown engine name leaves a running build
  // alone. The failures further down come after the earlier build has been stopped.
  if (!compile::is_supported_engine(engine)) {
    return std::unexpected("Unsupported engine: " + platform::to_valid_utf8(engine));
  }
  // The earlier build's process is killed and has ended before this one can
  // start anything; a failure to kill it is no reason not to build.
  const auto generation = state.generation->advance(*state.engine_process).generation;

  const std::string build_folder =
      platform::path_in_folder_or_bare(platform::path_in_folder_or_bare(project_root, ".lumeno"), "build");
  std::error_code error;
  std::filesystem::create_directories(build_folder, error);
  // A folder that already exists sets no error, so repeated builds reuse it.
  if (error) {
    return std::unexpected("Failed to create build directory: " +
                           platform::os_error_text(error.value()));
  }

  std::string bin_folder;
  // A path given by the caller is taken as it is; detection runs only without one.
  if (texlive_path) {
    bin_folder = *texlive_path;
  } else {
    auto found = find_texlive(app.environment(), *state.texlive_versions);
    if (!found.path) {
      return std::unexpected(
          "No TeX Live installation found. Install TeX Live from the status bar.");
    }
    bin_folder = std::move(*found.path);
  }

  compile::CompileRun run;
  run.engine_program = platform::path_in_folder_or_bare(bin_folder, engine);
  run.project_root = project_root;
  run.build_folder = build_folder;
  run.main_file = main_file;
  run.stem = main_file_stem(main_file);
  // Moved only here because engine_program above is still built from bin_folder.
  run.bin_folder = std::move(bin_folder);
  run.pdf_path = platform::path_in_folder_or_bare(build_folder, run.stem + ".pdf");
  run.repository = texlive::configured_texlive_repository(app.environment());
  run.environment = app.environment();
  // Carries this call's own generation number beside the shared counter, so the two can be
  // compared to tell whether a later call has taken over.
  run.control = compile::RunControl{state.engine_process, state.generation, generation};
  run.channel = std::move(channel);
  run.tasks = &app.tasks();
  run.ending = app.ending();
  // The task owns the whole run, since this function returns without waiting for it; mutable lets
  // the lambda move the run onward. An empty success therefore means that the build was handed
  // over, not that it succeeded.
  app.tasks().spawn([run = std::move(run)]() mutable { compile::compile_project(std::move(run)); });
  return {};
}

}  // namespace lumeno
