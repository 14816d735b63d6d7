// Round trip of a trivial command through the dispatcher: the arguments text
// is parsed as the window layer does, the call is dispatched to a pool task that
// reads its argument, runs the body and writes the result, and the caller waits
// for the answer. Reports calls per second and latency percentiles for 1 and 8
// concurrent callers.
//
//   dispatch_bench [calls per caller]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "app/app_states.h"
#include "lib/command_dispatcher.h"

namespace {

using Clock = std::chrono::steady_clock;

// Event sink for the app handle: a delivery drops its payload and reports success, so events add
// next to nothing to the measured time.
class NullEvents : public lumeno::EventSink {
 public:
  std::expected<void, std::string> deliver(std::string_view, std::string) override { return {}; }
};

class NoChannels : public lumeno::ChannelOpener {
 public:
  std::shared_ptr<lumeno::Channel> open_channel(std::uint32_t) override { return nullptr; }
};

// Turns the dispatcher's answer into something the calling thread can block on: resolve discards
// the result text and releases the semaphore. A rejection ends the process, because the caller
// would otherwise wait forever in acquire.
class SignalingResponder : public lumeno::CallResponder {
 public:
  explicit SignalingResponder(std::binary_semaphore& answered) : answered_(answered) {}
  void resolve(std::string) override { answered_.release(); }
  void reject(std::string message) override {
    std::fprintf(stderr, "unexpected rejection: %s\n", message.c_str());
    std::abort();
  }

 private:
  // Held by reference, so the semaphore must outlive the responder; measure declares it outside
  // its call loop for that.
  std::binary_semaphore& answered_;
};

struct Figures {
  double calls_per_second;
  double p50_us;
  double p99_us;
};

// Starts one thread per caller, and each sends its next call only after the previous one was
// answered, so at most `callers` calls are in flight. Expects at least one call in total, since
// the percentiles index into the merged samples.
Figures measure(lumeno::CommandDispatcher& dispatcher, int callers, int calls_per_caller) {
  // Sized before the threads start, so the outer vector never moves and each thread appends to its
  // own element without a lock.
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(callers));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int caller = 0; caller < callers; ++caller) {
    // `caller` is captured by value because the loop changes it while the threads run; the
    // references stay valid because the threads are joined before this function returns.
    threads.emplace_back([&, caller] {
      std::binary_semaphore answered(0);
      auto& mine = latencies[static_cast<std::size_t>(caller)];
      mine.reserve(static_cast<std::size_t>(calls_per_caller));
      for (int call = 0; call < calls_per_caller; ++call) {
        // Taken before the arguments text is built, so formatting and parsing the JSON count
        // towards the latency.
        const auto sent = Clock::now();
        const std::string arguments = "{\"n\":" + std::to_string(call) + "}";
        dispatcher.invoke(lumeno::CallRequest("bench_echo", lumeno::Json::parse(arguments),
                                              std::make_unique<SignalingResponder>(answered)));
        answered.acquire();
        mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      }
    });
  }
  // The samples may be read only after the joins, which also make the elapsed time cover the
  // slowest caller.
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
  std::sort(all.begin(), all.end());
  const auto percentile = [&](double p) {
    // The rank is rounded down, without interpolation: of 20000 samples, p99 takes index 19799
    // (0.99 * 19999 = 19799.01).
    return all[static_cast<std::size_t>(p * static_cast<double>(all.size() - 1))];
  };
  return {static_cast<double>(all.size()) / seconds, percentile(0.50), percentile(0.99)};
}

}  // namespace

int main(int argc, char** argv) {
  const int calls_per_caller = argc > 1 ? std::atoi(argv[1]) : 20000;
  lumeno::AppStates states;
  lumeno::TaskPool tasks;
  NullEvents events;
  NoChannels channels;
  lumeno::AppHandle app(states, tasks, events, channels, {});
  const lumeno::CommandTable table({lumeno::make_command(
      "bench_echo",
      [](std::uint32_t n) -> std::expected<std::uint32_t, std::string> { return n; },
      lumeno::Arg<std::uint32_t>{"n"})});
  // Declared last, so it is destroyed before the table, pool and handle it was built with.
  lumeno::CommandDispatcher dispatcher(table, tasks, app);

  measure(dispatcher, 1, 1000);  // warm up the pool's workers
  std::printf("| callers | calls/s | p50 (us) | p99 (us) |\n|---:|---:|---:|---:|\n");
  for (const int callers : {1, 8}) {
    const auto figures = measure(dispatcher, callers, calls_per_caller);
    std::printf("| %d | %.0f | %.1f | %.1f |\n", callers, figures.calls_per_second, figures.p50_us,
                figures.p99_us);
  }
  return 0;
}
