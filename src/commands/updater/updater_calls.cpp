/*
 * Joins the fetching, the installing and the shared `UpdaterState` into the calls the page makes.
 * A check stores the release it found and hands out an id, and the other calls find the release
 * again by that id. Downloads and installations first take the state's turn and hold it to their
 * end, so a second one is refused at once instead of waiting; a check takes no turn.
 */
#include "commands/updater/updater_calls.h"

#include <utility>

namespace lumeno::updater {
namespace {

std::unexpected<std::string> unknown_update(std::uint32_t id) {
  return std::unexpected("No update with id " + std::to_string(id) +
                         " was found by the last check");
}

std::unexpected<std::string> busy() {
  return std::unexpected(std::string("An update is being downloaded or installed already"));
}

// The verified package of the update `id`.
std::expected<std::string, std::string> download(UpdaterState& state, const UpdaterSetup& setup,
                                                 std::uint32_t id, Channel& channel) {
  // The key comes first, so a missing key is reported even when the id is unknown too.
  auto key = updater_public_key(setup.settings.public_key);
  if (!key) return std::unexpected(std::move(key.error()));
  // A copy, so a check that replaces the found update during the download does not change what is
  // being downloaded.
  const auto release = state.release(id);
  if (!release) return unknown_update(id);
  return download_verified_package(*release, *key, channel, setup.limits);
}

std::expected<void, std::string> install(UpdaterState& state, const UpdaterSetup& setup,
                                         std::uint32_t id, std::string_view package) {
  // Tested before install_package runs, as there is no program file to replace.
  if (setup.installation.program.empty()) {
    return std::unexpected(std::string("The update could not be installed: the running "
                                       "program's file is not known"));
  }
  if (auto installed = install_package(package, setup.installation, setup.limits); !installed) {
    return installed;
  }
  // Only after success: a failed installation leaves the id valid for another try.
  state.forget(id);
  return {};
}

}  // namespace

std::expected<RecordJson, std::string> check_update(UpdaterState& state,
                                                    const UpdaterSetup& setup) {
  auto found = check_for_update(setup.settings, setup.limits);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found) return RecordJson(nullptr);
  // The 0 holds the place of "id" at the front of the answer. The real id comes from `remember`,
  // which takes the release over, so the other members must be read from it before that.
  RecordJson answer{{"id", 0},
                    {"currentVersion", setup.settings.current_version},
                    {"version", (*found)->version_text},
                    {"date", (*found)->pub_date},
                    {"body", (*found)->notes}};
  answer["id"] = state.remember(std::move(**found));
  return answer;
}

std::expected<void, std::string> download_update(UpdaterState& state, const UpdaterSetup& setup,
                                                 std::uint32_t id, Channel& channel) {
  // `turn` must stay a named local: its destructor gives the turn back on every return path below.
  auto turn = state.try_take_turn();
  if (!turn) return busy();
  auto package = download(state, setup, id, channel);
  if (!package) return std::unexpected(std::move(package.error()));
  state.keep_package(id, std::move(*package));
  return {};
}

std::expected<void, std::string> install_update(UpdaterState& state, const UpdaterSetup& setup,
                                                std::uint32_t id) {
  auto turn = state.try_take_turn();
  if (!turn) return busy();
  // take_package gives nothing both for an unknown id and for a package that is not there; asking
  // for the release first keeps the two messages apart.
  if (!state.release(id)) return unknown_update(id);
  auto package = state.take_package(id);
  if (!package) {
    return std::unexpected("The update with id " + std::to_string(id) +
                           " has not been downloaded");
  }
  // `install` gets a view, so `package` still owns the bytes and can go back into the state if
  // this fails.
  auto installed = install(state, setup, id, *package);
  // Kept for another try: the installation is as it was.
  if (!installed) state.keep_package(id, std::move(*package));
  return installed;
}

std::expected<void, std::string> download_and_install_update(UpdaterState& state,
                                                             const UpdaterSetup& setup,
                                                             std::uint32_t id, Channel& channel) {
  auto turn = state.try_take_turn();
  if (!turn) return busy();
  // Uses the helpers and not the two public calls, which would find the turn taken and answer
  // busy. If the installation fails, the package goes with this local, and another try downloads
  // it again.
  auto package = download(state, setup, id, channel);
  if (!package) return std::unexpected(std::move(package.error()));
  return install(state, setup, id, *package);
}

}  // namespace lumeno::updater
