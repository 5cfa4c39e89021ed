#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app_state.h"
#include "result.h"

namespace vestrand {

// The stored workspace text after validation, or nullopt before the first save.
Result<std::optional<std::string>> load_workspace(AppState& state);

// Validates `data` before taking the lock, then upserts row 1 in one transaction.
Status save_workspace(AppState& state, std::string_view data);

}  // namespace vestrand
