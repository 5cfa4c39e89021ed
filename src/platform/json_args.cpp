/*
 * Turns JSON text into a rapidjson document while bounding its size and nesting. The byte limit is
 * checked before parsing starts; then the reader sends its events through a handler that counts
 * open containers and passes them on to the document, and a refused container ends the parse.
 */
#include "json_args.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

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

  // Counts the container before the document sees it: with the limit at 127, the 127th open one
  // passes, and the 128th sets `too_deep` and returns false, which stops the reader.
  bool enter() {
    too_deep = ++depth > kMaxJsonDepth;
    return !too_deep;
  }
};

}  // namespace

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
    return !parsed.IsError();
  };
  doc.Populate(generate);
  // Must come before the parser's own error: a handler that returns false also leaves `parsed` in
  // error, with a text that would not mention depth.
  if (handler.too_deep) return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  if (parsed.IsError()) return rapidjson::GetParseError_En(parsed.Code());
  return {};
}

}  // namespace vestrand
