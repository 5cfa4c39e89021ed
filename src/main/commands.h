#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app_state.h"
#include "result.h"
#include "validation.h"

namespace vestrand {

// The largest argument object a command reads as JSON: a workspace text with its envelope.
inline constexpr std::size_t kMaxArgumentBytes = kMaxWorkspaceBytes + 4096;

// A command's answer: JSON text, or a plain string that the bridge hands to the page unescaped.
struct Reply {
  std::string body;
  bool plain = false;
  // The answer as JSON text, as the page receives it.
  std::string json() const;
};

// True for the host's six command names (byte-exact, case-sensitive).
bool is_host_command(std::string_view name);

// Runs one host command. `args_json` is the argument object as JSON text (blank means none);
// `data`, when given, is the `data` argument as the bridge passed it: the string itself, unescaped.
// Failure holds the error string the page receives; an unknown name fails with "command <name> not found".
Result<Reply> dispatch_command(AppState& state, std::string_view name, std::string_view args_json,
                               std::optional<std::string_view> data = std::nullopt);

}  // namespace vestrand
