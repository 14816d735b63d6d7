/*
 * Takes a snapshot of the process's variables into a sorted map that can be read and edited
 * without touching the process itself. EnvironmentChanges only records edits; apply_to later
 * replays them on an Environment, and entries() turns the result back into "NAME=value" strings.
 */
#include "platform/environment.h"

#include <unistd.h>

namespace lumeno::platform {

Environment Environment::current() {
  Environment environment;
  // The array pointer itself can be null, for example after clearenv().
  for (char** entry = ::environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    // The first "=" splits the entry, so "A=b=c" gives A the value "b=c".
    if (equals == std::string_view::npos || equals == 0) continue;
    // emplace keeps the value already stored, so the first of two entries with one name wins.
    environment.variables_.emplace(std::string(text.substr(0, equals)),
                                   std::string(text.substr(equals + 1)));
  }
  return environment;
}

std::optional<std::string> Environment::get(std::string_view name) const {
  const auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

void Environment::set(std::string name, std::string value) {
  variables_.insert_or_assign(std::move(name), std::move(value));
}

void Environment::remove(std::string_view name) {
  const auto found = variables_.find(name);
  if (found != variables_.end()) variables_.erase(found);
}

std::vector<std::string> Environment::entries() const {
  std::vector<std::string> entries;
  entries.reserve(variables_.size());
  for (const auto& [name, value] : variables_) entries.push_back(name + "=" + value);
  return entries;
}

EnvironmentChanges& EnvironmentChanges::set(std::string name, std::string value) {
  changes_.emplace_back(std::move(name), std::move(value));
  return *this;
}

EnvironmentChanges& EnvironmentChanges::remove(std::string name) {
  changes_.emplace_back(std::move(name), std::nullopt);
  return *this;
}

// Later changes win: set("A", "1") followed by remove("A") leaves A unset.
void EnvironmentChanges::apply_to(Environment& environment) const {
  for (const auto& [name, value] : changes_) {
    if (value) {
      environment.set(name, *value);
    } else {
      environment.remove(name);
    }
  }
}

}  // namespace lumeno::platform
