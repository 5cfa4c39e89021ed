/*
 * Decides which bridge calls may run and which file paths may be written. decide_call weighs a
 * call's origin, labels and URL against the grant tables and returns a route, with an error text
 * on refusal. WritablePaths keeps separate state: a path is refused until one of the allow methods
 * has recorded it or a folder above it.
 */
#include "access.h"

#include <algorithm>

namespace vestrand::platform {

bool glob_match(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes behind it. With
      // "a*c" and "abcc", resume goes from 1 to 2 and then 3, where the final c ends both strings.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

OriginKind classify_origin(std::string_view page_url, std::string_view app_base_url) {
  // The base ends in "/" right after its host, so a longer host, a port or user info never passes.
  if (app_base_url.empty() || app_base_url.back() != '/') return OriginKind::remote;
  return page_url.starts_with(app_base_url) ? OriginKind::local : OriginKind::remote;
}

namespace {

// A match on either label list is enough, so a grant with both lists empty covers no call. The URL
// pattern counts for remote grants alone.
bool grant_matches(const PlatformGrant& grant, const CallSite& site) {
  bool window = std::any_of(grant.windows.begin(), grant.windows.end(),
                            [&](const std::string& p) { return glob_match(p, site.window_label); }) ||
                std::any_of(grant.webviews.begin(), grant.webviews.end(),
                            [&](const std::string& p) { return glob_match(p, site.webview_label); });
  if (!window) return false;
  if (grant.origin.kind == OriginKind::local) return site.origin == OriginKind::local;
  return site.origin == OriginKind::remote && glob_match(grant.origin.url_pattern, site.url);
}

bool any_grant_matches(const std::map<std::string, std::vector<PlatformGrant>, std::less<>>& table,
                       std::string_view command, const CallSite& site) {
  auto it = table.find(command);
  if (it == table.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const PlatformGrant& g) { return grant_matches(g, site); });
}

}  // namespace

CallDecision decide_call(const AccessList& access, const CallSite& site, std::string_view command,
                         bool is_platform_command) {
  using Route = CallDecision::Route;
  // This shortcut skips both tables, so even a denied entry has no effect on the application's own
  // commands here. Remote callers still need a grant.
  if (!is_platform_command && site.origin == OriginKind::local && !access.app_commands_checked) {
    return {Route::host, {}};
  }
  // A matching denial wins over any allowance, and a command found in neither table is refused.
  if (any_grant_matches(access.denied, command, site) || !any_grant_matches(access.allowed, command, site)) {
    return {Route::refused, not_allowed_error(command)};
  }
  return {is_platform_command ? Route::platform : Route::host, {}};
}

std::string not_allowed_error(std::string_view command) {
  return std::string(command) + " not allowed";
}

std::string not_found_error(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

std::string forbidden_path_error(std::string_view path) {
  return "forbidden path: " + std::string(path);
}

void WritablePaths::allow_file(const std::filesystem::path& path) {
  files_.push_back(path.lexically_normal());
}

void WritablePaths::allow_folder(const std::filesystem::path& path) {
  folders_.push_back(path.lexically_normal());
}

bool WritablePaths::permits(std::string_view text) const {
  std::filesystem::path path(text);
  if (text.empty() || !path.is_absolute()) return false;
  path = path.lexically_normal();
  if (std::find(files_.begin(), files_.end(), path) != files_.end()) return true;
  for (const std::filesystem::path& folder : folders_) {
    std::filesystem::path inside = path.lexically_relative(folder);
    // Whole components are compared after normalising. With folder /home/out, /home/out/../x
    // becomes /home/x, whose relative form ../x is refused, while /home/out/a/x gives a/x and
    // passes. The folder itself gives "." and is not writable.
    if (!inside.empty() && *inside.begin() != ".." && inside != ".") return true;
  }
  return false;
}

}  // namespace vestrand::platform
