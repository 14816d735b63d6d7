/*
 * Checks the fixed description of the application that make_app_context assembles from an asset
 * table and the service settings. The tests build a context through one helper and compare its
 * identity, its window, its plugin settings and its capability with literal values, so a changed
 * constant has to be changed here as well.
 */
#include "context/app_context.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lumeno::context {
namespace {

// Has static storage because the context keeps a view of these bytes, which must outlive the
// helper that builds the table.
constexpr std::array<std::uint8_t, 3> kBlob = {1, 2, 3};

AppContext built(ContextSettings settings = {"https://service.example", "KEY TEXT"}) {
  assets::AssetTable table{};
  table.key = 42;
  table.blob = kBlob;
  auto context = make_app_context(table, std::move(settings));
  EXPECT_TRUE(context.has_value()) << context.error();
  // After a failed build the test goes on with an empty context, so the recorded error is followed
  // by plain mismatches and not by an access to a missing value.
  return std::move(context).value_or(AppContext{});
}

TEST(AppContext, CarriesTheApplicationsIdentityAndPackage) {
  const AppContext context = built();
  EXPECT_EQ(context.product_name, "Lumeno");
  EXPECT_EQ(context.version, "0.5.0");
  EXPECT_EQ(context.identifier, "app.lumeno.desktop");
  EXPECT_EQ(context.build.dev_url, "http://localhost:5173/");
  EXPECT_EQ(context.build.frontend_dist, "../dist");

  EXPECT_EQ(context.package.name, "Lumeno");
  EXPECT_EQ(context.package.version.major, 0u);
  EXPECT_EQ(context.package.version.minor, 5u);
  EXPECT_EQ(context.package.version.patch, 0u);
  EXPECT_EQ(context.package.authors, "you");
  EXPECT_EQ(context.package.package_name, "lumeno");
  // The dash is U+2014 in UTF-8 (E2 80 94), not a hyphen.
  EXPECT_EQ(context.package.description, "Lumeno \xE2\x80\x94 A Desktop LaTeX Editor");
  // The text has 31 characters, but the dash takes three bytes, so the size in bytes is 33.
  EXPECT_EQ(context.package.description.size(), 33u);
}

TEST(AppContext, HasExactlyTheMainWindow) {
  const AppContext context = built();
  // Has to stop the test on a mismatch, since front on an empty vector is undefined.
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig& window = context.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Lumeno");
  EXPECT_EQ(window.width, 1280.0);
  EXPECT_EQ(window.height, 800.0);
  EXPECT_EQ(window.min_width, 900.0);
  EXPECT_EQ(window.min_height, 600.0);
  EXPECT_EQ(window.url, "index.html");
  // The flags the window applies to itself.
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.closable);
  EXPECT_TRUE(window.decorations);
}

TEST(AppContext, PluginSettingsTakeTheServiceAddressAndKey) {
  // The address is given without a final slash, and the release path is appended to it to form the
  // single endpoint.
  const AppContext context = built({"http://127.0.0.1:8080", ""});
  ASSERT_EQ(context.plugins.size(), 3u);
  EXPECT_EQ(context.plugins.at("deep-link"), Json::parse(R"({"desktop":{"schemes":["lumeno"]}})"));
  EXPECT_EQ(context.plugins.at("shell"), Json::parse(R"({"open":true})"));
  EXPECT_EQ(
      context.plugins.at("updater"),
      Json::parse(R"({"endpoints":["http://127.0.0.1:8080/api/releases/latest"],"pubkey":""})"));

  // The key holds a real line break here, while the raw JSON text below spells it as an escape;
  // parsing makes the two equal, so the break must survive in the setting.
  const AppContext keyed = built({"https://service.example", "untrusted comment: key\nRWQ="});
  EXPECT_EQ(keyed.plugins.at("updater"),
            Json::parse(R"({"endpoints":["https://service.example/api/releases/latest"],)"
                        R"("pubkey":"untrusted comment: key\nRWQ="})"));
}

TEST(AppContext, KeepsTheAssetTableAndTheCapability) {
  const AppContext context = built();
  EXPECT_EQ(context.assets.key, 42u);
  // A view of the same bytes, not a copy.
  EXPECT_EQ(context.assets.blob.data(), kBlob.data());
  EXPECT_TRUE(context.window_icon_png.empty());
  EXPECT_EQ(context.capability.windows, std::vector<std::string>{"main"});
  // The capability must be usable as delivered: a local page in the window labelled main may ask
  // for the version.
  EXPECT_TRUE(check_plugin_command(context.capability, "plugin:app|version", {true, "main"}));
}

}  // namespace
}  // namespace lumeno::context
