#include "commands/compile/bibliography_tool.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "commands/compile/compile_event.h"
#include "commands/compile/output_lines.h"
#include "commands/compile/paths.h"
#include "lib/pool_await.h"
#include "platform/child_environment.h"
#include "platform/file_io.h"
#include "platform/path_join.h"
#include "platform/utf8.h"

namespace lumeno::compile {
namespace {

std::optional<std::string> read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // A read error (the path names a folder) throws from inside the iterator.
  try {
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A stream that fails midway gives what came before: nothing, here.
std::string read_stream(const platform::UniqueFd& stream) {
  return platform::read_to_end(stream.get()).value_or(std::string());
}

// Biber looks a data source up through kpsewhich (and so BIBINPUTS) only by
// the name as it normalised it, decomposed: "Literatür.bib" is asked for with
// a "u" and a combining diaeresis and is never found under its composed name
// on disk. Its own look-up in an input folder tries both forms, so Biber is
// also given the project root as that folder. It names it relative to the
// build folder, because Biber joins a folder it was given as bytes with a name
// it decoded, which garbles a folder with non-ASCII letters. Biber looks for
// the control file there first too, so that is named by its full path: a
// {stem}.bcf a hand run left in the project root must not be read instead.
std::vector<std::string> biber_arguments(const BibliographyCall& call) {
  const std::filesystem::path build_folder(call.build_folder);
  const auto control_file = std::filesystem::absolute(build_folder / (call.stem + ".bcf"));
  const auto project_root = std::filesystem::path(call.project_root).lexically_relative(build_folder);
  return {"--input-directory=" + project_root.string(), control_file.string()};
}

platform::ProcessSpec tool_spec(const BibliographyCall& call,
                                const platform::Environment& environment) {
  platform::ProcessSpec spec;
  spec.program = platform::path_in_folder_or_bare(call.bin_folder, call.tool);
  spec.arguments =
      call.tool == "biber" ? biber_arguments(call) : std::vector{file_argument(call.stem)};
  spec.working_directory = call.build_folder;
  // A trailing ":" keeps kpathsea's default path after the project root, so
  // the styles of the installation are still found.
  spec.environment = platform::environment_for_child(environment);
  spec.environment.set("BIBINPUTS", call.project_root + ":");
  spec.environment.set("BSTINPUTS", call.project_root + ":");
  spec.stdin_mode = platform::StdinMode::Null;
  return spec;
}

template <typename Line>
void forward_if_utf8(Channel& channel, const std::string& bytes) {
  if (!platform::is_valid_utf8(bytes)) return;
  for (auto& line : split_output_lines(bytes)) send_compile_event(channel, Line{std::move(line)});
}

}  // namespace

std::optional<std::string> detect_bibliography_tool(const std::string& aux_path) {
  const auto text = read_text(aux_path);
  if (!text || !platform::is_valid_utf8(*text)) return std::nullopt;
  if (text->find("\\abx@aux@refcontext") != std::string::npos) return "biber";
  if (text->find("\\bibdata{") != std::string::npos) return "bibtex";
  return std::nullopt;
}

void run_bibliography_tool(const BibliographyCall& call, const platform::Environment& environment,
                           const RunControl& control, Channel& channel, TaskPool& tasks) {
  send_compile_event(channel, StdoutLine{"Running " + call.tool + "..."});
  auto started = control.start_parked(tool_spec(call, environment));
  if (!started) {
    send_compile_event(channel, StderrLine{call.tool + " failed to start: " + started.error()});
    return;
  }
  if (!*started) return;
  auto process = std::move((*started)->process);

  // Both streams are drained at once, so a tool that fills one pipe never stalls.
  auto stdout_bytes = spawn_with_future(
      tasks, [stream = std::move((*started)->stdout_pipe)] { return read_stream(stream); });
  const std::string stderr_bytes = read_stream((*started)->stderr_pipe);
  std::string output;
  try {
    output = stdout_bytes.get();
  } catch (...) {
  }
  (void)process->wait();
  if (!control.slot->take_back(*process)) return;

  forward_if_utf8<StdoutLine>(channel, output);
  forward_if_utf8<StderrLine>(channel, stderr_bytes);
}

}  // namespace lumeno::compile
