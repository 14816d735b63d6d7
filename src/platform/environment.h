#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::platform {

// A copy of a set of environment variables. The program never changes its own
// environment (setenv is not thread-safe); child environments are built from a
// copy instead, and code that reads variables takes an Environment so tests can
// hand it any values.
class Environment {
 public:
  Environment() = default;
  // The program's environment as it is now.
  static Environment current();

  std::optional<std::string> get(std::string_view name) const;
  void set(std::string name, std::string value);
  void remove(std::string_view name);

  // "NAME=value" entries, for a child process.
  std::vector<std::string> entries() const;

 private:
  std::map<std::string, std::string, std::less<>> variables_;
};

// Changes applied to the program's environment for one child process, in order.
class EnvironmentChanges {
 public:
  EnvironmentChanges& set(std::string name, std::string value);
  EnvironmentChanges& remove(std::string name);
  bool empty() const { return changes_.empty(); }
  void apply_to(Environment& environment) const;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> changes_;
};

}  // namespace lumeno::platform
