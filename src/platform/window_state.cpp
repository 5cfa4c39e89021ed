#include "window_state.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vestrand::platform {

namespace {

std::string os_error(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::optional<std::string> read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::optional<WindowState> read_window_state(const std::filesystem::path& file, std::string_view label) {
  auto text = read_text(file);
  if (!text) return std::nullopt;
  rapidjson::Document doc;
  doc.Parse(text->c_str(), text->size());
  if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
  auto entry = doc.FindMember(rapidjson::Value(label.data(), static_cast<rapidjson::SizeType>(label.size())));
  if (entry == doc.MemberEnd() || !entry->value.IsObject()) return std::nullopt;
  const auto& v = entry->value;
  WindowState state;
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
  doc.RemoveMember(key);
  doc.AddMember(key, entry, alloc);

  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);

  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return os_error(ec.value());
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return os_error(errno);
    out.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
    out.flush();
    if (!out) return os_error(errno);
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) return os_error(ec.value());
  return std::nullopt;
}

}  // namespace vestrand::platform
