/*
 * Decides from environment variables and device files whether the web view should avoid
 * compositing. find_graphics_devices looks at the device folder once, and draw_without_compositing
 * weighs its result against the variables without touching the file system.
 */
#include "platform/graphics_rendering.h"

#include <string>
#include <system_error>

#include "platform/unicode_lowercase.h"

namespace lumeno::platform {
namespace {

// Mesa reads its boolean variables this way: "1", "y", "yes", "true" in any case.
bool mesa_true(const std::optional<std::string>& value) {
  if (!value) return false;
  const std::string text = lowercase_utf8(*value);
  return text == "1" || text == "y" || text == "yes" || text == "true";
}

// WebKit takes any value but "0" as set.
bool webkit_set(const std::optional<std::string>& value) { return value && !value->empty() && *value != "0"; }

}  // namespace

GraphicsDevices find_graphics_devices(const std::filesystem::path& dev_dir) {
  GraphicsDevices devices;
  std::error_code error;
  // A missing "dri" folder sets the error and skips the loop, leaving render_node false. increment
  // reports through the same error, where ++ would throw.
  for (std::filesystem::directory_iterator entry(dev_dir / "dri", error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD")) {
      devices.render_node = true;
      break;
    }
  }
  devices.nvidia_device = std::filesystem::exists(dev_dir / "nvidiactl", error);
  return devices;
}

// The order sets the priority: a forced compositing mode beats the software settings, and those
// beat the devices, so LIBGL_ALWAYS_SOFTWARE=1 gives true even with a render node.
bool draw_without_compositing(const Environment& environment, const GraphicsDevices& devices) {
  if (webkit_set(environment.get("WEBKIT_FORCE_COMPOSITING_MODE"))) return false;
  if (mesa_true(environment.get("LIBGL_ALWAYS_SOFTWARE"))) return true;
  const std::string gallium = lowercase_utf8(environment.get("GALLIUM_DRIVER").value_or(""));
  if (gallium == "llvmpipe" || gallium == "softpipe") return true;
  return !devices.render_node && !devices.nvidia_device;
}

}  // namespace lumeno::platform
