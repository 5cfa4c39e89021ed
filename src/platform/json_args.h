#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace vestrand {

// Arrays and objects nest at most this deep in any JSON the program reads, the outermost counted.
inline constexpr int kMaxJsonDepth = 127;

// Reads a bridge call's argument object without recursion: at most `max_bytes` bytes and
// kMaxJsonDepth levels. Blank text is an empty object. On failure `doc` is unspecified and the
// result is the reason, else empty.
std::string parse_json_args(std::string_view text, std::size_t max_bytes, rapidjson::Document& doc);

}  // namespace vestrand
