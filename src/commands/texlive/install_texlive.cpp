#include "commands/texlive/install_texlive.h"

#include <chrono>
#include <utility>

#include "commands/texlive/install_folders.h"
#include "commands/texlive/installer_run.h"
#include "commands/texlive/signing_key.h"
#include "commands/texlive/texlive_repository.h"
#include "platform/user_dirs.h"

namespace lumeno {

std::expected<void, std::string> install_texlive(std::shared_ptr<Channel> channel,
                                                 InstallState& state, AppHandle& app) {
  // Before anything that can reject the call: a new request always ends the
  // old installer, and from now on the older run can start none. A failed
  // kill is no reason not to install.
  const auto generation = state.generation.advance(state.installer_process).generation;

  const auto home = platform::home_dir(app.environment());
  if (!home) return std::unexpected("Could not determine home directory");

  auto work_folder = texlive::create_work_folder(app.environment(), std::chrono::system_clock::now());
  if (!work_folder) return std::unexpected(std::move(work_folder.error()));

  texlive::InstallRun run;
  run.work_folder = std::move(*work_folder);
  run.home = home->string();
  run.installation_folder = texlive::installation_folder(run.home);
  run.repository = texlive::texlive_repository(app.environment());
  run.signing_key = texlive::configured_signing_key(app.environment());
  run.environment = app.environment();
  run.generation = generation;
  run.state = &state;
  run.channel = std::move(channel);
  run.tasks = &app.tasks();
  run.ending = app.ending();
  app.tasks().spawn([run = std::move(run)]() mutable {
    texlive::run_texlive_installer(std::move(run));
  });
  return {};
}

}  // namespace lumeno
