#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"

namespace vestrand {

inline constexpr std::size_t kMaxWorkspaceBytes = 50'000'000;

// What the backup commands read from a workspace text: its settings object's backupDirectory
// when that is a string, and backupRetention when written as a plain non-negative integer.
struct WorkspaceFacts {
  std::optional<std::string> backup_directory;
  std::optional<std::uint64_t> backup_retention;
};

// The host's coarse check of a workspace JSON text: size, syntax, schema version, the shape of
// `projects` and `settings`, and each project's id, name and lists. A member given twice counts
// by its last occurrence, as in the page's own reader. A fast reader reads the text; one it refuses is
// read again by a second reader, which takes what only it can hold or names what is wrong and where.
Result<WorkspaceFacts> validate_workspace(std::string_view text);

// The facts of any text, valid or not; nullopt when the text is not JSON.
std::optional<WorkspaceFacts> read_workspace_facts(std::string_view text);

}  // namespace vestrand
