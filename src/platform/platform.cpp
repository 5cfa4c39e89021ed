/*
 * Joins the web page to the native window: it serves the page's assets, answers the page's calls
 * and carries out closing. `build` must come before `run`, since it fills the context that nearly
 * everything else reads. A call enters at `handle_call`, waits there until `run` has finished its
 * set-up, and then is refused, handed to the host's handler or dispatched through the `commands_`
 * table. The dialogs record the chosen paths in `writable_`, which `file_write` consults before
 * writing. Work done on other threads returns its answer through `post_to_main`.
 */
#include "platform.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <sys/random.h>

#include "backend.h"
#include "base64.h"
#include "file_ending.h"
#include "files.h"
#include "json.h"
#include "save_name.h"

namespace vestrand::platform {

// A platform command's argument object.
struct CommandArgs {
  std::string_view command;
  rapidjson::Document doc;

  // A missing member and an explicit null both give nullptr, so callers treat them alike. The
  // document must be an object, which `handle_call` checks before it dispatches.
  const rapidjson::Value* get(const char* key) const {
    auto it = doc.FindMember(key);
    return it == doc.MemberEnd() || it->value.IsNull() ? nullptr : &it->value;
  }
  std::string invalid(const char* key, const char* expected) const {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: expected " +
           expected;
  }
};

namespace {

constexpr double kMinZoom = 0.75;
constexpr double kMaxZoom = 1.5;

// 128 random bits as hex, from the kernel's generator.
std::string random_key() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // The kernel may hand over fewer bytes than asked or be interrupted by a signal, so the loop
    // goes on from `got` until all 16 are filled; an error other than EINTR throws.
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno != EINTR) throw std::runtime_error(std::string("no random bytes: ") + std::strerror(errno));
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char byte : bytes) {
    // High half first, so a byte of 0xA7 adds "a7", and 16 bytes make 32 characters.
    key += kHex[byte >> 4];
    key += kHex[byte & 15];
  }
  return key;
}

CommandReply ok_null() { return {true, "null"}; }
CommandReply fail(std::string text) { return {false, std::move(text)}; }

CommandReply path_or_null(const std::optional<std::string>& path) {
  return path ? CommandReply{true, json_string(*path)} : ok_null();
}

// An empty result means either an absent member or one of the wrong type; only the latter sets
// `error`, so callers must test `error` and not the result.
std::optional<std::string> optional_string(const CommandArgs& args, const char* key, std::string& error) {
  const rapidjson::Value* v = args.get(key);
  if (!v) return std::nullopt;
  if (!v->IsString()) {
    error = args.invalid(key, "a string");
    return std::nullopt;
  }
  return std::string(v->GetString(), v->GetStringLength());
}

// Asks for a file name with the filter's ending. Where adding the ending names a file that exists, the dialog asks
// again with that name, so its own question before replacing a file is never skipped.
void ask_save_path(Backend& backend, const std::optional<std::string>& default_path, const std::string& filter,
                   const std::vector<std::string>& extensions, Backend::PathCallback done) {
  backend.show_save_dialog(default_path, filter, extensions,
                           [&backend, filter, extensions, done = std::move(done)](std::optional<std::string> chosen) mutable {
                             if (!chosen) return done(std::nullopt);
                             std::string path = with_file_ending(*chosen, extensions);
                             std::error_code missing;
                             // An unchanged path was already put to the user by the dialog itself.
                             // `symlink_status` does not follow links, so a link to nothing counts
                             // as existing, and so does a path whose status cannot be read,
                             // because its type is then not `not_found`.
                             if (path != *chosen && std::filesystem::symlink_status(path, missing).type() !=
                                                        std::filesystem::file_type::not_found) {
                               return ask_save_path(backend, path, filter, extensions, std::move(done));
                             }
                             done(path);
                           });
}

}  // namespace

