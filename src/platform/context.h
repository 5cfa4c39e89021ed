#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "access.h"
#include "assets.h"

namespace vestrand::platform {

// Where below the application's own address the page posts a save, the workspace text as the request's body: the
// text then crosses without being copied as a script value. The security policy lets the page reach it.
inline constexpr std::string_view kPostedSavePath = "ipc/save_workspace";
// The header in which the page's bridge sends the run's save key: any other request to the address is refused unread,
// as the engine ends the program when it reads some bodies a script can send (a Blob's).
inline constexpr std::string_view kSaveKeyHeader = "X-Vestrand-Save-Key";

struct SemanticVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string internal_name;
};

struct WindowConfig {
  std::string label;
  std::string start_page;  // relative to the application's own origin
  std::string title;
  int width = 800;  // logical pixels
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool centred = false;
  bool resizable = true;
  // The window's colour until the page paints, in the light and the dark colour scheme (CSS colours).
  std::string background = "#ffffff";
  std::string dark_background = "#000000";
};

// Everything the platform layer needs to know about the application; built once, then read-only.
struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain; names the per-user folders
  std::string scheme;      // the custom scheme the pages are served on; also the bridge's name
  std::string page_global;  // the object injected into the application's own pages
  PackageInfo package;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  AssetTable assets;
  std::string_view default_icon_png;  // empty: the window gets no icon
  std::string save_dialog_title;
  std::string folder_dialog_title;
  AccessList access;
};

}  // namespace vestrand::platform
