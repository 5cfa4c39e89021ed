#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "access.h"
#include "context.h"
#include "instance_lock.h"
#include "page_recovery.h"

namespace vestrand::platform {

class Backend;
struct CommandArgs;

// The exit code of a start that failed (no display, a failed setup step, a malformed context).
inline constexpr int kStartFailedExitCode = 101;

// How long a page may take to close the window once the program is asked to end: the save under way and the typed
// field's own save may each wait the 5 s the database gives another program's write lock, and 5 s more cover a busy
// machine.
inline constexpr std::chrono::seconds kEndDeadline{15};

// The largest argument a page may send, as JSON text or as a string of its own: a 50 MB file in
// Base64 with its envelope.
inline constexpr std::size_t kMaxArgumentBytes = 67'000'000;

// A command's answer: JSON text when ok (or, when `plain`, a string to hand over as it is), else the
// error string the page's promise rejects with.
struct CommandReply {
  bool ok = false;
  std::string text;
  bool plain = false;
  // Given the text back once the page has its copy, so a large buffer can serve the next answer.
  std::function<void(std::string&&)> recycle = nullptr;
};

// A string argument from the page, kept in the buffer the backend received it in.
struct PageText {
  std::shared_ptr<const void> owner;
  std::string_view text;
};

// How the page starts, decided by the host before the window opens.
struct PageStart {
  // "light", "dark" or "system" (the desktop's own preference): picks the window's colour until the page paints.
  std::string color_scheme = "system";
  // A JSON object the page finds as `start` on its bridge object before any of its own scripts run.
  std::string values_json = "{}";
};

using Responder = std::function<void(CommandReply)>;
// The host's setup step: nothing on success, else the error text that ends the process.
using SetupHook = std::function<std::optional<std::string>()>;
// `data` is the call's `data` argument when the page passed it as a string of its own, so a large
// save reaches the host unescaped and uncopied. The handler answers through `respond` exactly once, from any thread
// and at any later time; the answer reaches the page from the main thread.
using CommandHandler = std::function<void(std::string_view name, std::string args_json, std::optional<PageText> data,
                                          Responder respond)>;

// A request with a body to the application's own scheme, as the backend received it.
struct PostedRequest {
  std::string page_url;  // the page that made it
  std::string url;       // the request's own address
  std::string method;
  std::optional<std::string> origin;  // its Origin header, when it carries one
  std::optional<std::string> key;     // its save key header, when it carries one
};

// The host command a posted request carries with its arguments (JSON), or the refusal text it is answered with.
struct PostedCommand {
  std::string command;
  std::string refused;
  std::string args_json = "{}";
};

// An embedded asset as the web view receives it.
struct ServedAsset {
  std::string body;
  std::string_view content_type;
  std::string policy;  // empty for non-documents
};

// Called first in main, before any other library runs: may start the program afresh with the settings its web view
// needs from the very start; returns when the process is ready.
void prepare_process(char** argv);

// The desktop application: one window with a web view serving the embedded interface, the command
// bridge with its permission checks, the native dialogs, file writing, zoom and the close request.
class Platform {
 public:
  Platform();
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  void set_setup(SetupHook hook);
  void set_command_handler(CommandHandler handler);
  // The folder the web view keeps its own storage in; its default is chosen by the backend.
  void set_web_data_dir(std::string folder);
  void set_page_start(PageStart start);
  // The data folder's lock, kept for the run; a later start on the folder brings this window forward.
  void set_instance_lock(InstanceLock lock);
  // Takes the context and opens the display; the error text when that fails.
  std::optional<std::string> build(AppContext context);
  // Creates the window, runs the setup step, then the event loop. Returns the exit code.
  int run();

  // Calls `ready` on the main thread whenever `fd` has something to read; from the setup step on.
  void watch_readable(int fd, std::function<void()> ready);
  // Fires `<scheme>:<name>` on the page, from any thread, and again before every later close request and whenever a
  // page starts listening for them: what the host told stays true, and a page loaded afresh hears it too.
  void tell_page(const std::string& name);
  // Runs on the main thread before the page hears of a close request; it may tell the page something first.
  void set_before_close(std::function<void()> hook);
  // Closes the window as the page does once nothing stops it: no question, the window's state kept.
  void close_without_asking();
  // Ends the program as a close without a question (a log-out, a shut-down): a page that listens for close requests
  // hears `<scheme>:end-requested`, stores what it holds and destroys the window itself. Without such a page, at a
  // second request, when the page ends, or when it has not closed the window within kEndDeadline, the window goes
  // at once.
  void request_end();

  // Entry points for the backend, all on the main thread.
  std::optional<ServedAsset> serve(std::string_view request_path) const;
  void handle_call(std::string_view page_url, std::string_view command, std::string args_json,
                   std::optional<PageText> data, Responder respond);
  // Checks a posted request before its body is read: only the application's own page, only POST with this run's save
  // key, only the save's address, whose query may name the save and the earlier save it changes; the body then goes to
  // handle_call as the command's `data`.
  PostedCommand posted_command(const PostedRequest& request) const;
  // The secret the page's bridge sends with each save; nothing else in the page can read it.
  const std::string& save_key() const { return save_key_; }
  // Whether the window may go to `url` by `method`: a GET of one of the application's own documents at its own address.
  bool is_own_page(std::string_view url, std::string_view method) const;
  // True when the close is cancelled and handed to the page.
  bool on_close_requested();
  void on_web_process_terminated(PageEnd end);
  void on_window_closing();
  std::string app_base_url() const;
  bool is_local(std::string_view url) const;

 private:
  using PlatformCommand = void (Platform::*)(const CommandArgs&, Responder);
  void run_host_command(std::string_view command, std::string args_json, std::optional<PageText> data,
                        Responder respond);
  void dialog_save(const CommandArgs& args, Responder respond);
  void dialog_pick_folder(const CommandArgs& args, Responder respond);
  void file_write(const CommandArgs& args, Responder respond);
  void webview_set_zoom(const CommandArgs& args, Responder respond);
  void window_close_listen(const CommandArgs& args, Responder respond);
  void window_close_unlisten(const CommandArgs& args, Responder respond);
  void window_close(const CommandArgs& args, Responder respond);
  void window_destroy(const CommandArgs& args, Responder respond);
  void window_state_save(const CommandArgs& args, Responder respond);
  std::optional<std::string> save_window_state();

  std::unique_ptr<Backend> backend_;
  std::optional<AppContext> context_;
  SetupHook setup_;
  std::string web_data_dir_;
  PageStart page_start_;
  CommandHandler handler_;
  std::map<std::string, PlatformCommand, std::less<>> commands_;
  WritablePaths writable_;
  bool close_listening_ = false;
  InstanceLock instance_;
  PageRecovery recovery_;
  bool ready_ = false;
  std::string save_key_;
  std::vector<std::function<void()>> waiting_;  // calls that arrived before the setup step returned
  std::function<void()> before_close_;
  std::vector<std::string> told_;  // main thread only
  bool closing_ = false;
  bool ending_ = false;
  bool hearing_close_ = false;
  std::thread::id main_thread_;
  void tell_again();
};

}  // namespace vestrand::platform