Platform::Platform() : backend_(make_backend(*this)), save_key_(random_key()) {
  commands_ = {
      {"dialog_save", &Platform::dialog_save},
      {"dialog_pick_folder", &Platform::dialog_pick_folder},
      {"file_write", &Platform::file_write},
      {"webview_set_zoom", &Platform::webview_set_zoom},
      {"window_close_listen", &Platform::window_close_listen},
      {"window_close_unlisten", &Platform::window_close_unlisten},
      {"window_close", &Platform::window_close},
      {"window_destroy", &Platform::window_destroy},
      {"window_state_save", &Platform::window_state_save},
  };
}

Platform::~Platform() = default;

void Platform::set_setup(SetupHook hook) { setup_ = std::move(hook); }

void Platform::set_command_handler(CommandHandler handler) { handler_ = std::move(handler); }

void Platform::set_web_data_dir(std::string folder) { web_data_dir_ = std::move(folder); }

void Platform::set_page_start(PageStart start) { page_start_ = std::move(start); }

void Platform::set_instance_lock(InstanceLock lock) { instance_ = std::move(lock); }

// Returns the reason for a failure, or whatever the backend's `init` returns. The window check
// matters later: `run` and `handle_call` take `windows.front()`, which is undefined on an empty
// list.
std::optional<std::string> Platform::build(AppContext context) {
  if (context.windows.empty()) return "the application context has no window";
  context_ = std::move(context);
  return backend_->init(*context_);
}

std::string Platform::app_base_url() const { return context_->scheme + "://localhost/"; }

bool Platform::is_local(std::string_view url) const {
  return classify_origin(url, app_base_url()) == OriginKind::local;
}

int Platform::run() {
  main_thread_ = std::this_thread::get_id();
  const WindowConfig& window = context_->windows.front();
  auto state_file = std::filesystem::path(backend_->user_config_dir()) / context_->identifier / kWindowStateFileName;
  backend_->create_window(*context_, window, read_window_state(state_file, window.label), web_data_dir_,
                          app_base_url() + window.start_page, page_start_);
  if (instance_.watch_fd() >= 0) {
    backend_->watch_readable(instance_.watch_fd(), [this]() {
      if (instance_.take_show_request()) backend_->present_window();
    });
  }
  // Set-up runs once the window has been created but before the queued page calls; a failure here
  // returns without entering the loop, and the calls queued so far are not run.
  if (setup_) {
    if (auto error = setup_()) {
      std::fprintf(stderr, "error while running setup hook: %s\n", error->c_str());
      return kStartFailedExitCode;
    }
  }
  // Must be set before the queue is drained: each queued entry calls `handle_call` again, which
  // would otherwise append to `waiting_` while it is being iterated.
  ready_ = true;
  for (auto& call : waiting_) call();
  waiting_.clear();
  backend_->run_loop();
  return 0;
}

std::optional<ServedAsset> Platform::serve(std::string_view request_path) const {
  const AssetTable& table = context_->assets;
  auto key = resolve_asset_key(table, request_path);
  if (!key) return std::nullopt;
  auto body = table.lookup_asset(*key);
  if (!body) return std::nullopt;
  ServedAsset asset{std::move(*body), content_type_for(*key), {}};
  if (key->ends_with(".html")) {
    asset.policy = policy_with_hashes(context_->content_security_policy, table.policy_hashes(*key));
  }
  return asset;
}

PostedCommand Platform::posted_command(const PostedRequest& request) const {
  const std::string base = app_base_url();
  std::string_view origin = std::string_view(base).substr(0, base.size() - 1);
  // A request without an origin is judged by its page address alone, while one with a different
  // origin is refused.
  bool own_page = is_local(request.page_url) && (!request.origin || *request.origin == origin);
  const std::string address = base + std::string(kPostedSavePath);
  std::string_view url = request.url;
  // The bare address stands for an empty argument object. With a query, the part after `?` is
  // converted by `save_query_args`; any other address leaves `args` empty, which refuses the
  // request below.
  std::optional<std::string> args = url == address ? std::optional<std::string>("{}") : std::nullopt;
  if (!args && url.starts_with(address + "?")) args = save_query_args(url.substr(address.size() + 1));
  bool keyed = request.key && *request.key == save_key_;
  if (request.method != "POST" || !args || !own_page || !keyed) return {{}, request.method + " " + request.url + " not allowed"};
  return {"save_workspace", {}, std::move(*args)};
}

