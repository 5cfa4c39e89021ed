/*
 * Writes text as JSON strings and reads JSON text into a rapidjson document. The writing side
 * shares one escape table between the function that appends and the one that computes the size, so
 * the two agree byte for byte. The reading side passes the parser's events through a depth counter
 * on their way to the document, and reports a failure as text.
 */
#include "json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <array>

namespace vestrand {
namespace {

// Hands the reader's events to the document, refusing to open a container past the depth limit.
struct DepthLimited {
  rapidjson::Document& doc;
  int depth = 0;
  bool too_deep = false;

  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  bool Int(int i) { return doc.Int(i); }
  bool Uint(unsigned u) { return doc.Uint(u); }
  bool Int64(std::int64_t i) { return doc.Int64(i); }
  bool Uint64(std::uint64_t u) { return doc.Uint64(u); }
  bool Double(double d) { return doc.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
  bool StartObject() { return enter() && doc.StartObject(); }
  bool StartArray() { return enter() && doc.StartArray(); }
  bool EndObject(rapidjson::SizeType n) { --depth; return doc.EndObject(n); }
  bool EndArray(rapidjson::SizeType n) { --depth; return doc.EndArray(n); }

  bool enter() {
    // The outermost container makes depth 1, so the 127th level is accepted and the 128th returns
    // false, which stops the reader with the flag still set.
    too_deep = ++depth > kMaxJsonDepth;
    return !too_deep;
  }
};

constexpr std::array<unsigned char, 256> make_escape_table() {
  std::array<unsigned char, 256> t{};
  // Each control character first gets the long form, and the lines below overwrite those with a
  // short one, so this loop must come first. Entries left at 0 mean the byte is copied as it is.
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

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  out.push_back('"');
  append_json_string_body(out, s);
  out.push_back('"');
}

void append_json_string_body(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char* p = s.data();
  const char* end = p + s.size();
  // Start of the bytes not yet copied, so an unescaped stretch goes out in one append, and the
  // last one after the loop.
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
}

std::size_t json_string_size(std::string_view s) {
  std::size_t size = s.size() + 2;
  for (unsigned char c : s) {
    unsigned char e = kEscape[c];
    // The byte itself is already counted, so the six-byte form adds 5 and the two-byte form 1. For
    // a, line feed, b the size is 3 + 2 + 1 = 6.
    if (e != 0) size += e == 'u' ? 5 : 1;
  }
  return size;
}

std::string json_string(std::string_view s) {
  std::string out;
  out.reserve(json_string_size(s));
  append_json_string(out, s);
  return out;
}

std::string parse_json_args(std::string_view text, std::size_t max_bytes, rapidjson::Document& doc) {
  if (text.size() > max_bytes) return "larger than " + std::to_string(max_bytes) + " bytes";
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    doc.SetObject();
    return {};
  }
  DepthLimited handler{doc};
  rapidjson::ParseResult parsed;
  auto generate = [&](rapidjson::Document&) {
    rapidjson::MemoryStream stream(text.data(), text.size());
    rapidjson::Reader reader;
    // Iterative, so no input can exhaust the stack.
    parsed = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    // False keeps Populate from taking a half-built value as the document's root.
    return !parsed.IsError();
  };
  doc.Populate(generate);
  // Asked first, because a refused container also ends as a parse error, whose general text would
  // hide the reason.
  if (handler.too_deep) return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  if (parsed.IsError()) return rapidjson::GetParseError_En(parsed.Code());
  return {};
}

}  // namespace vestrand
