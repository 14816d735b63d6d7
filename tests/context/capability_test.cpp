/*
 * Checks which plugin commands a page may call. The compiled JSON is parsed into a capability, and
 * check_plugin_command then weighs a command name and the origin of the call against it. Further
 * tests cover the parts this rests on: the parser's refusals, the splitting of
 * plugin:name|command, and the wildcard matching of window labels.
 */
#include "context/capability.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "context/main_capability_json.h"

namespace lumeno::context {
namespace {

// If the data does not parse, the failure is recorded and a default capability is returned, so the
// calling test carries on and reports its own mismatches too.
Capability main_capability() {
  auto capability = parse_capability(main_capability_json());
  EXPECT_TRUE(capability.has_value()) << capability.error();
  return capability.value_or(Capability{});
}

struct CheckCase {
  const char* name;
  std::string command;
  // Holds whether the page is local, then the label of the window it runs in.
  CallOrigin origin;
  bool allowed;
};

TEST(Capability, AllowsOnlyListedCommandsFromLocalPagesOfTheMainWindow) {
  const Capability capability = main_capability();
  const CallOrigin main{true, "main"};
  // The refused rows mostly differ from an allowed one in a single respect: the command, the
  // plugin, the origin or the label. For example, restart is granted to process, yet
  // plugin:shell|restart is refused, because names are looked up under their own plugin. The label
  // main2 shows that a pattern has to match the whole label and not just its beginning.
  const std::vector<CheckCase> cases = {
      {"window title", "plugin:window|title", main, true},
      {"window set_title", "plugin:window|set_title", main, true},
      {"window set_focus is not listed", "plugin:window|set_focus", main, false},
      {"process restart", "plugin:process|restart", main, true},
      {"process exit is not listed", "plugin:process|exit", main, false},
      {"unlisted plugin", "plugin:log|log", main, false},
      {"app shell_version", "plugin:app|shell_version", main, true},
      {"app service_url", "plugin:app|service_url", main, true},
      {"deep-link get_current", "plugin:deep-link|get_current", main, true},
      {"a command of another plugin", "plugin:shell|restart", main, false},
      {"case matters", "plugin:Window|title", main, false},
      {"remote page", "plugin:window|title", CallOrigin{false, "main"}, false},
      {"other window", "plugin:window|title", CallOrigin{true, "settings"}, false},
      {"label prefix only", "plugin:window|title", CallOrigin{true, "main2"}, false},
      {"empty label", "plugin:window|title", CallOrigin{true, ""}, false},
      {"not a plugin name", "window|title", main, false},
      {"program command", "load_app_config", main, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = check_plugin_command(capability, c.command, c.origin);
    if (c.allowed) {
      EXPECT_TRUE(checked.has_value()) << checked.error();
    } else {
      ASSERT_FALSE(checked.has_value());
      // The answer has the same form whatever the reason for the refusal. Even a name without the
      // plugin prefix gets this wording here, while split_plugin_command reports such a name as
      // not found.
      EXPECT_EQ(checked.error(), "Command " + c.command + " not allowed by ACL");
    }
  }
}

TEST(Capability, CompiledDataHoldsTheMainWindowsGrant) {
  const Capability capability = main_capability();
  EXPECT_EQ(capability.context, ExecutionContext::local);
  EXPECT_EQ(capability.windows, std::vector<std::string>{"main"});

  // Written out here as well, so a misspelt name in the data shows up.
  // clang-format off
  const std::map<std::string, std::set<std::string, std::less<>>, std::less<>> expected = {
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
               "version", "shell_version", "service_url"}},
      {"deep-link", {"get_current"}},
      {"dialog", {"ask", "confirm", "message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"fs", {"exists", "mkdir", "read", "read_dir", "read_file", "read_text_file",
              "read_text_file_lines", "read_text_file_lines_next", "write"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items",
                "new", "popup", "prepend", "remove", "remove_at", "set_accelerator",
                "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
                "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                "set_text", "text"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
      {"process", {"restart"}},
      {"resources", {"close"}},
      {"shell", {"open"}},
      {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
                "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                   "webview_size"}},
      {"window", {"get_all_windows", "scale_factor", "inner_position", "outer_position",
                  "inner_size", "outer_size", "is_fullscreen", "is_minimized", "is_maximized",
                  "is_focused", "is_decorated", "is_resizable", "is_maximizable", "is_minimizable",
                  "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
                  "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position",
                  "theme", "is_always_on_top", "internal_toggle_maximize", "set_title"}},
  };
  // clang-format on
  EXPECT_EQ(capability.allowed, expected);
  // The counts are stated apart from the names because a set silently merges a name listed twice
  // above; the size would then be one short of the number here. They add up to 111.
  const std::map<std::string, std::size_t> expected_counts = {
      {"app", 8},   {"deep-link", 1}, {"dialog", 5},  {"event", 4},   {"fs", 9},
      {"image", 5}, {"menu", 22},     {"path", 8},    {"process", 1}, {"resources", 1},
      {"shell", 1}, {"tray", 11},     {"updater", 4}, {"webview", 4}, {"window", 27},
  };
  std::map<std::string, std::size_t> counts;
  std::size_t total = 0;
  for (const auto& [plugin, commands] : capability.allowed) {
    counts[plugin] = commands.size();
    total += commands.size();
  }
  EXPECT_EQ(counts, expected_counts);
  EXPECT_EQ(total, 111u);
  // The fs commands are granted by name only: both path lists of the scope are empty in the
  // compiled data.
  EXPECT_TRUE(capability.fs_scope.allow.empty());
  EXPECT_TRUE(capability.fs_scope.deny.empty());
}

TEST(Capability, ParserRefusesDataItCouldMisread) {
  // Apart from the first text, these are complete documents with one defect, so a refusal can be
  // traced to it. The misspelt alow must not be passed over, or the capability would load with no
  // grants and no hint why. A repeated command is refused although a set would absorb it, and a
  // path in the fs scope is refused as well.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"not JSON", "{"},
      {"remote context",
       R"({"context":"remote","windows":["main"],"allow":{},"scopes":{"fs":{"allow":[],"deny":[]}}})"},
      {"misspelt member",
       R"({"context":"local","windows":["main"],"alow":{},"scopes":{"fs":{"allow":[],"deny":[]}}})"},
      {"no windows",
       R"({"context":"local","windows":[],"allow":{},"scopes":{"fs":{"allow":[],"deny":[]}}})"},
      {"command twice",
       R"({"context":"local","windows":["main"],"allow":{"a":["x","x"]},"scopes":{"fs":{"allow":[],"deny":[]}}})"},
      {"granted path",
       R"({"context":"local","windows":["main"],"allow":{},"scopes":{"fs":{"allow":["$HOME/**"],"deny":[]}}})"},
      {"non-string command",
       R"({"context":"local","windows":["main"],"allow":{"a":[1]},"scopes":{"fs":{"allow":[],"deny":[]}}})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const auto parsed = parse_capability(text);
    ASSERT_FALSE(parsed.has_value());
    // Just the prefix is compared, which leaves the parser free to word the details, while the
    // reader of a log can still tell where the error came from.
    EXPECT_TRUE(parsed.error().starts_with("capability: ")) << parsed.error();
  }
}

TEST(PluginCommandName, SplitsWellFormedNamesAndRejectsOthers) {
  const auto split = split_plugin_command("plugin:deep-link|get_current");
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->plugin, "deep-link");
  EXPECT_EQ(split->command, "get_current");

  // The first bar after the prefix ends the plugin name and later bars belong to the command, so
  // a|b|c gives a and b|c.
  const auto with_bar = split_plugin_command("plugin:a|b|c");
  ASSERT_TRUE(with_bar.has_value());
  EXPECT_EQ(with_bar->plugin, "a");
  EXPECT_EQ(with_bar->command, "b|c");

  // These lack the bar, the plugin name, the command or the exact lower-case prefix. Both sides of
  // the bar must be non-empty, and the error repeats the whole name as given.
  for (const char* name : {"plugin:", "plugin:window", "plugin:|title", "plugin:window|",
                           "window|title", "Plugin:window|title", "", "load_app_config"}) {
    SCOPED_TRACE(name);
    const auto refused = split_plugin_command(name);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "Command " + std::string(name) + " not found");
  }
}

TEST(WindowPattern, MatchesWithStarAndQuestionMark) {
  // A star stands for any run of characters, even none, and a question mark for exactly one, so
  // ?ain does not match ain. The match must cover the whole text: m*n fails on mainx. In a*b*c
  // against aXbYbZc the stars can take X and YbZ. A star in the text is an ordinary character: a*
  // does not match it, while *a must match *xa, which fails if the pattern's star is used up on
  // the equal character in the text.
  const std::vector<std::tuple<const char*, const char*, bool>> cases = {
      {"main", "main", true},     {"main", "mains", false},
      {"main", "mai", false},     {"*", "", true},
      {"*", "anything", true},    {"m*n", "main", true},
      {"m*n", "mainx", false},    {"?ain", "main", true},
      {"?ain", "ain", false},     {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false}, {"**", "x", true},
      {"main*", "main", true},    {"*", "*", true},
      {"a*", "*", false},         {"*a", "*xa", true},
  };
  for (const auto& [pattern, text, matches] : cases) {
    // Names both pattern and text in a failure, since the table has no case names.
    SCOPED_TRACE(std::string(pattern) + " ~ " + text);
    EXPECT_EQ(matches_glob(pattern, text), matches);
  }
}

}  // namespace
}  // namespace lumeno::context
