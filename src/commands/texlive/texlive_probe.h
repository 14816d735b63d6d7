#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace lumeno::texlive {

// How long `pdflatex --version` may take before it counts as printing nothing:
// a hung program must not hold detection (and the compile or SyncTeX call
// waiting on it) for ever.
inline constexpr std::chrono::seconds kVersionProbeLimit{10};

// True when the text, lower-cased by the full Unicode rules, holds "miktex".
bool mentions_miktex(std::string_view text);

// True for a folder path that belongs to MiKTeX, which is not TeX Live.
bool is_miktex_path(std::string_view path);

// The first line `program --version` prints on its standard output; nothing
// when it cannot start, does not end within kVersionProbeLimit, prints nothing
// or prints bytes that are not UTF-8.
std::optional<std::string> pdflatex_version(const std::string& program);

// pdflatex_version, remembered for each program file as long as the file is
// the same one (inode, size, change time; links followed): a build finds its
// installation without starting pdflatex once more to read a line that only a
// new installation changes. A file that cannot be looked at is probed anew.
class RememberedVersions {
 public:
  std::optional<std::string> pdflatex_version(const std::string& program);

 private:
  struct Probe {
    platform::FileVersion file;
    std::optional<std::string> version;
  };
  std::mutex mutex_;
  std::map<std::string, Probe, std::less<>> probes_;
};

// The engines among "pdflatex", "xelatex", "lualatex", "latex" (in this order)
// that the bin folder holds as programs.
std::vector<std::string> list_engines(const std::string& bin_folder);

}  // namespace lumeno::texlive
