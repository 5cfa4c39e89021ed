#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

namespace vestrand {

// Arrays and objects nest at most this deep in any JSON the program reads, the outermost counted.
inline constexpr int kMaxJsonDepth = 127;

// Appends `s` as a JSON string: quote and reverse solidus escaped, \b \t \n \f \r short forms, the
// other characters below U+0020 as \u00XX, everything else (U+007F, '/', non-ASCII) unchanged.
void append_json_string(std::string& out, std::string_view s);
// The same without the surrounding quotation marks, for writing a long string in slices.
void append_json_string_body(std::string& out, std::string_view s);
std::string json_string(std::string_view s);
// The exact length append_json_string adds, so large outputs are allocated once.
std::size_t json_string_size(std::string_view s);

// Reads a bridge call's argument object without recursion: at most `max_bytes` bytes and
// kMaxJsonDepth levels. Blank text is an empty object. On failure `doc` is unspecified and the
// result is the reason, else empty.
std::string parse_json_args(std::string_view text, std::size_t max_bytes, rapidjson::Document& doc);

}  // namespace vestrand
