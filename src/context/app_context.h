#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "context/capability.h"
#include "lib/json.h"

namespace lumeno::context {

// The run-time settings the context needs.
struct ContextSettings {
  // The product web service's base address, without a trailing "/".
  std::string service_base_url;
  // The public key that update signatures are checked with; may be empty.
  std::string updater_public_key;
};

// What the window layer needs to create one window.
struct WindowConfig {
  std::string label;
  std::string title;
  double width = 0.0;
  double height = 0.0;
  double min_width = 0.0;
  double min_height = 0.0;
  // The start page, relative to the application's own origin.
  std::string url;
  // What the window lets the user do with it. The window is created shown,
  // focused, neither maximised nor full-screen: nothing here says otherwise.
  bool resizable = false;
  bool closable = false;
  bool decorations = false;
};

// Carried from the build configuration; a release build uses neither.
struct BuildSettings {
  std::string dev_url;
  std::string frontend_dist;
};

struct PackageVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
};

struct PackageInfo {
  std::string name;
  PackageVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Everything fixed about the application, built once at start and read-only
// afterwards. The window layer takes the window list, the capability, the
// assets and the icon from here; the page's Content-Security-Policy and the
// custom scheme's origin are the window layer's own.
struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  BuildSettings build;
  // Each plugin's settings by plugin name.
  std::map<std::string, Json, std::less<>> plugins;
  PackageInfo package;
  // The capability of the window "main", from app-config/capabilities/main.json.
  Capability capability;
  // The embedded front end. A table of views into constant data: copying it
  // copies no file.
  assets::AssetTable assets;
  // The PNG bytes of the default window icon; filled by the caller, empty here.
  std::span<const std::uint8_t> window_icon_png;
};

// Builds the context without any I/O. Throws std::runtime_error when the
// compiled-in capability cannot be read, which only a broken build can cause.
AppContext build_app_context(assets::AssetTable assets, ContextSettings settings);

// build_app_context with its failure as a value, for the window layer, which
// runs it on a thread of its own (with an 8 MiB stack) and ends the program
// with exit status 101 when it fails.
std::expected<AppContext, std::string> make_app_context(assets::AssetTable assets,
                                                        ContextSettings settings);

}  // namespace lumeno::context
