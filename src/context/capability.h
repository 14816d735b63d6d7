#pragma once

#include <expected>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::context {

// Where the calling page comes from. Only pages on the application's own
// origin are ever granted anything.
enum class ExecutionContext { local };

// The paths the file-access plugin may touch. parse_capability refuses any
// granted path, so both lists are always empty.
struct FsScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// What the pages of the matching windows may call among the plugin commands,
// resolved once from app-config/capabilities/main.json and fixed afterwards.
struct Capability {
  ExecutionContext context = ExecutionContext::local;
  // Window label patterns: "*" stands for any run of characters, "?" for one.
  std::vector<std::string> windows;
  // Allowed command names by plugin name; nothing is denied.
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> allowed;
  FsScope fs_scope;
};

// Who makes a plugin call: whether the page is on the application's own origin
// and the label of the window it is shown in.
struct CallOrigin {
  bool local = false;
  std::string_view window_label;
};

struct PluginCommandName {
  std::string_view plugin;
  std::string_view command;
};

// The capability compiled into the program. Fails with the reason when the
// text is not a capability: a broken build, since the text is fixed then.
std::expected<Capability, std::string> parse_capability(std::string_view json_text);

// "plugin:<plugin>|<command>" split in its two non-empty parts; any other
// name fails with "Command <name> not found". The parts view into `full_name`.
std::expected<PluginCommandName, std::string> split_plugin_command(std::string_view full_name);

// The check made for every plugin command a page calls. Passes when the
// command is allowed and the call comes from a local page in a window whose
// label matches one of the capability's patterns; fails with
// "Command <full name> not allowed by ACL" otherwise.
std::expected<void, std::string> check_plugin_command(const Capability& capability,
                                                      std::string_view full_name,
                                                      const CallOrigin& origin);

// Whether `text` matches `pattern`, where "*" stands for any run of characters
// (none included) and "?" for exactly one byte; every other byte stands for itself.
bool matches_glob(std::string_view pattern, std::string_view text);

}  // namespace lumeno::context
