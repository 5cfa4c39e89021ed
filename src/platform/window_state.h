#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vestrand::platform {

// The remembered placement of one window; size and position are those of the un-maximised window.
struct WindowState {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool decorated = true;
};

inline constexpr const char* kWindowStateFileName = "window-state.json";

// The state remembered for `label`, or nothing when the file is missing, unreadable or has no entry.
std::optional<WindowState> read_window_state(const std::filesystem::path& file, std::string_view label);

// Replaces the entry for `label`, keeping the others; written to a temporary file and renamed into
// place. Returns the error text on failure.
std::optional<std::string> write_window_state(const std::filesystem::path& file, std::string_view label,
                                              const WindowState& state);

}  // namespace vestrand::platform
