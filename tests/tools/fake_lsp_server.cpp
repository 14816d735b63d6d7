// A scripted language server for the client's tests: it logs every frame it
// receives and plays the reactions its rules name, including the ones a real
// server never shows (silence, late or odd replies, broken frames, early exit,
// bytes that are not UTF-8 on its error stream, an input it stops reading).
//
// Usage: fake_lsp_server LOG_FILE [METHOD=ACTION[:ARGUMENT]]...
//
// LOG_FILE gets "#PID n" and "#PATH value" first, then the body of every
// frame received, one per line. Requests without a rule are answered: the
// initialize request with {"capabilities":{}}, shutdown with null, any other
// with {"method": ..., "params": ...}. The notification "exit" ends the
// server; the end of its input too.
//
// Actions: reply, null (result null), bare (neither result nor error),
// error (an error and a result), silent (no answer), late:MS (answer after MS
// milliseconds), hold (answer after the next request's answer), odd-ids
// (first replies the client must ignore, then the result "real"), garbage (a
// header block without Content-Length), badbody (a body that is not JSON),
// exit:CODE (end at once), stderr-binary (256 KiB of non-UTF-8 on the error
// stream, then answer), stop-reading (answer, then never read again),
// diagnostics (publish diagnostics for the document, then messages the client
// must ignore), ignore (for "exit": keep running), deep (messages nested far
// too deep: a reply whose id, diagnostics whose params and a reply to this
// request whose result nest 20,000 to 100,000 levels; no other answer),
// result:JSON (answer with that JSON text as the result).

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

std::mutex output_mutex;
int log_fd = -1;

void write_fd(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      std::_Exit(3);
    }
    done += static_cast<std::size_t>(count);
  }
}

void log_line(const std::string& line) { write_fd(log_fd, line + "\n"); }

void send_raw(const std::string& bytes) {
  std::lock_guard lock(output_mutex);
  write_fd(STDOUT_FILENO, bytes);
}