bool Platform::is_own_page(std::string_view url, std::string_view method) const {
  if (method != "GET" || !is_local(url)) return false;
  std::string_view path = url.substr(app_base_url().size());
  // Cuts at whichever of `?` and `#` comes first, so `page.html?a=1#b` becomes `page.html`;
  // without either, the whole path stays, since `substr` accepts `npos` as a length. An empty path
  // stands for `index.html`.
  path = path.substr(0, path.find_first_of("?#"));
  // Named exactly: the asset table answers any other address with the index document, the save's among them.
  std::string key = "/" + std::string(path.empty() ? "index.html" : path);
  return key.ends_with(".html") && context_->assets.contains(key);
}

void Platform::handle_call(std::string_view page_url, std::string_view command, std::string args_json,
                           std::optional<PageText> data, Responder respond) {
  if (!ready_) {
    // The queued call outlives this one, so the page address and command name, which are only
    // views here, are copied into strings; the rest is moved.
    waiting_.push_back([this, url = std::string(page_url), name = std::string(command), args = std::move(args_json),
                        data = std::move(data), respond = std::move(respond)]() mutable {
      handle_call(url, name, std::move(args), std::move(data), std::move(respond));
    });
    return;
  }
  const WindowConfig& window = context_->windows.front();
  CallSite site{window.label, window.label, classify_origin(page_url, app_base_url()), std::string(page_url)};
  auto found = commands_.find(command);
  bool is_platform = found != commands_.end();
  // Access is decided before the arguments are parsed, so a refused call costs no parsing. The
  // platform route needs `found` to be valid, as the member function it points to is called at the
  // end.
  CallDecision decision = decide_call(context_->access, site, command, is_platform);
  switch (decision.route) {
    case CallDecision::Route::refused:
      respond(fail(decision.error));
      return;
    case CallDecision::Route::host:
      run_host_command(command, std::move(args_json), std::move(data), std::move(respond));
      return;
    case CallDecision::Route::platform:
      break;
  }
  CommandArgs args{command, {}};
  std::string refused = parse_json_args(args_json, kMaxArgumentBytes, args.doc);
  if (!refused.empty()) return respond(fail("invalid args for command `" + std::string(command) + "`: " + refused));
  if (!args.doc.IsObject()) {
    respond(fail("invalid args for command `" + std::string(command) + "`: expected an object"));
    return;
  }
  (this->*(found->second))(args, std::move(respond));
}

void Platform::run_host_command(std::string_view command, std::string args_json, std::optional<PageText> data,
                                Responder respond) {
  if (!handler_) return respond(fail(not_found_error(command)));
  // The host may answer from its own thread; the page is answered on the main thread, and the responder, which holds
  // the page's reply, moves there with the answer so it is never let go of elsewhere.
  handler_(command, std::move(args_json), std::move(data),
           [this, respond = std::move(respond)](CommandReply reply) mutable {
             backend_->post_to_main([respond = std::move(respond), reply = std::move(reply)]() mutable {
               respond(std::move(reply));
             });
           });
}

