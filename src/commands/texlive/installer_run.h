#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "commands/texlive/install_state.h"
#include "lib/channel.h"
#include "lib/task_pool.h"
#include "platform/environment.h"

namespace lumeno::texlive {

// Everything one installation run needs, fixed when install_texlive starts it.
struct InstallRun {
  std::string work_folder;          // created by install_texlive; removed by the run
  std::string installation_folder;  // ~/texlive/2025
  std::string home;
  std::string repository;   // the tlnet address, without a final "/"
  std::string signing_key;  // the configured key file; empty for the built-in key
  platform::Environment environment;
  std::uint64_t generation = 0;
  InstallState* state = nullptr;  // lives as long as the program
  std::shared_ptr<Channel> channel;
  TaskPool* tasks = nullptr;
  std::stop_token ending;  // the program's end: downloads and tools stop
};

// One installation, as a background task: download and verify the installer,
// unpack it, write the profile, run it with every output line forwarded as
// Progress. Ends with exactly one Finished or Error, then removes the work
// folder. A run that a stop or a newer installation overtook ends with
// Finished false and starts nothing more.
void run_texlive_installer(InstallRun run);

}  // namespace lumeno::texlive
