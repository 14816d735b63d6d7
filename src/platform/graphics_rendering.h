#pragma once

#include <filesystem>

#include "platform/environment.h"

namespace lumeno::platform {

// The graphics devices the kernel offers this user. Without any, Mesa can only
// rasterize OpenGL on the processor (llvmpipe).
struct GraphicsDevices {
  bool render_node = false;    // a DRM render node, /dev/dri/renderD*
  bool nvidia_device = false;  // the proprietary NVIDIA driver, which may bring no render node
};

GraphicsDevices find_graphics_devices(const std::filesystem::path& dev_dir = "/dev");

// Whether the web view should draw without compositing layers. With OpenGL in
// software, composited drawing recomposes the whole window on the processor for
// every frame (a blinking caret keeps two cores busy) and copies each frame into
// the X server; WebKit's own drawing repaints only what changed. With a GPU,
// WebKit's default stays. WEBKIT_FORCE_COMPOSITING_MODE, set by the user, keeps
// the default too.
bool draw_without_compositing(const Environment& environment, const GraphicsDevices& devices);

}  // namespace lumeno::platform
