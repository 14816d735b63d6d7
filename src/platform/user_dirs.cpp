#include "platform/user_dirs.h"

namespace lumeno::platform {
namespace {

std::optional<std::filesystem::path> absolute_variable(const Environment& environment,
                                                       std::string_view name) {
  auto value = environment.get(name);
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

}  // namespace

std::optional<std::filesystem::path> home_dir(const Environment& environment) {
  return absolute_variable(environment, "HOME");
}

std::optional<std::filesystem::path> config_home(const Environment& environment) {
  // The XDG rules say a relative XDG_CONFIG_HOME is invalid and must be ignored.
  if (auto configured = absolute_variable(environment, "XDG_CONFIG_HOME")) return configured;
  if (auto home = home_dir(environment)) return *home / ".config";
  return std::nullopt;
}

std::optional<std::filesystem::path> data_home(const Environment& environment) {
  // As for the config folder, a relative XDG_DATA_HOME must be ignored.
  if (auto configured = absolute_variable(environment, "XDG_DATA_HOME")) return configured;
  if (auto home = home_dir(environment)) return *home / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> documents_dir(const Environment& environment) {
  if (auto home = home_dir(environment)) return *home / "Documents";
  return std::nullopt;
}

}  // namespace lumeno::platform
