#include "json_text.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <array>
#include <cstring>

namespace vestrand {
namespace {

constexpr std::array<unsigned char, 256> make_escape_table() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}
constexpr auto kEscape = make_escape_table();

// A decoded string holding an encoded UTF-16 surrogate came from a lone "\uDC00"-style escape.
bool has_surrogate(const char* s, std::size_t n) {
  const char* end = s + n;
  while (true) {
    const void* hit = std::memchr(s, 0xED, static_cast<std::size_t>(end - s));
    if (hit == nullptr) return false;
    const char* p = static_cast<const char*>(hit);
    if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0) return true;
    s = p + 1;
  }
}

// Forwards to the document while counting depth; fails past the limit and on lone surrogates.
struct LimitedHandler {
  rapidjson::Document& doc;
  int depth = 0;
  enum class Stop { none, depth, surrogate } stop = Stop::none;

  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  // "-0" arrives as Int(0); keep it apart from a plain 0, it was written with a sign.
  bool Int(int i) { return i == 0 ? doc.Double(-0.0) : doc.Int(i); }
  bool Uint(unsigned u) { return doc.Uint(u); }
  bool Int64(int64_t i) { return doc.Int64(i); }
  bool Uint64(uint64_t u) { return doc.Uint64(u); }
  bool Double(double d) { return doc.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) {
    if (has_surrogate(s, n)) { stop = Stop::surrogate; return false; }
    return doc.String(s, n, copy);
  }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) {
    if (has_surrogate(s, n)) { stop = Stop::surrogate; return false; }
    return doc.Key(s, n, copy);
  }
  bool StartObject() {
    if (++depth > kMaxJsonDepth) { stop = Stop::depth; return false; }
    return doc.StartObject();
  }
  bool EndObject(rapidjson::SizeType n) { --depth; return doc.EndObject(n); }
  bool StartArray() {
    if (++depth > kMaxJsonDepth) { stop = Stop::depth; return false; }
    return doc.StartArray();
  }
  bool EndArray(rapidjson::SizeType n) { --depth; return doc.EndArray(n); }
};

std::string reader_message(rapidjson::ParseErrorCode code) {
  std::string text = rapidjson::GetParseError_En(code);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

constexpr unsigned kParseFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseStopWhenDoneFlag;

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  const char* p = s.data();
  const char* end = p + s.size();
  const char* run = p;
  for (; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    unsigned char e = kEscape[c];
    if (e == 0) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    run = p + 1;
    if (e == 'u') {
      char buf[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(buf, 6);
    } else {
      char buf[2] = {'\\', static_cast<char>(e)};
      out.append(buf, 2);
    }
  }
  out.append(run, static_cast<std::size_t>(end - run));
  out.push_back('"');
}

std::string json_string(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8 + 2);
  append_json_string(out, s);
  return out;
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

Result<rapidjson::Document> parse_json(std::string_view text) {
  rapidjson::Document doc;
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> reader;
  LimitedHandler handler{doc};
  rapidjson::ParseResult parsed;
  auto generate = [&](rapidjson::Document&) {
    parsed = reader.Parse<kParseFlags>(stream, handler);
    return !parsed.IsError();
  };
  doc.Populate(generate);
  if (parsed.IsError()) {
    std::size_t offset = parsed.Offset();
    if (parsed.Code() == rapidjson::kParseErrorTermination) {
      switch (handler.stop) {
        case LimitedHandler::Stop::depth: return Error{"recursion limit exceeded" + json_location(text, offset, true)};
        case LimitedHandler::Stop::surrogate: return Error{"invalid unicode code point" + json_location(text, offset, true)};
        case LimitedHandler::Stop::none: break;
      }
    }
    return Error{reader_message(parsed.Code()) + json_location(text, offset, false)};
  }
  // The reader stops after the value; a NUL byte would look like the end to it, so check by length.
  std::size_t pos = stream.Tell();
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
  if (pos != text.size()) return Error{"trailing characters" + json_location(text, pos, false)};
  return Result<rapidjson::Document>(std::move(doc));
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

bool is_plain_unsigned(const rapidjson::Value& v) {
  return v.IsNumber() && !v.IsDouble() && v.IsUint64();
}

}  // namespace vestrand
