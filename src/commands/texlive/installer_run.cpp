#include "commands/texlive/installer_run.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <system_error>
#include <vector>

#include "commands/texlive/install_event.h"
#include "commands/texlive/install_folders.h"
#include "commands/texlive/installer_download.h"
#include "commands/texlive/texlive_probe.h"
#include "platform/child_environment.h"
#include "platform/file_status.h"
#include "platform/line_reader.h"
#include "platform/os_error.h"
#include "platform/process_output.h"
#include "platform/utf8.h"

namespace lumeno::texlive {
namespace {

// Unpacking a few megabytes takes seconds; a tar that hangs must not hold the
// run for ever.
constexpr std::chrono::minutes kExtractLimit{10};

class WorkFolderRemoval {
 public:
  explicit WorkFolderRemoval(std::string folder) : folder_(std::move(folder)) {}
  WorkFolderRemoval(const WorkFolderRemoval&) = delete;
  WorkFolderRemoval& operator=(const WorkFolderRemoval&) = delete;
  ~WorkFolderRemoval() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
};

InstallEvent superseded() { return InstallFinished{false, std::nullopt}; }

std::expected<void, std::string> extract(const std::string& work_folder,
                                         const platform::Environment& environment,
                                         std::stop_token ending) {
  platform::ProcessSpec spec;
  spec.program = "tar";
  spec.arguments = {"-xf", work_folder + "/" + std::string(kInstallerArchive)};
  spec.working_directory = work_folder;
  spec.environment = platform::environment_for_child(environment);
  spec.stop = std::move(ending);
  auto output = platform::run_to_end(spec, kExtractLimit);
  if (!output) return std::unexpected("Failed to run tar: " + output.error());
  if (output->timed_out) {
    return std::unexpected("Extraction failed: tar did not finish within 10 minutes");
  }
  if (!output->status.success()) {
    return std::unexpected("Extraction failed: " + platform::to_valid_utf8(output->stderr_bytes));
  }
  return {};
}

std::expected<void, std::string> write_profile(const std::string& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  if (out) out.close();
  if (!out) return std::unexpected("Failed to write install profile: " + platform::last_os_error_text());
  return {};
}

// "perl" through the PATH of the environment the application carries (the
// installer archive for Unix brings no Perl of its own).
std::optional<std::string> find_perl(const platform::Environment& environment) {
  const std::string path = environment.get("PATH").value_or("");
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/' && platform::is_program_file(folder + "/perl")) {
      return folder + "/perl";
    }
    start = end + 1;
  }
  return std::nullopt;
}

platform::ProcessSpec installer_spec(const std::string& perl, const std::string& unpacked,
                                     const std::string& profile, const InstallRun& run) {
  platform::ProcessSpec spec;
  spec.program = perl;
  spec.arguments = {unpacked + "/install-tl", "--profile=" + profile,
                    "--repository=" + run.repository};
  spec.working_directory = unpacked;
  spec.environment = platform::environment_for_child(run.environment);
  // A Perl library path meant for another Perl breaks the installer's own
  // modules; the environment check would stop on the user's TeX variables.
  spec.environment.remove("PERL5LIB").remove("PERLLIB").set("TEXLIVE_INSTALL_ENV_NOCHECK", "1");
  spec.stdin_mode = platform::StdinMode::Inherit;
  return spec;
}

// How long the run waits, once the installer has ended, for its output to be
// read to the end. A process the installer left behind can hold the pipes
// open; its later lines still come, after the final message.
constexpr auto kOutputDrainLimit = std::chrono::seconds(5);

// Each line as Progress, the moment it is read. The returned future is ready
// once the stream has been read to its end.
std::future<void> start_reader(TaskPool& tasks, platform::UniqueFd stream,
                               std::shared_ptr<Channel> channel) {
  auto read_to_end = std::make_shared<std::promise<void>>();
  auto ended = read_to_end->get_future();
  tasks.spawn([stream = std::move(stream), channel = std::move(channel), read_to_end] {
    platform::read_lines(stream, [&](std::string line) {
      send_install_event(*channel, InstallProgress{std::move(line)});
    });
    read_to_end->set_value();
  });
  return ended;
}

// Steps up to the installer's end; the final message is the result.
InstallEvent install(const InstallRun& run) {
  auto& channel = *run.channel;
  auto& generation = run.state->generation;
  send_install_event(channel, InstallProgress{"Downloading TeX Live installer..."});
  const auto stopped = [&] {
    return run.ending.stop_requested() || !generation.is_current(run.generation);
  };
  if (auto downloaded = download_verified_installer(run.repository, run.work_folder,
                                                    run.signing_key, run.environment, stopped);
      !downloaded) {
    if (stopped()) return superseded();
    return InstallError{downloaded.error()};
  }
  if (!generation.is_current(run.generation)) return superseded();
  send_install_event(channel, InstallProgress{"Download complete."});

  send_install_event(channel, InstallProgress{"Extracting installer..."});
  if (auto extracted = extract(run.work_folder, run.environment, run.ending); !extracted) {
    return InstallError{extracted.error()};
  }
  send_install_event(channel, InstallProgress{"Extraction complete."});

  const auto unpacked = find_unpacked_folder(run.work_folder);
  if (!unpacked) return InstallError{"Could not find extracted install-tl directory."};
  const std::string profile = *unpacked + "/lumeno.profile";
  if (auto written = write_profile(profile, install_profile(run.installation_folder, run.home));
      !written) {
    return InstallError{written.error()};
  }
  send_install_event(channel,
                     InstallProgress{"Running TeX Live installer (this may take several minutes)..."});

  const auto perl = find_perl(run.environment);
  if (!perl) return InstallError{"Failed to start installer: " + platform::os_error_text(ENOENT)};
  auto started = generation.start_parked(run.generation, run.state->installer_process,
                                         installer_spec(*perl, *unpacked, profile, run));
  if (!started) return InstallError{"Failed to start installer: " + started.error()};
  if (!*started) return superseded();
  auto process = std::move((*started)->process);
  auto stdout_read = start_reader(*run.tasks, std::move((*started)->stdout_pipe), run.channel);
  auto stderr_read = start_reader(*run.tasks, std::move((*started)->stderr_pipe), run.channel);

  // The slot's lock is free while we wait on our own reference, so a stop can
  // take and kill the installer meanwhile.
  const auto status = process->wait();
  // The installer's last lines, often the reason it failed, go before the
  // final message: the page stops listening once the run has ended.
  const auto drained_by = std::chrono::steady_clock::now() + kOutputDrainLimit;
  stdout_read.wait_until(drained_by);
  stderr_read.wait_until(drained_by);
  const bool still_ours = run.state->installer_process.take_back(*process);
  if (!status) {
    (void)process->kill();
    return InstallError{"Installer process error: " + status.error()};
  }
  // Taken out of the slot by a stop or a newer installation: killed, whatever
  // it left behind is no finished installation.
  if (!still_ours) return superseded();
  auto bin_folder = find_installed_bin_dir(run.installation_folder);
  const bool success = status->success() || bin_folder.has_value();
  return InstallFinished{success, std::move(bin_folder)};
}

}  // namespace

void run_texlive_installer(InstallRun run) {
  WorkFolderRemoval removal(run.work_folder);
  send_install_event(*run.channel, install(run));
}

}  // namespace lumeno::texlive
