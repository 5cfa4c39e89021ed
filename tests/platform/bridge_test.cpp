#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "app_context.h"
#include "backend.h"
#include "platform.h"

namespace vestrand::platform {
namespace {

// A windowing system that shows nothing: the bridge's own decisions are all these tests look at.
class QuietBackend final : public Backend {
 public:
  std::optional<std::string> init(const AppContext&) override { return std::nullopt; }
  std::string user_config_dir() override { return (std::filesystem::temp_directory_path() / "vestrand-bridge-test").string(); }
  void create_window(const AppContext&, const WindowConfig&, const std::optional<WindowState>&, const std::string&,
                     const std::string&, const PageStart&) override {}
  void run_loop() override {}
  // Tasks wait for the test's own thread, as the window's thread runs them at its next turn.
  void post_to_main(std::function<void()> task) override {
    std::lock_guard<std::mutex> lock(mutex);
    posted.push_back(std::move(task));
  }
  static void run_posted() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (posted.empty()) return;
        task = std::move(posted.front());
        posted.erase(posted.begin());
      }
      task();
    }
  }
  void show_save_dialog(const std::optional<std::string>&, const std::string&, const std::vector<std::string>&,
                        PathCallback done) override { done(std::nullopt); }
  void show_folder_dialog(const std::optional<std::string>&, PathCallback done) override { done(std::nullopt); }
  void set_zoom(double factor) override { zoom = factor; }
  void request_close() override {}
  void destroy_window() override {}
  WindowState window_state() override { return {}; }
  void dispatch_page_event(const std::string&) override {}

  static inline double zoom = 1;
  static inline std::mutex mutex;
  static inline std::vector<std::function<void()>> posted;
};

}  // namespace

std::unique_ptr<Backend> make_backend(Platform&) { return std::make_unique<QuietBackend>(); }

namespace {

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(app.build(config::build_app_context(config::embedded_asset_table())));
    app.set_command_handler([this](std::string_view name, std::string args, std::optional<PageText> data,
                                   Responder respond) {
      host_calls.push_back(std::string(name) + " " + args + (data ? " | " + std::string(data->text) : ""));
      respond(CommandReply{true, "null"});
    });
    ASSERT_EQ(app.run(), 0);
  }
  CommandReply call(std::string_view command, std::string args, std::optional<std::string> data = std::nullopt) {
    CommandReply reply;
    std::optional<PageText> text;
    if (data) {
      auto owned = std::make_shared<std::string>(std::move(*data));
      text = PageText{owned, *owned};
    }
    app.handle_call("vestrand://localhost/index.html", command, std::move(args), std::move(text),
                    [&](CommandReply r) { reply = std::move(r); });
    QuietBackend::run_posted();
    return reply;
  }
  Platform app;
  std::vector<std::string> host_calls;
};

TEST_F(Bridge, DeepOrHugeArgumentsAreRefusedWithATextNotACrash) {
  CommandReply deep = call("webview_set_zoom", std::string(200'000, '[') + std::string(200'000, ']'));
  EXPECT_FALSE(deep.ok);
  EXPECT_EQ(deep.text, "invalid args for command `webview_set_zoom`: nested deeper than 127 levels");
  CommandReply huge = call("webview_set_zoom", "{\"factor\":1,\"x\":\"" + std::string(kMaxArgumentBytes, 'a') + "\"}");
  EXPECT_FALSE(huge.ok);
  EXPECT_EQ(huge.text, "invalid args for command `webview_set_zoom`: larger than " + std::to_string(kMaxArgumentBytes) + " bytes");
  CommandReply fine = call("webview_set_zoom", "{\"factor\":1.25,\"x\":" + std::string(126, '[') + std::string(126, ']') + "}");
  EXPECT_TRUE(fine.ok) << fine.text;
  EXPECT_EQ(QuietBackend::zoom, 1.25);
}

TEST_F(Bridge, HostCommandsGetTheirArgumentsAndAStringDataAsGiven) {
  EXPECT_TRUE(call("save_workspace", "{}", std::string("{\"a\":\"\\\"\"}")).ok);
  EXPECT_TRUE(call("read_backup", "{\"name\":\"x\"}").ok);
  EXPECT_EQ(host_calls, (std::vector<std::string>{"save_workspace {} | {\"a\":\"\\\"\"}", "read_backup {\"name\":\"x\"}"}));
}

TEST_F(Bridge, PostedRequestsCarryTheSaveOnlyFromTheOwnPageByPostToItsAddress) {
  const std::string page = "vestrand://localhost/index.html";
  const std::string save = "vestrand://localhost/ipc/save_workspace";
  struct Case {
    std::string page_url, url, method;
    std::optional<std::string> origin;
    bool carried;
  } cases[] = {
      {page, save, "POST", std::nullopt, true},
      {page, save, "POST", "vestrand://localhost", true},
      {"vestrand://localhost/", save, "POST", "vestrand://localhost", true},
      {page, save, "PUT", std::nullopt, false},
      {page, save, "post", std::nullopt, false},
      {page, save, "POST", "null", false},
      {page, save, "POST", "http://localhost", false},
      {page, save, "POST", "vestrand://localhost.evil", false},
      {"http://localhost/index.html", save, "POST", std::nullopt, false},
      {"vestrand://localhostx/index.html", save, "POST", std::nullopt, false},
      {"", save, "POST", std::nullopt, false},
      {page, save + "?x", "POST", std::nullopt, false},
      {page, save + "/", "POST", std::nullopt, false},
      {page, "vestrand://localhost/ipc/load_workspace", "POST", std::nullopt, false},
      {page, "vestrand://localhost/ipc/create_backup", "POST", std::nullopt, false},
      {page, "vestrand://localhost/index.html", "POST", std::nullopt, false},
      {page, "vestrand://other/ipc/save_workspace", "POST", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page_url + " " + c.method + " " + c.url + " " + c.origin.value_or("-"));
    PostedCommand got = app.posted_command({c.page_url, c.url, c.method, c.origin});
    if (c.carried) {
      EXPECT_EQ(got.command, "save_workspace");
      EXPECT_EQ(got.refused, "");
    } else {
      EXPECT_EQ(got.command, "");
      EXPECT_EQ(got.refused, c.method + " " + c.url + " not allowed");
    }
  }
}

TEST_F(Bridge, AHostAnswerGivenOnAnotherThreadReachesThePageOnTheWindowsThread) {
  std::promise<void> answered;
  app.set_command_handler([&](std::string_view, std::string, std::optional<PageText> data, Responder respond) {
    std::string text(data ? data->text : "");
    std::thread([respond, text, &answered] {
      respond(CommandReply{false, "refused " + text});
      answered.set_value();
    }).detach();
  });
  std::optional<CommandReply> reply;
  std::thread::id answered_on;
  auto owned = std::make_shared<std::string>("{}");
  app.handle_call("vestrand://localhost/index.html", "save_workspace", "{}", PageText{owned, *owned},
                  [&](CommandReply r) {
                    reply = std::move(r);
                    answered_on = std::this_thread::get_id();
                  });
  ASSERT_EQ(answered.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_FALSE(reply) << "the page is answered only on the window's thread";
  QuietBackend::run_posted();
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  EXPECT_EQ(reply->text, "refused {}");
  EXPECT_EQ(answered_on, std::this_thread::get_id());
}

}  // namespace
}  // namespace vestrand::platform
