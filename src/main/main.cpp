// Entry point: the host's storage step and command handler on the platform layer, in start-up order.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#include "app_context.h"
#include "commands.h"
#include "platform.h"
#include "storage.h"

int main() {
  using namespace vestrand;

  // The platform brings its dialog, file and window-state facilities with their defaults.
  platform::Platform app;

  std::unique_ptr<AppState> state;
  app.set_setup([&state]() -> std::optional<std::string> {
    auto result = setup_storage();
    if (!result) return result.error();
    state = result.take_value();
    return std::nullopt;
  });
  // Commands reach the host only after the setup step has returned, so `state` is set by then.
  app.set_command_handler([&state](std::string_view name, std::string args) {
    auto result = dispatch_command_owned(*state, name, std::move(args));
    return result ? platform::CommandReply{true, result.take_value()} : platform::CommandReply{false, result.error()};
  });

  std::optional<platform::AppContext> context;
  try {
    context = config::build_app_context(config::embedded_asset_table());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the generated context failed during creation: %s\n", e.what());
    return 101;
  }

  if (auto error = app.build(std::move(*context))) {
    std::fprintf(stderr, "Unable to start Vestrand: %s\n", error->c_str());
    return 101;
  }
  return app.run();
}
