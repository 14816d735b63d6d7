/*
 * Assembles the application's fixed description from constants, two run-time settings and the
 * compiled-in capability text. build_app_context does the work and throws on a bad capability;
 * make_app_context wraps it and hands the failure back as a string.
 */
#include "context/app_context.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "context/main_capability_json.h"
#include "platform/app_identity.h"

namespace lumeno::context {
namespace {

WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  window.title = "Lumeno";
  window.width = 1280.0;
  window.height = 800.0;
  window.min_width = 900.0;
  window.min_height = 600.0;
  window.url = "index.html";
  window.resizable = true;
  window.closable = true;
  window.decorations = true;
  return window;
}

std::map<std::string, Json, std::less<>> plugin_settings(const ContextSettings& settings) {
  std::map<std::string, Json, std::less<>> plugins;
  plugins.emplace("deep-link", Json{{"desktop", {{"schemes", Json::array({"lumeno"})}}}});
  plugins.emplace("shell", Json{{"open", true}});
  // The path is appended as is, so a base address ending in "/" would produce
  // "//api/releases/latest". An empty key is passed on unchanged.
  plugins.emplace(
      "updater",
      Json{{"endpoints", Json::array({settings.service_base_url + "/api/releases/latest"})},
           {"pubkey", settings.updater_public_key}});
  return plugins;
}

}  // namespace

AppContext build_app_context(assets::AssetTable assets, ContextSettings settings) {
  // Parsed before anything else is filled in, so a bad capability ends the build at once with the
  // parser's own message.
  auto capability = parse_capability(main_capability_json());
  if (!capability) throw std::runtime_error(capability.error());

  AppContext context;
  context.product_name = "Lumeno";
  context.version = "0.5.0";
  context.identifier = std::string(platform::kAppIdentifier);
  context.windows = {main_window()};
  context.build = BuildSettings{"http://localhost:5173/", "../dist"};
  context.plugins = plugin_settings(settings);
  context.package = PackageInfo{"Lumeno", PackageVersion{0, 5, 0}, "you",
                                "Lumeno \u2014 A Desktop LaTeX Editor", "lumeno"};
  context.capability = std::move(*capability);
  context.assets = assets;
  return context;
}

std::expected<AppContext, std::string> make_app_context(assets::AssetTable assets,
                                                        ContextSettings settings) {
  try {
    return build_app_context(assets, std::move(settings));
  } catch (const std::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace lumeno::context