void Platform::dialog_save(const CommandArgs& args, Responder respond) {
  std::string error;
  auto default_path = optional_string(args, "defaultPath", error);
  const rapidjson::Value* filter = args.get("filter");
  std::string name;
  std::vector<std::string> extensions;
  if (error.empty() && filter) {
    // `FindMember` may only be called on an object, so other types get a default iterator, which
    // `valid` does not look at because its first test already fails.
    auto n = filter->IsObject() ? filter->FindMember("name") : rapidjson::Value::ConstMemberIterator();
    auto e = filter->IsObject() ? filter->FindMember("extensions") : rapidjson::Value::ConstMemberIterator();
    bool valid = filter->IsObject() && n != filter->MemberEnd() && n->value.IsString() &&
                 e != filter->MemberEnd() && e->value.IsArray() && !e->value.Empty();
    if (valid) {
      name = n->value.GetString();
      // One empty or non-string entry spoils the whole filter: `["png", ""]` is refused after
      // `png` was added, and since `error` is then set, the partial list is not used.
      for (const auto& ext : e->value.GetArray()) {
        if (!ext.IsString() || ext.GetStringLength() == 0) {
          valid = false;
          break;
        }
        extensions.emplace_back(ext.GetString(), ext.GetStringLength());
      }
    }
    if (!valid) error = args.invalid("filter", "{ name: string, extensions: string[] }");
  } else if (error.empty()) {
    error = args.invalid("filter", "{ name: string, extensions: string[] }");
  }
  if (!error.empty()) return respond(fail(error));
  ask_save_path(*backend_, default_path, name, extensions, [this, respond](std::optional<std::string> path) {
    // The path that `file_write` may later write is recorded here, before the page learns it; a
    // cancelled dialog grants nothing and answers null.
    if (path) writable_.allow_file(*path);
    respond(path_or_null(path));
  });
}

void Platform::dialog_pick_folder(const CommandArgs& args, Responder respond) {
  std::string error;
  auto default_path = optional_string(args, "defaultPath", error);
  if (!error.empty()) return respond(fail(error));
  backend_->show_folder_dialog(default_path, [this, respond](std::optional<std::string> path) {
    if (path) writable_.allow_folder(*path);
    respond(path_or_null(path));
  });
}

void Platform::file_write(const CommandArgs& args, Responder respond) {
  const rapidjson::Value* path = args.get("path");
  const rapidjson::Value* data = args.get("base64");
  if (!path || !path->IsString()) return respond(fail(args.invalid("path", "a string")));
  if (!data || !data->IsString()) return respond(fail(args.invalid("base64", "a string")));
  std::string target(path->GetString(), path->GetStringLength());
  if (!writable_.permits(target)) return respond(fail(forbidden_path_error(target)));
  auto bytes = decode_base64(std::string_view(data->GetString(), data->GetStringLength()));
  if (!bytes) return respond(fail(args.invalid("base64", "standard Base64 text")));
  // The write runs off the main thread; its answer comes back to it.
  std::thread([this, target = std::move(target), bytes = std::move(*bytes), respond]() mutable {
    Status written = write_whole_file(target, bytes);
    CommandReply reply = written.ok() ? ok_null() : fail(written.error());
    backend_->post_to_main([respond, reply = std::move(reply)]() { respond(reply); });
  }).detach();
}

void Platform::webview_set_zoom(const CommandArgs& args, Responder respond) {
  const rapidjson::Value* factor = args.get("factor");
  if (!factor || !factor->IsNumber()) return respond(fail(args.invalid("factor", "a number")));
  double value = factor->GetDouble();
  // Both ends are allowed, so 0.75 and 1.5 pass. NaN compares false with either bound, so it takes
  // `isfinite` to turn it away.
  if (!std::isfinite(value) || value < kMinZoom || value > kMaxZoom) {
    return respond(fail("zoom factor " + std::to_string(value) + " is outside 0.75 to 1.5"));
  }
  backend_->set_zoom(value);
  respond(ok_null());
}

// A page that starts listening after events were told, such as one just reloaded, hears them
// again, each once and in the order first told.
void Platform::window_close_listen(const CommandArgs&, Responder respond) {
  close_listening_ = true;
  respond(ok_null());
  tell_again();
}

void Platform::window_close_unlisten(const CommandArgs&, Responder respond) {
  close_listening_ = false;
  respond(ok_null());
}

// The reply goes first and the close is only posted, so the command finishes before the window is
// asked to close.
void Platform::window_close(const CommandArgs&, Responder respond) {
  respond(ok_null());
  backend_->post_to_main([this]() { backend_->request_close(); });
}

void Platform::window_destroy(const CommandArgs&, Responder respond) {
  respond(ok_null());
  backend_->post_to_main([this]() { close_without_asking(); });
}

