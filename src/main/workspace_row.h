#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app_state.h"
#include "result.h"

namespace vestrand {

// The stored workspace text after validation, or nullopt before the first save.
Result<std::optional<std::string>> load_workspace(AppState& state);

// A save that carries only its change to the text of an earlier save: bytes [from, to) of that text give way to the
// carried text, and the whole new text is `size` bytes long.
struct TextChange {
  std::string base;  // the earlier save's name
  std::size_t from = 0;
  std::size_t to = 0;
  std::size_t size = 0;
};

// Why a change is refused when the earlier save's text is not the one last stored; the page then sends the whole text.
inline constexpr std::string_view kBaseNotHeldMessage = "base text not held";

// Validates `data` before taking the lock, then upserts row 1 in one transaction. A named save (`serial` not
// empty) keeps its text, so the next save may carry only a change to it.
Status save_workspace(AppState& state, std::string_view data, std::string_view serial = {});

// Saves the text of the named earlier save with `change` applied, checked and stored whole as any text is.
Status save_workspace_change(AppState& state, const TextChange& change, std::string_view text, std::string_view serial);

}  // namespace vestrand
