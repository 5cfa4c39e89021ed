#include "json_text.h"

#include <glib.h>
#include <rapidjson/error/en.h>
#include <simdjson.h>

#include <cstring>

namespace vestrand {

std::optional<std::size_t> first_invalid_utf8(std::string_view text) {
  // The quick check passes nearly every text; GLib's finds where a bad one breaks.
  if (simdjson::validate_utf8(text.data(), text.size())) return std::nullopt;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const gchar* stop = nullptr;
    if (g_utf8_validate_len(p, static_cast<gsize>(end - p), &stop)) return std::nullopt;
    if (*stop != '\0') return static_cast<std::size_t>(stop - text.data());
    p = stop + 1;
  }
  return std::nullopt;
}

std::string json_location(std::string_view text, std::size_t offset, bool past) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') { ++line; line_start = i + 1; }
  }
  std::size_t column = offset - line_start + (past ? 0 : 1);
  if (column == 0) column = 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Status end_json_read(std::string_view text, const rapidjson::ParseResult& parsed, std::size_t stopped_at,
                     const JsonHalt& halt, bool check_encoding) {
  if (parsed.IsError()) {
    if (parsed.Code() == rapidjson::kParseErrorTermination && !halt.reason.empty()) {
      return Error{halt.reason + json_location(text, parsed.Offset(), halt.past)};
    }
    std::string message = rapidjson::GetParseError_En(parsed.Code());
    if (!message.empty() && message.back() == '.') message.pop_back();
    return Error{message + json_location(text, parsed.Offset(), false)};
  }
  // The reader stops after the value; a NUL byte would look like the end to it, so check by length.
  std::size_t pos = stopped_at;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
  if (pos != text.size()) return Error{"trailing characters" + json_location(text, pos, false)};
  // Encoding is checked apart from parsing, which is twice as fast; bytes outside strings were already refused.
  if (check_encoding) {
    if (std::optional<std::size_t> bad = first_invalid_utf8(text)) {
      return Error{"Invalid encoding in string" + json_location(text, *bad, false)};
    }
  }
  return ok_status();
}

const rapidjson::Value* find_member(const rapidjson::Value& object, std::string_view key) {
  if (!object.IsObject()) return nullptr;
  const rapidjson::Value* found = nullptr;
  for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
    if (it->name.GetStringLength() == key.size() && std::memcmp(it->name.GetString(), key.data(), key.size()) == 0)
      found = &it->value;
  }
  return found;
}

}  // namespace vestrand
