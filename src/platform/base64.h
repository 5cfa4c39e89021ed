#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vestrand::platform {

// Decodes standard Base64 with padding; nothing for any other input (no white space, no URL alphabet).
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace vestrand::platform
