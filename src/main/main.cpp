// Entry point: the host's storage step and command handler on the platform layer, in start-up order.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app_context.h"
#include "backups.h"
#include "commands.h"
#include "database.h"
#include "database_watch.h"
#include "files.h"
#include "json.h"
#include "platform.h"
#include "storage.h"
#include "storage_queue.h"
#include "termination.h"

namespace {

// The page's first frame in the stored theme, and the backup folder its settings show as the default.
vestrand::platform::PageStart page_start(const std::filesystem::path& data_dir) {
  using namespace vestrand;
  platform::PageStart start;
  std::string values = "{";
  std::optional<std::string> theme = stored_theme(data_dir);
  if (theme == "light" || theme == "dark" || theme == "system") {
    start.color_scheme = *theme;
    values += "\"theme\":" + json_string(*theme) + ",";
  }
  std::error_code failed;
  std::filesystem::path folder = std::filesystem::absolute(default_backup_dir(data_dir), failed);
  // The values become script source, which must be UTF-8 whatever bytes the folder's name holds.
  values += "\"backupFolder\":" + json_string(to_utf8_lossy((failed ? default_backup_dir(data_dir) : folder).string()));
  start.values_json = values + "}";
  return start;
}

std::filesystem::path shown(const std::filesystem::path& path) {
  std::error_code failed;
  std::filesystem::path absolute = std::filesystem::absolute(path, failed);
  return failed ? path : absolute;
}

// The line a refused start leaves on standard error; nullopt when the start goes on.
std::optional<std::string> refusal(const vestrand::platform::InstanceLock& lock, const std::filesystem::path& data_dir) {
  using Outcome = vestrand::platform::InstanceLock::Outcome;
  const std::filesystem::path database = data_dir / vestrand::kDatabaseFileName;
  switch (lock.outcome()) {
    case Outcome::in_use:
      return "The data folder " + shown(data_dir).string() + " is in use by another running Vestrand" +
             (lock.ask_holder_to_show() ? "; its window was asked to come forward" : "");
    case Outcome::store_in_use: {
      std::error_code failed;
      std::filesystem::path target = std::filesystem::canonical(database, failed);
      bool linked = !failed && std::filesystem::is_symlink(database, failed) && !failed;
      return "The database " + shown(database).string() + (linked ? " (a link to " + target.string() + ")" : "") +
             " is in use by another running Vestrand, which reaches the same file through another path" +
             (lock.ask_holder_to_show() ? "; its window was asked to come forward" : "");
    }
    case Outcome::store_broken: {
      std::error_code failed;
      std::filesystem::path target = std::filesystem::read_symlink(database, failed);
      return "The database " + shown(database).string() + " is a link to " +
             (failed ? std::string("a file") : target.string()) +
             ", which does not exist; restore that file or remove the link (nothing is made where it points)";
    }
    case Outcome::held:
    case Outcome::unavailable:
      return std::nullopt;
  }
  return std::nullopt;
}

// What a program that ends with its window's last save refused leaves on standard error. The advice to keep the
// window's work went with the window.
std::string unstored_line(std::string_view error) {
  std::string_view why = error.substr(0, error.find(vestrand::kKeepWorkAdvice));
  while (!why.empty() && why.back() == ' ') why.remove_suffix(1);
  return "Vestrand ended without storing the window's last changes: " + std::string(why);
}

}  // namespace

