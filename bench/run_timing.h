#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace lumeno::bench {

struct Figures {
  double median_ms;
  double max_ms;
};

// Runs `work` once to warm up (caches filled as an earlier call would have
// left them), then `runs` times, and gives the median and slowest run.
inline Figures measure(int runs, const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  work();
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

inline void report(const char* what, const Figures& figures) {
  std::printf("%-44s median %8.2f ms   max %8.2f ms\n", what, figures.median_ms, figures.max_ms);
}

}  // namespace lumeno::bench
