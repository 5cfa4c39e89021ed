#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context.h"
#include "window_state.h"

namespace vestrand::platform {

class Platform;
struct PageStart;

// What the platform layer asks of a windowing system; one implementation per system.
class Backend {
 public:
  using PathCallback = std::function<void(std::optional<std::string>)>;

  virtual ~Backend() = default;

  // Opens the display; the error text when there is none.
  virtual std::optional<std::string> init(const AppContext& context) = 0;
  virtual std::string user_config_dir() = 0;
  // Creates the window with its web view, which keeps its storage in `web_data_dir` (the backend's
  // own default when empty), registers the scheme and the bridge (carrying `start`'s values), starts
  // loading `start_url` and shows the window (unless the remembered state says hidden) in the colour
  // of `start`'s scheme.
  virtual void create_window(const AppContext& context, const WindowConfig& window,
                             const std::optional<WindowState>& remembered, const std::string& web_data_dir,
                             const std::string& start_url, const PageStart& start) = 0;
  virtual void run_loop() = 0;
  // Runs `task` on the main thread at the loop's next turn.
  virtual void post_to_main(std::function<void()> task) = 0;
  // Runs `task` on the main thread once `delay` has passed.
  virtual void post_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;

  virtual void show_save_dialog(const std::optional<std::string>& default_path, const std::string& filter_name,
                                const std::vector<std::string>& extensions, PathCallback done) = 0;
  virtual void show_folder_dialog(const std::optional<std::string>& default_path, PathCallback done) = 0;
  virtual void set_zoom(double factor) = 0;
  // Asks to close: the close request goes through Platform::on_close_requested.
  virtual void request_close() = 0;
  // Closes at once without a close request; the loop ends with the window.
  virtual void destroy_window() = 0;
  virtual WindowState window_state() = 0;
  // Fires a plain event on the page's window object.
  virtual void dispatch_page_event(const std::string& name) = 0;
  // Calls `ready` on the main thread whenever `fd` has something to read.
  virtual void watch_readable(int fd, std::function<void()> ready) = 0;
  // Shows the window and brings it to the front, as far as the desktop allows.
  virtual void present_window() = 0;
  // Loads `url` into the web view afresh, with a new page process when the last one ended.
  virtual void reload_page(const std::string& url) = 0;
  // Puts a plain message in place of the web view for good.
  virtual void show_message(const std::string& heading, const std::string& text) = 0;
};

// Defined by the one backend linked into the program.
std::unique_ptr<Backend> make_backend(Platform& platform);

}  // namespace vestrand::platform
