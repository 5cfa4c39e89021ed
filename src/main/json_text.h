#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

#include "result.h"

namespace vestrand {

// Arrays and objects nest at most this deep, the outermost counted.
inline constexpr int kMaxJsonDepth = 127;

// Appends `s` as a JSON string: quote and reverse solidus escaped, \b \t \n \f \r short forms, the
// other characters below U+0020 as \u00XX, everything else (U+007F, '/', non-ASCII) unchanged.
void append_json_string(std::string& out, std::string_view s);
std::string json_string(std::string_view s);

// " at line L column C" for a position in `text`; `past` means `offset` is one past the character
// where reading stopped, otherwise it is that character's own offset.
std::string json_location(std::string_view text, std::size_t offset, bool past);

// Parses one strict JSON value (white space around it allowed, nothing else) with the nesting limit.
// Errors read "<what> at line L column C". Object members keep their order and duplicates;
// find_member returns the last one, as the page's own JSON reader would.
Result<rapidjson::Document> parse_json(std::string_view text);

const rapidjson::Value* find_member(const rapidjson::Value& object, std::string_view key);

// A JSON number written as an unsigned integer that fits 64 bits (no sign, fraction or exponent).
bool is_plain_unsigned(const rapidjson::Value& v);

inline std::string_view as_view(const rapidjson::Value& string_value) {
  return {string_value.GetString(), string_value.GetStringLength()};
}

}  // namespace vestrand
