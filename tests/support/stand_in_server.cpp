/*
 * Runs a Python web service as a child process and exchanges data with it through two files in the
 * given folder: routes go out in one, logged requests come back in the other. The constructor sets
 * base_url_ only once the child has printed its port, and the destructor kills the child and then
 * waits for it.
 */
#include "support/stand_in_server.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/test_helpers.h"

namespace lumeno::testing {

StandInServer::StandInServer(const std::filesystem::path& folder)
    : routes_(folder / "routes.json"), log_(folder / "requests.log") {
  // Written before the child starts, so the path on its command line already names valid JSON.
  std::ofstream(routes_) << "{}";
  platform::ProcessSpec spec;
  spec.program = "python3";
  spec.arguments = {std::string(LUMENO_SOURCE_DIR) + "/tests/support/release_api_stand_in.py",
                    routes_.string(), log_.string()};
  auto started = platform::start_process(spec);
  if (!started) {
    ADD_FAILURE() << "cannot start the stand-in: " << started.error();
    return;
  }
  server_ = std::move(*started);
  constexpr int kPatienceMs = 15'000;
  pollfd entry{server_.stdout_pipe.get(), POLLIN, 0};
  // The timeout turns a silent child into a test failure instead of a hang.
  if (::poll(&entry, 1, kPatienceMs) != 1) {
    ADD_FAILURE() << "the stand-in did not say its port";
    return;
  }
  const auto line = platform::test::read_line(server_.stdout_pipe);
  if (line) base_url_ = "http://127.0.0.1:" + *line;
}

StandInServer::~StandInServer() {
  if (!server_.process) return;
  (void)server_.process->kill();
  (void)server_.process->wait();
}

void StandInServer::set_routes(const Json& routes) { std::ofstream(routes_) << routes.dump(); }

std::vector<Json> StandInServer::requests() const {
  std::vector<Json> requests;
  std::ifstream in(log_);
  for (std::string line; std::getline(in, line);) requests.push_back(Json::parse(line));
  return requests;
}

}  // namespace lumeno::testing
