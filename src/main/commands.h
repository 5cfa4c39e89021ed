#pragma once

#include <string>
#include <string_view>

#include "app_state.h"
#include "result.h"

namespace vestrand {

// True for the host's six command names (byte-exact, case-sensitive).
bool is_host_command(std::string_view name);

// Runs one host command. `args_json` is the argument object as JSON text (empty or "null" means no
// arguments). Success holds the command's JSON result text (`null`, a JSON string, an array);
// failure holds the error string the page receives. An unknown name fails with
// "command <name> not found".
Result<std::string> dispatch_command(AppState& state, std::string_view name, std::string_view args_json);

// The same, taking over the argument text: a workspace text is then decoded inside that buffer
// instead of being copied, which matters for texts of tens of megabytes.
Result<std::string> dispatch_command_owned(AppState& state, std::string_view name, std::string args_json);

}  // namespace vestrand
