#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include "json.h"
#include "result.h"

namespace vestrand {

// Offset of the first byte that breaks UTF-8 (NUL bytes are left to the JSON reader), or nullopt.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

// " at line L column C" for a position in `text`; `past` means `offset` is one past the character
// where reading stopped, otherwise it is that character's own offset.
std::string json_location(std::string_view text, std::size_t offset, bool past);

// Why a reader's handler stopped it, reported at the place where reading stopped.
struct JsonHalt {
  std::string reason;  // empty: the handler did not stop the reader
  bool past = true;    // the offset lies one past the character that stopped it
};

// The one ending of every JSON reader here: the reader's own error or the handler's reason, then
// anything but white space after the value ("trailing characters"), then, when `check_encoding`,
// bytes that are not UTF-8; each message ends with " at line L column C". `stopped_at` is where the
// reader stopped after the value.
Status end_json_read(std::string_view text, const rapidjson::ParseResult& parsed, std::size_t stopped_at,
                     const JsonHalt& halt, bool check_encoding);

// The last member named `key` of an object, as the page's own JSON reader would take it.
const rapidjson::Value* find_member(const rapidjson::Value& object, std::string_view key);

inline std::string_view as_view(const rapidjson::Value& string_value) {
  return {string_value.GetString(), string_value.GetStringLength()};
}

}  // namespace vestrand