void send(const json& message) {
  const std::string body = message.dump();
  send_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

// With LUMENO_FAKE_LSP_TIMES set, one line per frame read: when its first byte
// came, when the reply to it was written (0 for none), its method and id, so a
// benchmark can take the server's own time for each request.
int times_fd = -1;
std::int64_t frame_arrived_ns = 0;

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

char input_buffer[8192];
std::size_t input_start = 0;
std::size_t input_end = 0;

int read_byte() {
  while (input_start == input_end) {
    const ssize_t count = ::read(STDIN_FILENO, input_buffer, sizeof input_buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return -1;
    input_start = 0;
    input_end = static_cast<std::size_t>(count);
  }
  return static_cast<unsigned char>(input_buffer[input_start++]);
}

// One frame's body; nothing at the end of the input.
std::optional<std::string> read_frame() {
  std::size_t length = 0;
  frame_arrived_ns = 0;
  for (;;) {
    std::string line;
    for (int byte = read_byte(); byte != '\n'; byte = read_byte()) {
      if (byte < 0) return std::nullopt;
      if (frame_arrived_ns == 0) frame_arrived_ns = now_ns();
      line.push_back(static_cast<char>(byte));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    if (line.rfind("Content-Length: ", 0) == 0) length = std::stoul(line.substr(16));
  }
  std::string body(length, '\0');
  for (auto& c : body) {
    const int byte = read_byte();
    if (byte < 0) return std::nullopt;
    c = static_cast<char>(byte);
  }
  return body;
}

json default_result(const json& request) {
  const std::string method = request.value("method", "");
  if (method == "initialize") return json{{"capabilities", json::object()}};
  if (method == "shutdown") return nullptr;
  return json{{"method", method}, {"params", request.value("params", json())}};
}

json reply_to(const json& request, json result) {
  return json{{"id", request["id"]}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

void publish_diagnostics(const json& notification) {
  const json uri = notification["params"]["textDocument"]["uri"];
  send(json{{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params",
             {{"uri", uri},
              {"diagnostics",
               json::array({{{"message", "fake problem"},
                             {"range",
                              {{"start", {{"line", 0}, {"character", 0}}},
                               {"end", {{"line", 0}, {"character", 1}}}}}}})}}}});
  send(json{{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}});
  send(json::array({1, 2}));
  send(json{{"jsonrpc", "2.0"}, {"method", "window/logMessage"}, {"params", {{"type", 3}}}});
}

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

void send_deep(const json& request) {
  const auto frame = [](const std::string& body) {
    send_raw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  };
  frame(R"({"jsonrpc":"2.0","result":1,"id":)" + nested_arrays(20'000) + "}");
  frame(R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":)" +
        nested_arrays(100'000) + "}");
  frame(R"({"jsonrpc":"2.0","id":)" + request["id"].dump() + R"(,"result":)" +
        nested_arrays(100'000) + "}");
}

void send_odd_ids(const json& request) {
  const json id = request["id"];
  const auto number = id.get<std::uint64_t>();
  send(json{{"id", std::to_string(number)}, {"jsonrpc", "2.0"}, {"result", "string id"}});
  send(json{{"id", static_cast<double>(number)}, {"jsonrpc", "2.0"}, {"result", "fraction id"}});
  send(json{{"id", -static_cast<std::int64_t>(number)}, {"jsonrpc", "2.0"}, {"result", "negative"}});
  send(json{{"id", id}, {"jsonrpc", "2.0"}, {"method", "workspace/configuration"},
            {"params", json::object()}});
  send(json{{"id", number + 1000}, {"jsonrpc", "2.0"}, {"result", "nobody waits"}});
  send(reply_to(request, "real"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  log_fd = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log_fd < 0) return 2;
  std::map<std::string, std::string> rules;
  for (int i = 2; i < argc; ++i) {
    const std::string rule = argv[i];
    const auto equals = rule.find('=');
    if (equals != std::string::npos) rules[rule.substr(0, equals)] = rule.substr(equals + 1);
  }
  if (const char* times = std::getenv("LUMENO_FAKE_LSP_TIMES"); times != nullptr) {
    times_fd = ::open(times, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  const char* path = std::getenv("PATH");
  log_line("#PID " + std::to_string(::getpid()));
  log_line(std::string("#PATH ") + (path != nullptr ? path : "(unset)"));

  std::optional<json> held;
  while (auto body = read_frame()) {
    log_line(*body);
    const json message = json::parse(*body, nullptr, false);
    if (!message.is_object()) continue;
    const std::string method = message.value("method", "");
    const auto rule = rules.find(method);
    const std::string action = rule == rules.end() ? "reply" : rule->second;
    const std::string name = action.substr(0, action.find(':'));
    const std::string argument =
        action.find(':') == std::string::npos ? "" : action.substr(action.find(':') + 1);
    const bool is_request = message.contains("id");
    const std::int64_t arrived = frame_arrived_ns;
    const auto note_time = [&](std::int64_t answered) {
      if (times_fd < 0) return;
      write_fd(times_fd, std::to_string(arrived) + " " + std::to_string(answered) + " " +
                             (method.empty() ? "-" : method) + " " +
                             (is_request ? message["id"].dump() : "-") + "\n");
    };

    if (name == "exit") std::_Exit(std::atoi(argument.c_str()));
    if (name == "garbage") send_raw("Content-Type: text/plain\r\n\r\n{}");
    if (name == "badbody") send_raw("Content-Length: 5\r\n\r\nnope!");
    if (name == "stderr-binary") {
      std::string noise;
      while (noise.size() < 256 * 1024) noise += "\xff\xfe not text \xc3\x28\n";
      write_fd(STDERR_FILENO, noise);
    }
    if (!is_request) {
      note_time(0);
      if (name == "diagnostics") publish_diagnostics(message);
      if (method == "exit" && name != "ignore") return 0;
      if (name == "stop-reading") {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
      }
      continue;
    }
    if (name == "deep") send_deep(message);
    if (name == "silent" || name == "garbage" || name == "badbody" || name == "deep") continue;
    if (name == "hold") {
      held = message;
      continue;
    }
    if (name == "odd-ids") {
      send_odd_ids(message);
    } else if (name == "late") {
      const json reply = reply_to(message, default_result(message));
      std::thread([reply, delay = std::atoi(argument.c_str())] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        send(reply);
      }).detach();
    } else if (name == "error") {
      send(json{{"id", message["id"]},
                {"jsonrpc", "2.0"},
                {"error", {{"code", -32603}, {"message", "fake failure"}}},
                {"result", "ignored"}});
    } else if (name == "result") {
      send(reply_to(message, json::parse(argument)));
      note_time(now_ns());
    } else if (name == "null") {
      send(reply_to(message, nullptr));
    } else if (name == "bare") {
      send(json{{"id", message["id"]}, {"jsonrpc", "2.0"}});
    } else {
      send(reply_to(message, default_result(message)));
    }
    if (held) {
      send(reply_to(*held, default_result(*held)));
      held.reset();
    }
    if (name == "stop-reading") {
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
  }
  return 0;
}