void Platform::close_without_asking() {
  // Several paths lead here, among them the deadline timer and `window_destroy`; the flag lets the
  // first one through and makes the rest do nothing. The state is saved before the window it
  // describes is destroyed.
  if (closing_) return;
  closing_ = true;
  on_window_closing();
  backend_->destroy_window();
}

void Platform::request_end() {
  // A second request, or one with no page listening, closes at once. Otherwise the page is told
  // first and has until the deadline to close the window itself.
  if (ending_ || !close_listening_) return close_without_asking();
  ending_ = true;
  backend_->dispatch_page_event(context_->scheme + ":end-requested");
  backend_->post_after(kEndDeadline, [this]() {
    if (closing_) return;
    std::fprintf(stderr, "The interface did not close the window within %lld s of the request to end; closing it now, "
                 "without what the interface had not stored by then\n", static_cast<long long>(kEndDeadline.count()));
    close_without_asking();
  });
}

void Platform::watch_readable(int fd, std::function<void()> ready) { backend_->watch_readable(fd, std::move(ready)); }

void Platform::tell_page(const std::string& name) {
  auto tell = [this, event = context_->scheme + ":" + name]() {
    if (std::find(told_.begin(), told_.end(), event) == told_.end()) told_.push_back(event);
    // During the close hook the event is only recorded: `tell_again` sends it right after the
    // hook, and sending it here too would tell the page twice.
    if (!hearing_close_) backend_->dispatch_page_event(event);
  };
  // On the main thread at once, so that what a close request's hook tells comes before the request itself.
  if (std::this_thread::get_id() == main_thread_) return tell();
  backend_->post_to_main(std::move(tell));
}

void Platform::set_before_close(std::function<void()> hook) { before_close_ = std::move(hook); }

void Platform::tell_again() {
  for (const std::string& event : told_) backend_->dispatch_page_event(event);
}

void Platform::window_state_save(const CommandArgs&, Responder respond) {
  auto error = save_window_state();
  respond(error ? fail(*error) : ok_null());
}

// True means the page was asked and the closing is now up to it, with no window state saved yet;
// false means no page listens and the state save has been tried, so the closing can go on.
bool Platform::on_close_requested() {
  if (close_listening_) {
    // What the hook tells is recorded and told below, with everything told before, ahead of the request.
    hearing_close_ = true;
    if (before_close_) before_close_();
    hearing_close_ = false;
    tell_again();
    backend_->dispatch_page_event(context_->scheme + ":close-requested");
    return true;
  }
  on_window_closing();
  return false;
}

void Platform::on_web_process_terminated(PageEnd end) {
  // The page that listened for the close request is gone; until a new one listens, the window closes by itself.
  close_listening_ = false;
  if (ending_) {
    // Nothing is left to store what the page held; the program ends as it was asked to.
    std::fprintf(stderr, "%s while the program was ending; closing the window\n", page_end_reason(end).c_str());
    return close_without_asking();
  }
  // Reached only when the program is not ending, so an end during shutdown neither reloads the
  // page nor counts toward the loop window.
  PageRecovery::Action action = recovery_.on_page_ended(std::chrono::steady_clock::now());
  bool reload = action == PageRecovery::Action::reload;
  std::fprintf(stderr, "%s; %s\n", page_end_reason(end).c_str(),
               reload ? "loading the interface again" : "it ended again soon after a reload, so the window shows why");
  if (reload) {
    backend_->reload_page(app_base_url() + context_->windows.front().start_page);
  } else {
    PageLostMessage message = page_lost_message(end);
    backend_->show_message(message.heading, message.text);
  }
}

// A failed save is ignored here and does not hold up the closing; `window_state_save` reports it
// to the page instead.
void Platform::on_window_closing() { save_window_state(); }

// Uses the same file and window label that `run` reads at start-up; the two must change together
// or the saved state is not found again. Empty on success, else the reason.
std::optional<std::string> Platform::save_window_state() {
  const WindowConfig& window = context_->windows.front();
  auto file = std::filesystem::path(backend_->user_config_dir()) / context_->identifier / kWindowStateFileName;
  return write_window_state(file, window.label, backend_->window_state());
}

}  // namespace vestrand::platform
