/*
 * Pins what build_app_context makes from the embedded asset table: product identity, package
 * version, the single window, the content security policy and the icon. The expected values are
 * literals, so an intended change to any of them has to be made here too.
 */
#include <gtest/gtest.h>

#include "app_context.h"

namespace vestrand::config {
namespace {

TEST(AppContext, IdentityWindowAndPolicy) {
  const platform::AppContext context = build_app_context(embedded_asset_table());
  EXPECT_EQ(context.product_name, "Vestrand");
  EXPECT_EQ(context.version, "1.2.4");
  EXPECT_EQ(context.identifier, "dk.vestrand.app");
  EXPECT_EQ(context.package.name, "Vestrand");
  EXPECT_EQ(context.package.description, "Local visual process planning");
  EXPECT_EQ(context.package.internal_name, "vestrand");
  EXPECT_EQ(context.package.authors, "");
  EXPECT_EQ(context.package.version.major, 1);
  EXPECT_EQ(context.package.version.minor, 2);
  EXPECT_EQ(context.package.version.patch, 4);

  // Fatal, unlike the checks above, because windows[0] on an empty list would be undefined
  // behaviour.
  ASSERT_EQ(context.windows.size(), 1u);
  const platform::WindowConfig& main = context.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.title, "Vestrand");
  EXPECT_EQ(main.start_page, "index.html");
  EXPECT_EQ(std::make_pair(main.width, main.height), std::make_pair(1440, 940));
  EXPECT_EQ(std::make_pair(main.min_width, main.min_height), std::make_pair(960, 640));
  EXPECT_TRUE(main.centred);
  EXPECT_TRUE(main.resizable);

  // The adjacent literals join into one string that must match exactly, so directive order and the
  // space ending each piece count.
  EXPECT_EQ(context.content_security_policy,
            "default-src 'self'; connect-src vestrand-ipc: http://vestrand-ipc.localhost vestrand://localhost/ipc/save_workspace; "
            "img-src 'self' asset: http://vestrand-asset.localhost blob: data:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self'; script-src 'self'; object-src 'none'; form-action 'none'");
  EXPECT_FALSE(context.default_icon_png.empty());
  // The hex escape stops at P, which is no hex digit, leaving the byte 0x89 and then "PNG".
  EXPECT_TRUE(context.default_icon_png.starts_with("\x89PNG"));
}

}  // namespace
}  // namespace vestrand::config
