#include <gtest/gtest.h>

#include <filesystem>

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
  void post_to_main(std::function<void()> task) override { task(); }
  void show_save_dialog(const std::optional<std::string>&, const std::string&, const std::vector<std::string>&,
                        PathCallback done) override { done(std::nullopt); }
  void show_folder_dialog(const std::optional<std::string>&, PathCallback done) override { done(std::nullopt); }
  void set_zoom(double factor) override { zoom = factor; }
  void request_close() override {}
  void destroy_window() override {}
  WindowState window_state() override { return {}; }
  void dispatch_page_event(const std::string&) override {}

  static inline double zoom = 1;
};

}  // namespace

std::unique_ptr<Backend> make_backend(Platform&) { return std::make_unique<QuietBackend>(); }

namespace {

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(app.build(config::build_app_context(config::embedded_asset_table())));
    app.set_command_handler([this](std::string_view name, std::string_view args, std::optional<std::string_view> data) {
      host_calls.push_back(std::string(name) + " " + std::string(args) + (data ? " | " + std::string(*data) : ""));
      return CommandReply{true, "null"};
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

}  // namespace
}  // namespace vestrand::platform
