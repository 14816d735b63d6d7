#pragma once

#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "lib/channel.h"

namespace lumeno::texlive {

// A step's text, or one line of the installer's output.
struct InstallProgress {
  std::string message;
};

struct InstallFinished {
  bool success = false;
  std::optional<std::string> texlive_path;  // the bin folder that holds pdflatex
};

struct InstallError {
  std::string message;
};

using InstallEvent = std::variant<InstallProgress, InstallFinished, InstallError>;

// Compact JSON, "type" first ("Progress", "Finished", "Error"), then the fields
// in order; an absent path is null.
std::expected<std::string, std::string> install_event_json(const InstallEvent& event);

// A message that cannot be serialised or delivered is dropped: the run goes on.
void send_install_event(Channel& channel, const InstallEvent& event);

}  // namespace lumeno::texlive
