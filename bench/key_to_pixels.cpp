// Time from a key press to the window's pixels changing, as the X server sees
// both: the key goes in through XTEST, as from a keyboard, and the answer is the
// first drawing into the screen afterwards that is wider than a caret. Nothing
// in the page takes part, so the figure includes the window process, the web
// process and the copy of their drawing into the display.
//
//   key_to_pixels [--keys N] [--gap-ms MS] [--min-width PX] [--ignore-below Y]
//
// Prints one time in milliseconds per key, then a line with their median. Run
// it on the display of a window that has the keyboard focus (an editor with its
// caret placed). Drawings no wider than --min-width pixels (a caret, its
// blinking) and drawings starting at or below --ignore-below (a status bar) do
// not count.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

class DamageWatch {
 public:
  DamageWatch(Display* display, Drawable drawable)
      : display_(display), damage_(XDamageCreate(display, drawable, XDamageReportRawRectangles)) {}
  ~DamageWatch() { XDamageDestroy(display_, damage_); }
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

 private:
  Display* display_;
  Damage damage_;
};

struct Options {
  int keys = 40;
  int gap_ms = 150;
  int min_width = 6;
  int ignore_below = 1 << 30;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const int value = std::atoi(argv[i + 1]);
    if (name == "--keys") options.keys = value;
    else if (name == "--gap-ms") options.gap_ms = value;
    else if (name == "--min-width") options.min_width = value;
    else if (name == "--ignore-below") options.ignore_below = value;
    else return std::nullopt;
  }
  if (argc % 2 == 0) return std::nullopt;
  return options;
}

void drain_events(Display* display) {
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

// Waits for a drawing that counts, up to `limit`; the time it arrived, if any.
std::optional<Clock::time_point> wait_for_drawing(Display* display, int damage_event, const Options& options,
                                                  Clock::time_point limit) {
  while (Clock::now() < limit) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damage_event + XDamageNotify) continue;
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (damage.area.width > options.min_width && damage.area.y < options.ignore_below) return Clock::now();
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(std::max<long long>(left, 1)));
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: key_to_pixels [--keys N] [--gap-ms MS] [--min-width PX] [--ignore-below Y]\n");
    return 2;
  }
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "key_to_pixels: cannot open the display\n");
    return 1;
  }
  int damage_event = 0;
  int damage_error = 0;
  int xtest_event = 0;
  int xtest_error = 0;
  int major = 0;
  int minor = 0;
  if (!XDamageQueryExtension(display.get(), &damage_event, &damage_error) ||
      !XTestQueryExtension(display.get(), &xtest_event, &xtest_error, &major, &minor)) {
    std::fprintf(stderr, "key_to_pixels: the display lacks DAMAGE or XTEST\n");
    return 1;
  }
  const DamageWatch watch(display.get(), DefaultRootWindow(display.get()));
  const KeyCode key = XKeysymToKeycode(display.get(), XK_x);

  std::vector<double> times;
  for (int i = 0; i < options->keys; ++i) {
    drain_events(display.get());
    const auto pressed = Clock::now();
    XTestFakeKeyEvent(display.get(), key, True, CurrentTime);
    XTestFakeKeyEvent(display.get(), key, False, CurrentTime);
    XFlush(display.get());
    const auto drawn = wait_for_drawing(display.get(), damage_event, *options, pressed + std::chrono::seconds(2));
    if (drawn) {
      const double ms = std::chrono::duration<double, std::milli>(*drawn - pressed).count();
      times.push_back(ms);
      std::printf("%.2f\n", ms);
    } else {
      std::printf("none\n");
    }
    std::this_thread::sleep_until(pressed + std::chrono::milliseconds(options->gap_ms));
  }
  if (times.empty()) return 1;
  std::sort(times.begin(), times.end());
  std::printf("median %.2f ms of %zu keys\n", times[times.size() / 2], times.size());
  return 0;
}
