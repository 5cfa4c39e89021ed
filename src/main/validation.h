#pragma once

#include <cstddef>
#include <string_view>

#include <rapidjson/document.h>

#include "result.h"

namespace vestrand {

inline constexpr std::size_t kMaxWorkspaceBytes = 50'000'000;

// The host's coarse check of a workspace JSON text: size, syntax, schema version, the shape of
// `projects` and `settings`, and each project's id, name and lists. Returns the parsed document.
Result<rapidjson::Document> validate_workspace(std::string_view text);

}  // namespace vestrand
