// The baseline Lumeno's window is measured against: a plain GTK 3 window with
// one WebKitGTK 4.1 view and nothing else (no application object, no bridge,
// no core). Like Lumeno it serves its page from memory through a scheme of its
// own, so both pay the same loading path, and it writes the same start-up
// trace lines (LUMENO_STARTUP_TRACE=1), from the same code.
//
//   bare_webview_window [--hardware-acceleration=default|as-lumeno|never|always|on-demand] [--scroll-test]
//
// --scroll-test loads a tall page instead, scrolls it from a
// requestAnimationFrame loop for two seconds once loaded, prints what was
// delivered and quits. Without it the window stays open until it is killed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics_rendering.h"
#include "shell/startup_trace.h"

namespace {

constexpr const char* kScheme = "bench-app";
constexpr const char* kStartPage = "bench-app://localhost/index.html";
constexpr const char* kTallPage = "bench-app://localhost/tall.html";
// The same policy Lumeno sends with every file, so the page is parsed under
// the same rules.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' "
    "data:; font-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'none'";

// About 1 KB together, like a small application shell.
constexpr std::string_view kIndexHtml = R"(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Bare window</title>
<link rel="stylesheet" href="/style.css">
</head>
<body>
<header><h1>Bare window</h1><nav><a href="#a">Files</a> <a href="#b">Outline</a></nav></header>
<main>
<p>A small page served from memory through a custom scheme, as the baseline for start-up time and
memory of a window with one web view.</p>
<ul><li>One stylesheet</li><li>No script</li><li>No images</li></ul>
</main>
</body>
</html>
)";

constexpr std::string_view kStyleCss = R"(:root { color-scheme: light; font: 15px/1.5 sans-serif; }
body { margin: 0; background: #f6f6f4; color: #1d1d1b; }
header { display: flex; justify-content: space-between; align-items: center;
         padding: 8px 16px; background: #fff; border-bottom: 1px solid #ddd; }
h1 { font-size: 18px; margin: 0; }
nav a { color: #2753c7; margin-left: 12px; text-decoration: none; }
main { max-width: 720px; margin: 24px auto; padding: 0 16px; }
.card { background: #fff; border-radius: 8px; box-shadow: 0 1px 4px rgba(0, 0, 0, .15);
        margin: 12px 0; padding: 12px 16px; }
)";

// Cards with text, rounded corners and shadows: enough painting per frame
// that a renderer which cannot keep up shows it.
std::string tall_page_html() {
  std::string html =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tall page</title>"
      "<link rel=\"stylesheet\" href=\"/style.css\"></head><body><main>";
  for (int card = 1; card <= 400; ++card) {
    html += "<section class=\"card\"><h2>Section " + std::to_string(card) +
            "</h2><p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
            "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
            "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.</p></section>";
  }
  html += "</main></body></html>";
  return html;
}

// Runs in the page: scrolls at a constant speed for two seconds, one step per
// animation frame, and answers with what the frames looked like.
constexpr const char* kScrollScript = R"(
const limit = document.documentElement.scrollHeight - innerHeight;
const gaps = [];
return await new Promise(resolve => {
  let start = null, last = null;
  function step(now) {
    if (start === null) { start = last = now; }
    else { gaps.push(now - last); last = now; }
    window.scrollTo(0, Math.min(limit, (now - start) * 3));
    if (now - start < 2000) { requestAnimationFrame(step); return; }
    gaps.sort((a, b) => a - b);
    const at = q => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))];
    resolve(`frames=${gaps.length} elapsed_ms=${(last - start).toFixed(0)} ` +
            `median_gap_ms=${at(0.5).toFixed(1)} p95_gap_ms=${at(0.95).toFixed(1)} ` +
            `max_gap_ms=${gaps[gaps.length - 1].toFixed(1)} scrolled_px=${Math.round(scrollY)}`);
  }
  requestAnimationFrame(step);
});
)";

struct Options {
  std::optional<WebKitHardwareAccelerationPolicy> policy;  // none: WebKit's default
  bool policy_as_lumeno = false;  // the policy Lumeno chooses for this machine
  bool scroll_test = false;
};

