#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vestrand::platform {

enum class OriginKind { local, remote };

// Which pages a grant covers: the application's own, or remote pages matching a URL pattern.
struct OriginPattern {
  OriginKind kind = OriginKind::local;
  std::string url_pattern;  // remote only
};

struct PlatformGrant {
  std::optional<int> scope;           // index into AccessList::command_scopes
  std::vector<std::string> windows;   // window-label globs
  std::vector<std::string> webviews;  // web-view-label globs
  OriginPattern origin;
};

struct Scope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// The resolved permission table, built once with the application context and never changed.
struct AccessList {
  std::map<std::string, std::vector<PlatformGrant>, std::less<>> allowed;
  std::map<std::string, std::vector<PlatformGrant>, std::less<>> denied;
  std::map<int, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;
  bool app_commands_checked = false;
};

// Where a bridge call comes from.
struct CallSite {
  std::string window_label;
  std::string webview_label;
  OriginKind origin = OriginKind::remote;
  std::string url;
};

// What happens to a call: run the platform command, hand it to the host, or refuse it.
struct CallDecision {
  enum class Route { platform, host, refused };
  Route route = Route::refused;
  std::string error;  // set when refused
};

// Glob match with '*' and '?' (window and web-view label patterns).
bool glob_match(std::string_view pattern, std::string_view text);

// Local when the page URL lies under the application's own base URL (scheme and host compared exactly).
OriginKind classify_origin(std::string_view page_url, std::string_view app_base_url);

// Decides one call; `is_platform_command` says whether the name is one of the platform layer's own.
CallDecision decide_call(const AccessList& access, const CallSite& site, std::string_view command,
                         bool is_platform_command);

std::string not_allowed_error(std::string_view command);
std::string not_found_error(std::string_view command);
std::string forbidden_path_error(std::string_view path);

// The paths the user picked in this run's dialogs: picked files are writable, and so is anything
// inside a picked folder. Grows during the run, forgotten when the process ends.
class WritablePaths {
 public:
  void allow_file(const std::filesystem::path& path);
  void allow_folder(const std::filesystem::path& path);
  bool permits(std::string_view path) const;

 private:
  std::vector<std::filesystem::path> files_;
  std::vector<std::filesystem::path> folders_;
};

}  // namespace vestrand::platform
