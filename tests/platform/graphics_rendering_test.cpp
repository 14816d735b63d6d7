/*
 * Checks the choice between drawing with and without compositing, and the device search that feeds
 * it. draw_without_compositing takes the variables and the devices as arguments, so a table can
 * pair them freely, whatever the machine running the test has. find_graphics_devices takes the
 * folder to search, which lets a temporary folder play the part of the system's device folder.
 */
#include "platform/graphics_rendering.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_helpers.h"

namespace lumeno::platform {
namespace {

TEST(GraphicsRendering, DrawsWithoutCompositingOnlyWhereOpenGlIsSoftware) {
  const GraphicsDevices none{};
  const GraphicsDevices render_node{.render_node = true};
  const GraphicsDevices nvidia{.nvidia_device = true};
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> variables;
    GraphicsDevices devices;
    bool without;
  };
  // The forced mode outranks the hardware: with no device the answer is true, yet
  // WEBKIT_FORCE_COMPOSITING_MODE=1 turns it to false. A value of 0 counts as not forcing, so the
  // devices decide again.
  const Case cases[] = {
      {"no graphics device", {}, none, true},
      {"a render node", {}, render_node, false},
      {"NVIDIA's driver without a render node", {}, nvidia, false},
      {"software forced over a GPU", {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, render_node, true},
      {"software forced, Mesa's spelling", {{"LIBGL_ALWAYS_SOFTWARE", "Yes"}}, render_node, true},
      {"software not forced", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, render_node, false},
      {"the software rasterizer chosen", {{"GALLIUM_DRIVER", "llvmpipe"}}, render_node, true},
      {"a hardware driver chosen", {{"GALLIUM_DRIVER", "radeonsi"}}, render_node, false},
      {"compositing forced by the user", {{"WEBKIT_FORCE_COMPOSITING_MODE", "1"}}, none, false},
      {"compositing force switched off", {{"WEBKIT_FORCE_COMPOSITING_MODE", "0"}}, none, true},
  };
  for (const Case& c : cases) {
    Environment environment;
    for (const auto& [name, value] : c.variables) environment.set(name, value);
    EXPECT_EQ(draw_without_compositing(environment, c.devices), c.without) << c.what;
  }
}

TEST(GraphicsRendering, FindsRenderNodesAndNvidiasDevice) {
  const test::TempDir dev;
  EXPECT_FALSE(find_graphics_devices(dev.path()).render_node);  // no dri folder at all

  dev.write("dri/card0");  // a display controller alone renders nothing
  GraphicsDevices found = find_graphics_devices(dev.path());
  EXPECT_FALSE(found.render_node);
  EXPECT_FALSE(found.nvidia_device);

  // Entries created by the test are enough to be found, so the search goes by name and place and
  // does not need working hardware.
  dev.write("dri/renderD128");
  dev.write("nvidiactl");
  found = find_graphics_devices(dev.path());
  EXPECT_TRUE(found.render_node);
  EXPECT_TRUE(found.nvidia_device);
}

}  // namespace
}  // namespace lumeno::platform
