/*
 * Runs one engine process from its start to its collected output. Two pool tasks drain the pipes
 * while the calling thread waits for the process to end. Taking the process back from the slot
 * then decides whether the result still belongs to this run. If it does, both readers are awaited
 * before their lines are joined.
 */
#include "commands/compile/engine_pass.h"

#include <future>
#include <utility>

#include "commands/compile/engine_output_reader.h"
#include "commands/compile/paths.h"
#include "lib/pool_await.h"
#include "platform/child_environment.h"

namespace lumeno::compile {
namespace {

platform::ProcessSpec engine_spec(const EngineCall& call,
                                  const platform::Environment& environment) {
  platform::ProcessSpec spec;
  spec.program = call.engine_program;
  // With nonstopmode TeX goes on past an error instead of waiting for an answer on its standard
  // input, which is inherited here.
  spec.arguments = {"-interaction=nonstopmode", "-file-line-error", "-synctex=1",
                    "-output-directory=" + call.build_folder, engine_file_argument(call.main_file)};
  spec.working_directory = call.project_root;
  spec.environment = platform::environment_for_child(environment);
  spec.environment.set("max_print_line", "10000");
  spec.stdin_mode = platform::StdinMode::Inherit;
  return spec;
}

std::future<void> start_reader(TaskPool& tasks, platform::UniqueFd stream, EngineStream which,
                               std::shared_ptr<Channel> channel,
                               std::shared_ptr<CollectedLines> collected) {
  // The task owns the pipe and a share of the channel and the store, so it can outlive
  // run_engine_pass when that returns early.
  return spawn_with_future(tasks, [stream = std::move(stream), which, channel = std::move(channel),
                                   collected = std::move(collected)] {
    pipe_engine_stream(stream, which, *channel, *collected);
  });
}

// A reader that failed has still collected what it read before.
void await_reader(std::future<void>& reader) {
  // get rethrows what the reader threw. Swallowing it costs the lines not yet read, while success
  // still follows from the engine's exit status.
  try {
    reader.get();
  } catch (...) {
  }
}

}  // namespace

std::expected<PassOutcome, std::string> run_engine_pass(const EngineCall& call,
                                                        const platform::Environment& environment,
                                                        const RunControl& control,
                                                        const std::shared_ptr<Channel>& channel,
                                                        TaskPool& tasks) {
  auto started = control.start_parked(engine_spec(call, environment));
  if (!started) return std::unexpected("Failed to start compilation: " + started.error());
  // start_parked answers in three ways: an error, an empty value for a run already stopped, or the
  // started process with its two pipes.
  if (!*started) return PassOutcome{};
  auto process = std::move((*started)->process);

  auto stdout_lines = std::make_shared<CollectedLines>();
  auto stderr_lines = std::make_shared<CollectedLines>();
  // Both pipes are drained at the same time, and from before the wait: an engine that fills a pipe
  // nobody reads blocks on its write and would never end.
  auto stdout_reader = start_reader(tasks, std::move((*started)->stdout_pipe),
                                    EngineStream::Stdout, channel, stdout_lines);
  auto stderr_reader = start_reader(tasks, std::move((*started)->stderr_pipe),
                                    EngineStream::Stderr, channel, stderr_lines);

  // The slot's lock is free while we wait on our own reference, so a stop can
  // take and kill the process meanwhile.
  const auto status = process->wait();
  // Asked before the status is looked at, so a stopped pass gives the empty outcome even when the
  // wait itself failed.
  if (!control.slot->take_back(*process)) {
    // Stopped: the readers end by themselves when the killed engine's pipes
    // close; nobody waits for them.
    return PassOutcome{};
  }
  // After take_back a stop can no longer reach the process through the slot, so a process whose
  // wait failed is killed here.
  if (!status) {
    (void)process->kill();
    return std::unexpected("Compilation process error: " + status.error());
  }

  // The engine's end does not mean its pipes are read out. Taking the lines earlier could lose the
  // last ones, and with them a missing file's name or a rerun request.
  await_reader(stdout_reader);
  await_reader(stderr_reader);
  PassOutcome outcome{status->success(), stdout_lines->take()};
  auto error_lines = stderr_lines->take();
  outcome.lines.insert(outcome.lines.end(), std::make_move_iterator(error_lines.begin()),
                       std::make_move_iterator(error_lines.end()));
  return outcome;
}

}  // namespace lumeno::compile
