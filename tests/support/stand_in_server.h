#pragma once

// The stand-in web service of tests/support/release_api_stand_in.py, started
// for one test on 127.0.0.1 and killed at its end.

#include <filesystem>
#include <string>
#include <vector>

#include "lib/json.h"
#include "platform/child_process.h"

namespace lumeno::testing {

class StandInServer {
 public:
  // Keeps its routes and its request log in `folder`.
  explicit StandInServer(const std::filesystem::path& folder);
  ~StandInServer();
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  // "http://127.0.0.1:PORT"; empty when the server did not start.
  const std::string& base_url() const { return base_url_; }
  // Replaces the routes (see the script for their form).
  void set_routes(const Json& routes);
  // Each request so far: {"path", "headers"}.
  std::vector<Json> requests() const;

 private:
  std::filesystem::path routes_;
  std::filesystem::path log_;
  platform::StartedProcess server_;
  std::string base_url_;
};

}  // namespace lumeno::testing
