/*
 * Keeps window placements in one JSON object whose members are window labels, each holding that
 * window's size, position and flags. Reading insists on a usable size and tolerates gaps
 * elsewhere. Writing loads the file again first, swaps in a single entry and writes the whole
 * object back, so no state is held between calls.
 */
#include "window_state.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "files.h"

namespace vestrand::platform {

namespace {

// The file's text, or nothing when it cannot be read.
std::optional<std::string> read_text(const std::filesystem::path& file) {
  Result<std::string> bytes = read_file(file);
  return bytes.ok() ? std::optional<std::string>(bytes.take_value()) : std::nullopt;
}

}  // namespace

std::optional<WindowState> read_window_state(const std::filesystem::path& file, std::string_view label) {
  auto text = read_text(file);
  if (!text) return std::nullopt;
  rapidjson::Document doc;
  doc.Parse(text->c_str(), text->size());
  if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
  // This key only points at the label's characters, which is enough for a lookup that ends before
  // the caller's view does.
  auto entry = doc.FindMember(rapidjson::Value(label.data(), static_cast<rapidjson::SizeType>(label.size())));
  if (entry == doc.MemberEnd() || !entry->value.IsObject()) return std::nullopt;
  const auto& v = entry->value;
  WindowState state;
  // Leaves `out` as it was when the member is absent or not a whole number that fits an int: 800.5
  // or "800" counts as missing.
  auto read_int = [&](const char* key, int& out) {
    auto m = v.FindMember(key);
    if (m == v.MemberEnd() || !m->value.IsInt()) return false;
    out = m->value.GetInt();
    return true;
  };
  auto read_bool = [&](const char* key, bool& out) {
    auto m = v.FindMember(key);
    if (m != v.MemberEnd() && m->value.IsBool()) out = m->value.GetBool();
  };
  // Without a positive size the whole entry is dropped: width 800 with height 0 gives nothing,
  // while a missing x merely stays 0.
  if (!read_int("width", state.width) || !read_int("height", state.height) || state.width <= 0 ||
      state.height <= 0) {
    return std::nullopt;
  }
  read_int("x", state.x);
  read_int("y", state.y);
  read_bool("maximized", state.maximized);
  read_bool("fullscreen", state.fullscreen);
  read_bool("visible", state.visible);
  read_bool("decorated", state.decorated);
  return state;
}

std::optional<std::string> write_window_state(const std::filesystem::path& file, std::string_view label,
                                              const WindowState& state) {
  rapidjson::Document doc;
  if (auto text = read_text(file)) doc.Parse(text->c_str(), text->size());
  // A missing file leaves the document null, and damaged text sets a parse error; both start again
  // from an empty object.
  if (doc.HasParseError() || !doc.IsObject()) doc.SetObject();
  auto& alloc = doc.GetAllocator();

  rapidjson::Value entry(rapidjson::kObjectType);
  entry.AddMember("width", state.width, alloc);
  entry.AddMember("height", state.height, alloc);
  entry.AddMember("x", state.x, alloc);
  entry.AddMember("y", state.y, alloc);
  entry.AddMember("maximized", state.maximized, alloc);
  entry.AddMember("fullscreen", state.fullscreen, alloc);
  entry.AddMember("visible", state.visible, alloc);
  entry.AddMember("decorated", state.decorated, alloc);
  rapidjson::Value key(label.data(), static_cast<rapidjson::SizeType>(label.size()), alloc);
  // AddMember does not look for duplicates, and a lookup finds the first match, so a leftover
  // entry would hide the new one.
  doc.RemoveMember(key);
  doc.AddMember(key, entry, alloc);

  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);

  Status written = create_dir_all(file.parent_path());
  if (written.ok()) written = write_whole_file(file, std::string_view(buffer.GetString(), buffer.GetSize()));
  if (!written.ok()) return written.error();
  return std::nullopt;
}

}  // namespace vestrand::platform
