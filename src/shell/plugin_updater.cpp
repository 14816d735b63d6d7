/*
 * Runs the updater commands off the GTK thread and answers each call with the outcome. Each entry
 * point hands its work to run_on_pool, which pairs the request with the shared UpdaterState and a
 * setup built for that call. The two downloading commands share run_download and differ only in
 * the function they pass to it. Arguments are read before the hand-over, so a bad one rejects the
 * call without starting a task.
 */
#include "shell/plugin_updater.h"

#include <memory>
#include <utility>

#include "commands/updater/updater_calls.h"

namespace lumeno::shell {
namespace {

// From the application's updater settings; read anew per call, as they are
// constant.
updater::UpdaterSetup setup_of(const PluginHost& host) {
  updater::UpdaterSetup setup;
  // at() throws on a missing entry instead of yielding an empty setting. Only the first endpoint
  // is used.
  const auto& settings = host.context.plugins.at("updater");
  setup.settings.endpoint = settings.at("endpoints").at(0).get<std::string>();
  setup.settings.public_key = settings.at("pubkey").get<std::string>();
  setup.settings.current_version = host.context.version;
  // With no known executable path, `installation` keeps its default value.
  if (!host.executable.empty()) {
    setup.installation = updater::Installation::of_executable(host.executable);
  }
  return setup;
}

// Success carries no value, so the page receives JSON null; a failure rejects the call with its
// text.
void answer(CallRequest& request, const std::expected<void, std::string>& done) {
  if (!done) return request.reject(done.error());
  request.resolve("null");
}

// The calls block on the network and the disk: they run on the task pool.
template <typename Body>
void run_on_pool(PluginHost& host, CallRequest request, Body body) {
  // The captures are evaluated here, on the calling thread, so the task never touches `host`,
  // which belongs to the GTK thread. The setup is the task's own copy, while `state` is borrowed
  // and must outlive the task. The lambda is mutable because the body resolves or rejects the
  // captured request.
  host.app.tasks().spawn(
      [request = std::move(request), body = std::move(body),
       &state = host.app.states().get<updater::UpdaterState>(),
       setup = setup_of(host)]() mutable { body(request, state, setup); });
}

using DownloadCall = std::expected<void, std::string> (*)(updater::UpdaterState&,
                                                          const updater::UpdaterSetup&,
                                                          std::uint32_t, Channel&);

// A call with {id, onEvent}: the update and the channel of its progress.
void run_download(PluginHost& host, CallRequest request, DownloadCall call) {
  auto id = plugin_argument<std::uint32_t>(host, request, "id");
  if (!id) return request.reject(id.error());
  auto channel = plugin_argument<std::shared_ptr<Channel>>(host, request, "onEvent");
  if (!channel) return request.reject(channel.error());
  // The task holds its own share of the channel, which keeps it alive while progress is still
  // being sent.
  run_on_pool(host, std::move(request),
              [call, id = *id, channel = std::move(*channel)](CallRequest& pending,
                                                              updater::UpdaterState& state,
                                                              const updater::UpdaterSetup& setup) {
                answer(pending, call(state, setup, id, *channel));
              });
}

}  // namespace

void updater_check(PluginHost& host, CallRequest request) {
  run_on_pool(host, std::move(request),
              [](CallRequest& call, updater::UpdaterState& state,
                 const updater::UpdaterSetup& setup) {
                auto found = updater::check_update(state, setup);
                if (!found) return call.reject(found.error());
                call.resolve(found->dump());
              });
}

void updater_download(PluginHost& host, CallRequest request) {
  run_download(host, std::move(request), &updater::download_update);
}

void updater_install(PluginHost& host, CallRequest request) {
  // Installing reports no progress, so only the id is read and run_download is not used.
  auto id = plugin_argument<std::uint32_t>(host, request, "id");
  if (!id) return request.reject(id.error());
  run_on_pool(host, std::move(request),
              [id = *id](CallRequest& call, updater::UpdaterState& state,
                         const updater::UpdaterSetup& setup) {
                answer(call, updater::install_update(state, setup, id));
              });
}

void updater_download_and_install(PluginHost& host, CallRequest request) {
  run_download(host, std::move(request), &updater::download_and_install_update);
}

}  // namespace lumeno::shell
