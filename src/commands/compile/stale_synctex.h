#pragma once

#include <optional>
#include <string>

#include "platform/file_io.h"

namespace lumeno::compile {

// The build's PDF and SyncTeX file as a pass found them; absent for a file
// that was not there.
struct BuildOutputs {
  std::optional<platform::FileVersion> pdf;
  std::optional<platform::FileVersion> synctex;
};

BuildOutputs build_outputs(const std::string& build_folder, const std::string& stem);

// After a pass whose engine succeeded, given the outputs from before it. The
// engine replaces its SyncTeX file at the end of a pass, and when the build
// folder refuses (an immutable file or folder) it says so at most in passing
// and still ends with code 0: the lookups would then answer from an earlier
// document than the PDF shows. So when the PDF was written anew and the
// SyncTeX file was not, the earlier SyncTeX file is removed, and when that is
// refused too (as it is whenever the replacement was), the line that reports
// it with the system's reason is returned, for the run to end as failed.
// Nothing when the two still belong together.
std::optional<std::string> drop_stale_synctex(const std::string& build_folder,
                                              const std::string& stem, const BuildOutputs& before);

}  // namespace lumeno::compile
