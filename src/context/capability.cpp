/*
 * Reads the capability text into a Capability and decides plugin calls against it.
 * parse_capability checks the shape strictly and returns the first mismatch as an error, so a
 * Capability exists only for text that passed in full. check_plugin_command then splits the called
 * name, looks it up in the allowed map and matches the window label with matches_glob; a call
 * passes only if each of these steps succeeds.
 */
#include "context/capability.h"

#include <initializer_list>

#include "lib/json.h"

namespace lumeno::context {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Returning std::unexpected rather than a full result lets functions with different value types
// share this, as it converts to each of their return types.
std::unexpected<std::string> shape_error(std::string_view what) {
  return std::unexpected("capability: " + std::string(what));
}

std::expected<std::vector<std::string>, std::string> read_strings(const Json& value,
                                                                  std::string_view where) {
  if (!value.is_array()) return shape_error(std::string(where) + " is not a list");
  std::vector<std::string> strings;
  for (const auto& item : value) {
    if (!item.is_string()) return shape_error(std::string(where) + " holds a non-string");
    strings.push_back(item.get<std::string>());
  }
  return strings;
}

// A misspelt member would otherwise be dropped in silence, and with it a grant
// or a limit the data meant to set.
std::expected<void, std::string> only_members(const Json& object, std::string_view where,
                                              std::initializer_list<std::string_view> names) {
  for (const auto& [name, value] : object.items()) {
    bool known = false;
    for (const auto candidate : names) known = known || name == candidate;
    if (!known) return shape_error(std::string(where) + " has an unknown member \"" + name + "\"");
  }
  // With the loop above, this makes the members exactly the listed ones, so callers can use at()
  // afterwards without it throwing for a missing member.
  for (const auto name : names) {
    if (!object.contains(name)) {
      return shape_error(std::string(where) + " lacks \"" + std::string(name) + "\"");
    }
  }
  return {};
}

// Both lists must be present and must be empty, so the scope returned on success is the default
// one.
std::expected<FsScope, std::string> read_fs_scope(const Json& scopes) {
  if (!scopes.is_object()) return shape_error("scopes is not an object");
  if (auto members = only_members(scopes, "scopes", {"fs"}); !members) {
    return std::unexpected(members.error());
  }
  const Json& fs = scopes.at("fs");
  if (!fs.is_object()) return shape_error("scopes.fs is not an object");
  if (auto members = only_members(fs, "scopes.fs", {"allow", "deny"}); !members) {
    return std::unexpected(members.error());
  }
  FsScope scope;
  auto allow = read_strings(fs.at("allow"), "scopes.fs.allow");
  if (!allow) return std::unexpected(allow.error());
  auto deny = read_strings(fs.at("deny"), "scopes.fs.deny");
  if (!deny) return std::unexpected(deny.error());
  // No path pattern is understood here, so a granted path could only be
  // misread: refuse the data rather than guess.
  if (!allow->empty() || !deny->empty()) return shape_error("fs path patterns are not supported");
  return scope;
}

}  // namespace

std::expected<Capability, std::string> parse_capability(std::string_view json_text) {
  // The final false turns parse exceptions off: malformed text yields a discarded value, tested
  // next.
  const Json document = Json::parse(json_text, nullptr, false);
  if (document.is_discarded()) return shape_error("not valid JSON");
  if (!document.is_object()) return shape_error("not an object");
  if (auto members =
          only_members(document, "capability", {"context", "windows", "allow", "scopes"});
      !members) {
    return std::unexpected(members.error());
  }

  Capability capability;
  // A value of another type, such as a number, compares unequal to the string and is refused by
  // the same test.
  if (document.at("context") != "local") return shape_error("context is not \"local\"");
  capability.context = ExecutionContext::local;

  auto windows = read_strings(document.at("windows"), "windows");
  if (!windows) return std::unexpected(windows.error());
  if (windows->empty()) return shape_error("windows is empty");
  capability.windows = std::move(*windows);

  const Json& allow = document.at("allow");
  if (!allow.is_object()) return shape_error("allow is not an object");
  for (const auto& [plugin, commands] : allow.items()) {
    auto names = read_strings(commands, "allow." + plugin);
    if (!names) return std::unexpected(names.error());
    // Creates the plugin's entry even when its list is empty; such a plugin is known but has no
    // callable command.
    auto& allowed = capability.allowed[plugin];
    for (auto& name : *names) {
      // insert reports false in `second` when the name is already in the set, which is how a
      // repeat is noticed.
      if (!allowed.insert(std::move(name)).second) {
        return shape_error("allow." + plugin + " names a command twice");
      }
    }
  }

  auto fs_scope = read_fs_scope(document.at("scopes"));
  if (!fs_scope) return std::unexpected(fs_scope.error());
  capability.fs_scope = std::move(*fs_scope);
  return capability;
}

std::expected<PluginCommandName, std::string> split_plugin_command(std::string_view full_name) {
  const auto not_found = [&] {
    return std::unexpected("Command " + std::string(full_name) + " not found");
  };
  if (!full_name.starts_with(kPluginPrefix)) return not_found();
  const std::string_view rest = full_name.substr(kPluginPrefix.size());
  const auto bar = rest.find('|');
  // The first bar splits the name. "plugin:shell|open" leaves "shell|open" with the bar at 5 of 10
  // bytes, giving "shell" and "open"; a second bar would stay in the command. A bar at either end
  // would leave an empty part.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return not_found();
  return PluginCommandName{rest.substr(0, bar), rest.substr(bar + 1)};
}

std::expected<void, std::string> check_plugin_command(const Capability& capability,
                                                      std::string_view full_name,
                                                      const CallOrigin& origin) {
  // Every refusal has the same text, a malformed name included, so the caller cannot tell which
  // condition failed.
  const auto refused = [&] {
    return std::unexpected("Command " + std::string(full_name) + " not allowed by ACL");
  };
  const auto name = split_plugin_command(full_name);
  if (!name) return refused();
  const auto plugin = capability.allowed.find(name->plugin);
  // The end() test must come first, because the second half dereferences the iterator.
  if (plugin == capability.allowed.end() || !plugin->second.contains(name->command)) {
    return refused();
  }
  // The one grant: local pages only (the context is always local), in a window the patterns name.
  if (!origin.local) return refused();
  // One matching pattern is enough; a label that matches none falls through to the refusal.
  for (const auto& pattern : capability.windows) {
    if (matches_glob(pattern, origin.window_label)) return {};
  }
  return refused();
}

bool matches_glob(std::string_view pattern, std::string_view text) {
  // Greedy matching that, on a mismatch, lets the last "*" take one more
  // byte: linear in practice, never exponential.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    // Tested before the byte comparison so that a "*" in the pattern remains a wildcard even where
    // the text has a "*" too.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      // The star first takes nothing; star_text marks where the text after it begins and moves on
      // only when a later mismatch comes back here.
      star_text = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Retries from just after the star. For "a*bc" and "abbc", the c fails against the second b,
      // so t goes back to 2 and "bc" then matches to the end.
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over after trailing stars are skipped still needs bytes the text no longer has,
  // so it is no match.
  return p == pattern.size();
}

}  // namespace lumeno::context
