#include "app_context.h"

namespace vestrand::config {

platform::AccessList build_access_list() {
  static constexpr const char* granted[] = {
      "dialog_pick_folder",  "dialog_save",           "file_write",
      "webview_set_zoom",    "window_close",          "window_close_listen",
      "window_close_unlisten", "window_destroy",      "window_state_save",
  };
  platform::AccessList access;
  for (const char* command : granted) {
    platform::PlatformGrant grant;
    grant.windows = {std::string(kMainWindow)};
    grant.origin.kind = platform::OriginKind::local;
    access.allowed[command].push_back(grant);
  }
  access.app_commands_checked = false;
  return access;
}

}  // namespace vestrand::config
