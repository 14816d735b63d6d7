#pragma once

#include <memory>
#include <optional>
#include <string>

#include "commands/compile/run_control.h"
#include "lib/channel.h"
#include "lib/task_pool.h"
#include "platform/environment.h"

namespace lumeno::compile {

// The tool the auxiliary file calls for: "biber" when it holds
// "\abx@aux@refcontext", else "bibtex" when it holds "\bibdata{", else none.
// A file that cannot be read or is not UTF-8 calls for none.
std::optional<std::string> detect_bibliography_tool(const std::string& aux_path);

// Where and how one run of BibTeX or Biber happens.
struct BibliographyCall {
  std::string tool;  // "bibtex" or "biber"
  std::string bin_folder;
  std::string build_folder;  // the working folder
  std::string stem;          // names the auxiliary and control files
  std::string project_root;  // where the .bib and .bst files are found
};

// Sends "Running {tool}...", runs the tool in the build folder (BibTeX with the
// stem as its argument; Biber with the control file's full path and the
// project root as its input folder, see biber_arguments) and forwards its
// output whole when it has ended: standard output as StdoutLine, then standard
// error as StderrLine, each only when it is valid UTF-8. The exit status is not
// looked at. A tool that cannot be started gives the line "{tool} failed to
// start: {error}".
//
// The tool waits in the run's slot like an engine, so a stop kills it; then,
// as for a run already stopped, nothing more is sent. No time limit, for the
// same reason as an engine pass: Biber on a large bibliography may run long,
// and it can be stopped.
void run_bibliography_tool(const BibliographyCall& call, const platform::Environment& environment,
                           const RunControl& control, Channel& channel, TaskPool& tasks);

}  // namespace lumeno::compile
