#include "commands/lsp/lsp_server.h"

#include <future>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "commands/lsp/file_uri.h"
#include "commands/lsp/lsp_outbox.h"
#include "commands/lsp/lsp_requests.h"
#include "commands/lsp/lsp_router.h"
#include "commands/lsp/lsp_trace.h"
#include "commands/lsp/running_server.h"
#include "lib/task_pool.h"
#include "platform/child_process.h"
#include "platform/running_executable.h"
#include "platform/utf8.h"

namespace lumeno {

using lsp::LspOutbox;
using lsp::end_server;
using lsp::log_texlab_stderr;
using lsp::lsp_notify;
using lsp::lsp_notify_at;
using lsp::lsp_request;
using lsp::lsp_request_at;
using lsp::lsp_trace;
using lsp::path_to_file_uri;
using lsp::route_texlab_messages;

namespace {

Json initialize_params(const std::string& root_uri) {
  const Json formats = Json::array({"plaintext", "markdown"});
  Json text_document = {
      {"completion",
       {{"completionItem", {{"documentationFormat", formats}, {"snippetSupport", false}}}}},
      {"definition", Json::object()},
      {"formatting", Json::object()},
      {"hover", {{"contentFormat", formats}}},
      {"publishDiagnostics", {{"relatedInformation", true}}},
      {"synchronization", {{"didSave", true}}},
  };
  return Json{{"capabilities", {{"textDocument", std::move(text_document)}}},
              {"processId", platform::running_process_id()},
              {"rootUri", root_uri}};
}

// The server's PATH: the TeX Live folder first, so that texlab finds the
// tools of the installation the user chose. Empty entries are left out: each
// would add the server's working folder to its search.
std::string server_path(const std::string& texlive_path, const AppHandle& app) {
  auto own = app.environment().get("PATH").value_or("");
  if (!platform::is_valid_utf8(own)) own.clear();
  std::string joined = texlive_path;
  std::string_view rest = own;
  for (;;) {
    const auto colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    if (!entry.empty()) joined.append(":").append(entry);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return joined;
}

// Clears what belongs to the server being replaced or stopped: the ready
// flag, its input (closed once what was queued is written) and the requests
// waiting for it, whose channels close. The caller holds texlab_process.
void clear_session(LspState& state) {
  *state.initialized.lock() = false;
  if (auto input = std::exchange(*state.texlab_stdin->lock(), nullptr)) input->close();
  std::lock_guard lock(state.pending_requests->mutex);
  state.pending_requests->replies.clear();
}

std::expected<RunningServer, std::string> start_reader_threads(platform::StartedProcess& started,
                                                               LspState& state, AppHandle& app) {
  std::promise<void> router_done;
  RunningServer server{started.process, router_done.get_future().share()};
  try {
    if (started.stderr_pipe) std::thread(log_texlab_stderr, std::move(started.stderr_pipe)).detach();
    std::thread(route_texlab_messages, std::move(started.stdout_pipe), state.pending_requests,
                std::ref(app), std::move(router_done))
        .detach();
  } catch (const std::system_error& error) {
    return std::unexpected("Failed to start texlab: " + std::string(error.what()));
  }
  return server;
}

// A started server with its reader threads running and its ordered input.
struct SpawnedServer {
  RunningServer server;
  std::shared_ptr<LspOutbox> input;
};

std::expected<SpawnedServer, std::string> spawn_server(
    const std::string& texlab_path, const std::optional<std::string>& texlive_path,
    AppHandle& app, LspState& state, const LspLimits& limits) {
  platform::ProcessSpec spec;
  spec.program = texlab_path;
  spec.stdin_mode = platform::StdinMode::Pipe;
  if (texlive_path) spec.environment.set("PATH", server_path(*texlive_path, app));
  lsp_trace("[LSP] Spawning texlab: " + texlab_path);
  auto started = platform::start_process(spec);
  if (!started) return std::unexpected("Failed to start texlab: " + started.error());
  lsp_trace("[LSP] texlab spawned, pid=" + std::to_string(started->process->id()));

  // Until the server is handed over, ending it is ours to do on every way out.
  RunningServer server{started->process, {}};
  const auto abandon = [&](std::string error) -> std::unexpected<std::string> {
    end_server(server, limits.server_end);
    return std::unexpected(std::move(error));
  };
  if (!started->stdin_pipe) return abandon("No stdin");
  if (!started->stdout_pipe) return abandon("No stdout");
  auto readers = start_reader_threads(*started, state, app);
  if (!readers) return abandon(std::move(readers.error()));
  server = std::move(*readers);
  auto input = LspOutbox::open(std::move(started->stdin_pipe), limits.write);
  if (!input) return abandon("Failed to start texlab: " + input.error());
  return SpawnedServer{std::move(server), std::move(*input)};
}

// The initialize exchange, written to this start's own server: should another
// start have replaced it meanwhile, its input is closed and the new server
// never sees this start's messages.
std::expected<void, std::string> initialize_server(LspOutbox& input, const std::string& root_uri,
                                                   LspState& state, const LspLimits& limits) {
  lsp_trace("[LSP] Sending initialize, rootUri=" + root_uri);
  lsp_trace("[LSP] Waiting for initialize response...");
  auto reply = lsp_request_at(state, input.reserve(), "initialize", initialize_params(root_uri),
                              limits.request);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // An error reply counts as the response too.
  lsp_trace("[LSP] Initialize response received!");
  return lsp_notify_at(input.reserve(), "initialized", Json::object());
}

}  // namespace

std::expected<void, std::string> lsp_start_texlab(const std::string& project_root,
                                                  const std::string& texlab_path,
                                                  const std::optional<std::string>& texlive_path,
                                                  AppHandle& app, LspState& state,
                                                  const LspLimits& limits) {
  std::uint64_t generation = 0;
  {
    auto slot = state.texlab_process.lock();
    generation = ++slot->generation;
    if (auto old = std::exchange(slot->server, std::nullopt)) end_server(*old, limits.server_end);
    clear_session(state);
  }

  auto spawned = spawn_server(texlab_path, texlive_path, app, state, limits);
  if (!spawned) return std::unexpected(std::move(spawned.error()));
  {
    auto slot = state.texlab_process.lock();
    // A stop or another start began meanwhile: this server must not outlive it.
    if (slot->generation != generation) {
      end_server(spawned->server, limits.server_end);
      return std::unexpected(std::string("LSP not running"));
    }
    if (auto replaced = std::exchange(*state.texlab_stdin->lock(), spawned->input)) {
      replaced->close();
    }
    slot->server = spawned->server;
  }

  if (auto initialized =
          initialize_server(*spawned->input, path_to_file_uri(project_root), state, limits);
      !initialized) {
    return initialized;
  }
  {
    auto slot = state.texlab_process.lock();
    if (slot->generation != generation) return std::unexpected(std::string("LSP not running"));
    *state.initialized.lock() = true;
  }
  lsp_trace("[LSP] texlab ready");
  return {};
}

std::expected<void, std::string> lsp_stop(LspState& state, const LspLimits& limits) {
  if (*state.initialized.lock()) {
    (void)lsp_request(state, "shutdown", nullptr, limits.request);
    (void)lsp_notify(state, "exit", nullptr);
  }
  auto slot = state.texlab_process.lock();
  ++slot->generation;
  clear_session(state);
  if (auto server = std::exchange(slot->server, std::nullopt)) end_server(*server, limits.server_end);
  return {};
}

namespace {

// A server that does not answer its shutdown at once is killed: nothing will
// read its answers any more.
LspLimits closing_lsp_limits() {
  LspLimits limits;
  limits.request = std::chrono::milliseconds(300);
  limits.write = std::chrono::milliseconds(300);
  limits.server_end = std::chrono::milliseconds(500);
  return limits;
}

}  // namespace

void LspState::stop_for_exit(TaskPool& tasks) {
  tasks.spawn([this] { (void)lsp_stop(*this, closing_lsp_limits()); });
}

}  // namespace lumeno