const char* policy_name(WebKitHardwareAccelerationPolicy policy) {
  switch (policy) {
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND: return "on-demand";
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS: return "always";
    case WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER: return "never";
  }
  return "unknown";
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  constexpr std::string_view kPolicyFlag = "--hardware-acceleration=";
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (argument == "--scroll-test") {
      options.scroll_test = true;
    } else if (argument.starts_with(kPolicyFlag)) {
      const std::string_view value = argument.substr(kPolicyFlag.size());
      options.policy_as_lumeno = value == "as-lumeno";
      if (value == "default" || value == "as-lumeno") options.policy.reset();
      else if (value == "never") options.policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
      else if (value == "always") options.policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
      else if (value == "on-demand") options.policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
      else return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

struct Pages {
  std::string tall_html = tall_page_html();
};

void serve(WebKitURISchemeRequest* request, void* pages_pointer) {
  const auto& pages = *static_cast<const Pages*>(pages_pointer);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  std::string_view body;
  const char* content_type = "text/html";
  if (path == "/index.html") {
    body = kIndexHtml;
  } else if (path == "/tall.html") {
    body = pages.tall_html;
  } else if (path == "/style.css") {
    body = kStyleCss;
    content_type = "text/css";
  } else {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such page");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The texts live as long as the program, so the stream may borrow them.
  GInputStream* stream = g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, content_type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  soup_message_headers_append(headers, "Content-Type", content_type);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// State of one scroll measurement, alive for the whole main loop.
struct ScrollTest {
  WebKitWebView* view = nullptr;
  unsigned draws = 0;  // frames the view painted into the window
  unsigned draws_at_start = 0;
};

gboolean count_draw(GtkWidget*, cairo_t*, void* test_pointer) {
  ++static_cast<ScrollTest*>(test_pointer)->draws;
  return FALSE;
}

void on_scroll_finished(GObject* view, GAsyncResult* result, void* test_pointer) {
  auto& test = *static_cast<ScrollTest*>(test_pointer);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::fprintf(stderr, "[scroll] failed: %s\n", error->message);
    g_error_free(error);
  } else {
    char* text = jsc_value_to_string(value);
    std::fprintf(stderr, "[scroll] %s draws=%u\n", text, test.draws - test.draws_at_start);
    g_free(text);
    g_object_unref(value);
  }
  std::fflush(stderr);
  gtk_main_quit();
}

gboolean start_scrolling(void* test_pointer) {
  auto& test = *static_cast<ScrollTest*>(test_pointer);
  std::fprintf(stderr, "[scroll] start\n");
  std::fflush(stderr);
  test.draws_at_start = test.draws;
  webkit_web_view_call_async_javascript_function(test.view, kScrollScript, -1, nullptr, nullptr,
                                                 nullptr, nullptr, &on_scroll_finished, &test);
  return G_SOURCE_REMOVE;
}

// The same two trace points as Lumeno's window: first map, first finished load.
gboolean trace_first_map(GtkWidget* window, GdkEvent*, void*) {
  lumeno::shell::trace_startup_step("window mapped");
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<void*>(&trace_first_map), nullptr);
  return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, void* test_pointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  lumeno::shell::trace_startup_step("start page loaded");
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<void*>(&on_load_changed), test_pointer);
  // A second to settle, as a user would look before scrolling.
  if (test_pointer != nullptr) g_timeout_add(1000, &start_scrolling, test_pointer);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s [--hardware-acceleration=default|as-lumeno|never|always|on-demand] [--scroll-test]\n",
                 argv[0]);
    return 2;
  }

  Pages pages;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kScheme, &serve, &pages, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        kScheme);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);  // Lumeno's main window size
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  std::optional<WebKitHardwareAccelerationPolicy> policy = options->policy;
  if (options->policy_as_lumeno && lumeno::platform::draw_without_compositing(lumeno::platform::Environment::current(),
                                                                             lumeno::platform::find_graphics_devices())) {
    policy = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  }
  if (policy) webkit_settings_set_hardware_acceleration_policy(settings, *policy);
  std::fprintf(stderr, "[bare] hardware acceleration policy: %s%s\n",
               policy_name(webkit_settings_get_hardware_acceleration_policy(settings)),
               policy ? "" : " (WebKit's default)");

  ScrollTest test{view};
  if (lumeno::shell::startup_trace_enabled()) {
    g_signal_connect(window, "map-event", G_CALLBACK(&trace_first_map), nullptr);
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(&on_load_changed),
                   options->scroll_test ? &test : nullptr);
  if (options->scroll_test) {
    g_signal_connect_after(view, "draw", G_CALLBACK(&count_draw), &test);
  }

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, options->scroll_test ? kTallPage : kStartPage);
  gtk_main();
  return 0;
}
