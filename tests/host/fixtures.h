#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app_state.h"
#include "storage.h"

namespace vestrand::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vestrand-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Makes `to` the working folder for the guard's lifetime.
class CwdGuard {
 public:
  explicit CwdGuard(const fs::path& to) : saved_(fs::current_path()) { fs::current_path(to); }
  ~CwdGuard() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// One project object of a workspace; `extra` is inserted verbatim after the required members.
struct ProjectSpec {
  std::string id = "\"p1\"";  // JSON text of the id, so tests can give numbers or omit it
  std::string name = "\"Projekt\"";
  std::string tasks = "[]";
  std::string phases = "[]";
  std::string dependencies = "[]";
  std::string extra;

  std::string json() const {
    std::vector<std::string> members;
    auto add = [&](const char* key, const std::string& value) {
      if (!value.empty()) members.push_back(std::string("\"") + key + "\":" + value);
    };
    add("id", id);
    add("name", name);
    add("tasks", tasks);
    add("phases", phases);
    add("dependencies", dependencies);
    if (!extra.empty()) members.push_back(extra);
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) out += (i ? "," : "") + members[i];
    return out + "}";
  }
};

inline ProjectSpec project(std::string id_text) {
  ProjectSpec p;
  p.id = "\"" + id_text + "\"";
  return p;
}

// A workspace JSON text; members given as empty strings are left out.
struct WorkspaceSpec {
  std::string schema_version = "1";
  std::vector<ProjectSpec> projects;
  std::string projects_text;  // overrides `projects` when set
  std::string settings = "{}";
  std::string folders = "[]";

  std::string json() const {
    std::vector<std::string> members;
    if (!schema_version.empty()) members.push_back("\"schemaVersion\":" + schema_version);
    std::string list = projects_text;
    if (list.empty()) {
      list = "[";
      for (std::size_t i = 0; i < projects.size(); ++i) list += (i ? "," : "") + projects[i].json();
      list += "]";
    }
    if (list != "-") members.push_back("\"projects\":" + list);
    if (!folders.empty()) members.push_back("\"folders\":" + folders);
    if (!settings.empty()) members.push_back("\"settings\":" + settings);
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) out += (i ? "," : "") + members[i];
    return out + "}";
  }
};

inline std::string workspace_with_settings(const std::string& settings) {
  WorkspaceSpec w;
  w.projects = {project("p1")};
  w.settings = settings;
  return w.json();
}

// A valid workspace of exactly `bytes` bytes whose one project name repeats `unit` (a JSON string
// fragment), topped up with ASCII letters.
inline std::string workspace_of_size(std::size_t bytes, const std::string& unit = "a") {
  const std::string head = "{\"schemaVersion\":1,\"projects\":[{\"id\":\"p1\",\"name\":\"";
  const std::string tail = "\",\"tasks\":[],\"phases\":[],\"dependencies\":[]}],\"settings\":{}}";
  std::size_t room = bytes - head.size() - tail.size();
  std::string text;
  text.reserve(bytes);
  text += head;
  std::size_t want = room / unit.size() * unit.size();
  std::string body = want > 0 ? unit : std::string();
  body.reserve(want);
  while (body.size() < want) body.append(body, 0, std::min(body.size(), want - body.size()));
  text += body;
  text.append(room - want, 'a');
  text += tail;
  return text;
}

inline std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Storage in `dir` (given as VESTRAND_DATA_DIR), failing the test when setup fails.
inline std::unique_ptr<AppState> open_store(const fs::path& dir) {
  auto result = setup_storage(dir.string(), Result<fs::path>(dir / "xdg-data"));
  if (!result.ok()) {
    ADD_FAILURE() << "setup_storage failed: " << result.error();
    return nullptr;
  }
  return result.take_value();
}

}  // namespace vestrand::testing
