/*
 * Works out the step from the process's present environment to a wanted one: names the wanted one
 * lacks are removed, and each of its entries is set, even if unchanged.
 */
#include "platform/child_environment.h"

#include <string>
#include <string_view>

namespace lumeno::platform {
namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

EnvironmentChanges environment_for_child(const Environment& base) {
  EnvironmentChanges changes;
  for (const auto& entry : platform::Environment::current().entries()) {
    const auto name = name_of(entry);
    if (!base.get(name)) changes.remove(std::string(name));
  }
  for (const auto& entry : base.entries()) {
    const auto name = name_of(entry);
    // "A=b=c" gives the name "A" and the value "b=c": only the first "=" separates.
    changes.set(std::string(name), std::string(entry.substr(name.size() + 1)));
  }
  return changes;
}

}  // namespace lumeno::platform
