#include "context/app_context.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tessarka::embedded {
extern const EmbeddedFileData fixture_site;
}

namespace tessarka {
namespace {

TEST(AppContext, CarriesTheCompiledConfiguration) {
    const AppContext ctx = app_context_with_files(embedded::fixture_site);
    const CompiledConfig& c = ctx.config();
    EXPECT_EQ(c.identifier, "com.corvane.search.prod");
    EXPECT_EQ(c.product_name, "Tessarka");
    EXPECT_EQ(c.version, "0.1.18");
    EXPECT_EQ(ctx.package().name, "Tessarka");
    EXPECT_EQ(ctx.package().version.to_string(), c.version);
    EXPECT_EQ(c.deep_link_schemes, std::vector<std::string>{"tessarka"});
    EXPECT_FALSE(c.security.csp.has_value());
    EXPECT_TRUE(c.global_page_api);
    EXPECT_EQ(ctx.grants().admits_dev_origins(), kDevBuild);
    EXPECT_TRUE(ctx.files().get("/index.html").has_value());

    // The facility objects, key order included, as the updater and the link handler get them.
    const auto updater = nlohmann::ordered_json::parse(c.facility_settings.at("updater"));
    std::vector<std::string> keys;
    for (const auto& [k, value] : updater.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"createUpdaterArtifacts", "endpoints", "pubkey"}));
    EXPECT_EQ(updater["endpoints"].get<std::vector<std::string>>(), c.updater.endpoints);
    EXPECT_EQ(updater["pubkey"].get<std::string>(), c.updater.pubkey);
    EXPECT_EQ(c.facility_settings.at("deep-link"), R"({"desktop":{"schemes":["tessarka"]}})");
}

TEST(AppContext, DefaultWindowIconIs32By32Rgba) {
    const WindowIcon icon = app_context().window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    // Transparent corner, opaque centre.
    EXPECT_EQ(icon.rgba[3], 0u);
    EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255u);
}

}  // namespace
}  // namespace tessarka
