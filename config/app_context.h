#pragma once

#include <string>
#include <string_view>

#include "access.h"
#include "assets.h"
#include "context.h"

namespace vestrand::config {

inline constexpr std::string_view kProductName = "Vestrand";
inline constexpr std::string_view kVersion = "1.2.4";
inline constexpr std::string_view kIdentifier = "dk.vestrand.app";
inline constexpr std::string_view kScheme = "vestrand";
inline constexpr std::string_view kMainWindow = "main";

// The interface build output, generated at build time from the dist folder.
platform::AssetTable embedded_asset_table();
// The window icon (PNG), generated at build time from icons/.
std::string_view default_window_icon_png();

// The seven-directive policy sent with every document, before the script hashes are added.
std::string content_security_policy();
// The platform commands the application's own page in the main window may call.
platform::AccessList build_access_list();
// The whole constant description of the application; throws only if its own constants are malformed.
platform::AppContext build_app_context(platform::AssetTable assets);

}  // namespace vestrand::config