int main(int, char** argv) {
  using namespace vestrand;
  platform::prepare_process(argv);
  // A log-out, a shut-down or Ctrl+C ends the program as a close does, whenever it comes.
  TerminationRequests& ending = TerminationRequests::take();

  // The platform brings its dialog, file and window-state facilities with their defaults.
  platform::Platform app;

  if (Result<std::filesystem::path> data_dir = choose_data_dir(data_dir_variable(), user_data_dir()); data_dir.ok()) {
    // One program per data folder and per database file, decided before anything opens the database: two would each
    // save their whole workspace over the other's. A folder that cannot be made fails in the setup step as before.
    create_dir_all(data_dir.value());
    platform::InstanceLock lock = platform::InstanceLock::take(data_dir.value(), kDatabaseFileName);
    if (std::optional<std::string> refused = refusal(lock, data_dir.value())) {
      std::fprintf(stderr, "%s\n", refused->c_str());
      return platform::kStartFailedExitCode;
    }
    app.set_instance_lock(std::move(lock));
    // The web view keeps its storage in the data folder, so a second data folder never shares it.
    std::error_code failed;
    std::filesystem::path web = std::filesystem::absolute(data_dir.value() / "webview", failed);
    if (!failed) app.set_web_data_dir(web.string());
    app.set_page_start(page_start(data_dir.value()));
  }

  std::unique_ptr<AppState> state;
  // Why the window's last save was not stored, when it was not; the storage thread keeps it behind each save.
  std::optional<std::string> unstored;
  // After `state`, so it is ended first: its last jobs still find the state.
  StorageQueue storage;
  // The names that the database lives under; a change to any of them may mean it is lost.
  std::unique_ptr<FolderWatch> watch;
  // The loss is told to the page once its log has been given up, on the storage thread behind any save under way.
  auto notice_loss = [&state, &storage, &app]() {
    storage.push([&state, &app]() {
      with_db(*state, [&state](sqlite3*) { return check_database_named(*state); });
      if (state->lost) app.tell_page("storage-lost");
    });
  };
  app.set_setup([&]() -> std::optional<std::string> {
    auto result = setup_storage();
    if (!result) return result.error();
    state = result.take_value();
    watch = watch_database(*state);
    if (watch->fd() >= 0) {
      app.watch_readable(watch->fd(), [&watch, notice_loss]() {
        if (watch->take_changes()) notice_loss();
      });
    }
    if (ending.fd() >= 0) {
      app.watch_readable(ending.fd(), [&ending, &app]() {
        if (ending.take_request()) app.request_end();
      });
    }
    return std::nullopt;
  });
  // A close asked for while the database is lost asks the lost state's question, even with nothing left to save.
  app.set_before_close([&state, &app, notice_loss]() {
    if (!state || !database_lost(*state)) return;
    app.tell_page("storage-lost");
    notice_loss();
  });
  // Commands reach the host only after the setup step has returned, so `state` is set by then. Each runs on the
  // storage thread behind the ones before it.
  app.set_command_handler([&state, &storage, &unstored](std::string_view name, std::string args,
                                                         std::optional<platform::PageText> data,
                                                         platform::Responder respond) {
    storage.push([&state, &storage, &unstored, name = std::string(name), args = std::move(args),
                  data = std::move(data), respond = std::move(respond)]() {
      std::optional<std::string_view> text;
      if (data) text = data->text;
      Result<Reply> result = dispatch_command(*state, name, args, text);
      if (name == "save_workspace") unstored = result.ok() ? std::nullopt : std::optional<std::string>(result.error());
      if (!result.ok()) return respond(platform::CommandReply{false, result.error()});
      Reply reply = result.take_value();
      platform::CommandReply answer{true, std::move(reply.body), reply.plain};
      // The workspace and backup texts are large; their buffer is kept for the next read, handed back behind the
      // queue so the window's thread never waits for the database lock.
      if (reply.plain) {
        answer.recycle = [&state, &storage](std::string&& used) {
          auto kept = std::make_shared<std::string>(std::move(used));
          storage.push([&state, kept]() { recycle_text(*state, std::move(*kept)); });
        };
      }
      respond(std::move(answer));
    });
  });

  std::optional<platform::AppContext> context;
  try {
    context = config::build_app_context(config::embedded_asset_table());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the generated context failed during creation: %s\n", e.what());
    return platform::kStartFailedExitCode;
  }

  if (auto error = app.build(std::move(*context))) {
    std::fprintf(stderr, "Unable to start Vestrand: %s\n", error->c_str());
    return platform::kStartFailedExitCode;
  }
  int code = app.run();
  // Behind every job still queued, so it is the last save that really ran that is spoken of.
  storage.push([&unstored]() {
    if (unstored) std::fprintf(stderr, "%s\n", unstored_line(*unstored).c_str());
  });
  return code;
}
