#pragma once

// A stand-in web service on a loopback address (tests/support/service_standin.py)
// and a certificate authority of the test's own for its HTTPS form.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/json.h"
#include "platform/child_process.h"
#include "platform/process_output.h"
#include "support/temp_folder.h"

namespace lumeno::testing {

// A CA made with openssl for this test run, and a server certificate it
// signed for 127.0.0.1 and localhost.
class TestCertificates {
 public:
  TestCertificates() {
    const auto dir = folder_.path().string();
    run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", dir + "/ca.key", "-out", dir + "/ca.pem", "-days", "2", "-subj",
         "/CN=Lumeno Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"});
    run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
         dir + "/server.key", "-out", dir + "/server.csr", "-subj", "/CN=127.0.0.1"});
    folder_.write("server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    run({"x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey",
         dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.pem", "-days", "2",
         "-extfile", dir + "/server.ext"});
  }

  std::string ca_file() const { return (folder_.path() / "ca.pem").string(); }
  std::string server_certificate() const { return (folder_.path() / "server.pem").string(); }
  std::string server_key() const { return (folder_.path() / "server.key").string(); }

 private:
  static void run(std::vector<std::string> arguments) {
    platform::ProcessSpec spec;
    spec.program = "openssl";
    spec.arguments = std::move(arguments);
    auto output = platform::run_to_end(spec, std::chrono::seconds(30));
    ASSERT_TRUE(output) << output.error();
    ASSERT_TRUE(output->status.success()) << output->stderr_bytes;
  }

  TempFolder folder_;
};

// One request as the stand-in received it.
struct LoggedRequest {
  std::string request_line;          // "GET /path?query HTTP/1.1"
  std::vector<std::string> headers;  // raw lines, "Name: value"

  // The raw lines of the headers called `name` (any case).
  std::vector<std::string> header_lines(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& line : headers) {
      if (line.size() > name.size() && line[name.size()] == ':' &&
          strcasecmp_prefix(line, name)) {
        found.push_back(line);
      }
    }
    return found;
  }

 private:
  static bool strcasecmp_prefix(const std::string& line, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(line[i])) !=
          std::tolower(static_cast<unsigned char>(name[i]))) {
        return false;
      }
    }
    return true;
  }
};

class ServiceStandin {
 public:
  struct Tls {
    std::string certificate;
    std::string key;
  };

  // Path to scripted reply: {"status": 200, "body": "..."} (see the script).
  using Routes = std::map<std::string, Json>;

  explicit ServiceStandin(const Routes& routes, std::string host = "127.0.0.1",
                          std::optional<Tls> tls = std::nullopt)
      : host_(std::move(host)), scheme_(tls ? "https" : "http") {
    routes_file_ = folder_.path() / "routes.json";
    set_routes(routes);
    log_file_ = folder_.path() / "requests.log";
    platform::ProcessSpec spec;
    spec.program = "python3";
    spec.arguments = {std::string(LUMENO_SOURCE_DIR) + "/tests/support/service_standin.py",
                      routes_file_.string(), log_file_.string(), "--host", host_};
    if (tls) {
      spec.arguments.insert(spec.arguments.end(),
                            {"--cert", tls->certificate, "--key", tls->key});
    }
    auto started = platform::start_process(spec);
    if (!started) {
      ADD_FAILURE() << "stand-in did not start: " << started.error();
      return;
    }
    process_ = started->process;
    stderr_ = std::move(started->stderr_pipe);
    const auto line = read_first_line(started->stdout_pipe);
    if (!line || !line->starts_with("PORT ")) {
      ADD_FAILURE() << "stand-in did not announce its port";
      return;
    }
    port_ = std::stoi(line->substr(5));
    stdout_ = std::move(started->stdout_pipe);
  }
  ServiceStandin(const ServiceStandin&) = delete;
  ServiceStandin& operator=(const ServiceStandin&) = delete;
  ~ServiceStandin() {
    if (!process_) return;
    (void)process_->kill();
    (void)process_->wait();
  }

  // Replaces the scripted replies; requests that come after it get the new ones.
  void set_routes(const Routes& routes) const {
    // Renamed into place, so the stand-in never reads half a file.
    const auto written = folder_.write("routes.json.new", Json(routes).dump());
    std::filesystem::rename(written, routes_file_);
  }

  int port() const { return port_; }
  std::string base_url() const { return scheme_ + "://" + host_ + ":" + std::to_string(port_); }

  // Every request received so far, in order. The stand-in logs a request
  // before it answers it, so a finished call's request is always here.
  std::vector<LoggedRequest> requests() const {
    std::vector<LoggedRequest> found;
    std::ifstream log(log_file_);
    std::string line;
    while (std::getline(log, line)) {
      const auto entry = Json::parse(line);
      found.push_back({entry.at("request_line").get<std::string>(),
                       entry.at("headers").get<std::vector<std::string>>()});
    }
    return found;
  }

 private:
  static std::optional<std::string> read_first_line(const platform::UniqueFd& stream) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd entry{stream.get(), POLLIN, 0};
      if (::poll(&entry, 1, static_cast<int>(left.count())) != 1) continue;
      char byte = 0;
      if (::read(stream.get(), &byte, 1) != 1) return std::nullopt;
      if (byte == '\n') return line;
      line.push_back(byte);
    }
  }

  TempFolder folder_;
  std::filesystem::path routes_file_;
  std::filesystem::path log_file_;
  std::string host_;
  std::string scheme_;
  std::shared_ptr<platform::ChildProcess> process_;
  platform::UniqueFd stdout_;
  platform::UniqueFd stderr_;
  int port_ = 0;
};

}  // namespace lumeno::testing
