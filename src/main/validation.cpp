#include "validation.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <unordered_set>

#include "json_text.h"

namespace vestrand {
namespace {

enum class Kind { none, object, array, string, one, other };

// Reads a workspace text as events, keeping only what the checks and the backup commands need.
class WorkspaceScanner {
 public:
  enum class Stop { none, depth, surrogate };
  Stop stop = Stop::none;

  Kind root = Kind::none;
  bool schema_ok = false;
  Kind projects = Kind::none;
  const char* project_error = nullptr;  // first failing project of the last `projects` array
  Kind settings = Kind::none;
  WorkspaceFacts facts;                 // of the last `settings` object

  bool Null() { return value(Kind::other); }
  bool Bool(bool) { return value(Kind::other); }
  bool Int(int) { return value(Kind::other); }  // includes "-0", which carries a sign
  bool Uint(unsigned u) { return unsigned_value(u); }
  bool Int64(std::int64_t) { return value(Kind::other); }
  bool Uint64(std::uint64_t u) { return unsigned_value(u); }
  bool Double(double) { return value(Kind::other); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return value(Kind::other); }

  bool String(const char* s, rapidjson::SizeType n, bool) {
    if (has_surrogate(s, n)) return halt(Stop::surrogate);
    if (!value(Kind::string)) return false;
    if (depth_ == 3 && in_project_ && project_key_ == ProjectKey::id) project_id_.assign(s, n);
    if (depth_ == 2 && in_settings_ && settings_key_ == SettingsKey::directory) facts.backup_directory = std::string(s, n);
    return true;
  }

  bool Key(const char* s, rapidjson::SizeType n, bool) {
    if (has_surrogate(s, n)) return halt(Stop::surrogate);
    std::string_view key(s, n);
    if (depth_ == 1) {
      top_key_ = key == "schemaVersion" ? TopKey::version
                 : key == "projects"    ? TopKey::projects
                 : key == "settings"    ? TopKey::settings
                                        : TopKey::other;
    } else if (depth_ == 3 && in_project_) {
      project_key_ = key == "id"             ? ProjectKey::id
                     : key == "name"         ? ProjectKey::name
                     : key == "tasks"        ? ProjectKey::tasks
                     : key == "phases"       ? ProjectKey::phases
                     : key == "dependencies" ? ProjectKey::dependencies
                                             : ProjectKey::other;
    } else if (depth_ == 2 && in_settings_) {
      settings_key_ = key == "backupDirectory"   ? SettingsKey::directory
                      : key == "backupRetention" ? SettingsKey::retention
                                                 : SettingsKey::other;
    }
    return true;
  }

  bool StartObject() {
    if (!value(Kind::object)) return false;
    if (depth_ == 1 && top_key_ == TopKey::settings) {
      in_settings_ = true;
      settings_key_ = SettingsKey::other;
    } else if (depth_ == 2 && in_projects_) {
      in_project_ = true;
      project_key_ = ProjectKey::other;
      project_id_.clear();
      id_ = name_ = tasks_ = phases_ = dependencies_ = Kind::none;
    }
    return enter();
  }

  bool StartArray() {
    if (!value(Kind::array)) return false;
    if (depth_ == 1 && top_key_ == TopKey::projects) {
      in_projects_ = true;
      project_error = nullptr;
      seen_ids_.clear();
    }
    return enter();
  }

  bool EndObject(rapidjson::SizeType) {
    --depth_;
    if (depth_ == 2 && in_project_) {
      in_project_ = false;
      end_project();
    } else if (depth_ == 1 && in_settings_) {
      in_settings_ = false;
    }
    return true;
  }

  bool EndArray(rapidjson::SizeType) {
    --depth_;
    if (depth_ == 1 && in_projects_) in_projects_ = false;
    return true;
  }

 private:
  enum class TopKey { other, version, projects, settings };
  enum class ProjectKey { other, id, name, tasks, phases, dependencies };
  enum class SettingsKey { other, directory, retention };

  int depth_ = 0;
  TopKey top_key_ = TopKey::other;
  bool in_projects_ = false, in_project_ = false, in_settings_ = false;
  ProjectKey project_key_ = ProjectKey::other;
  SettingsKey settings_key_ = SettingsKey::other;
  Kind id_ = Kind::none, name_ = Kind::none, tasks_ = Kind::none, phases_ = Kind::none, dependencies_ = Kind::none;
  std::string project_id_;
  std::unordered_set<std::string> seen_ids_;

  static bool has_surrogate(const char* s, std::size_t n) {
    const char* end = s + n;
    while (const void* hit = std::memchr(s, 0xED, static_cast<std::size_t>(end - s))) {
      const char* p = static_cast<const char*>(hit);
      if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0) return true;
      s = p + 1;
    }
    return false;
  }

  bool halt(Stop why) {
    stop = why;
    return false;
  }

  bool enter() { return ++depth_ > kMaxJsonDepth ? halt(Stop::depth) : true; }

  bool unsigned_value(std::uint64_t u) {
    if (!value(Kind::other)) return false;
    if (depth_ == 1 && top_key_ == TopKey::version) schema_ok = u == 1;
    if (depth_ == 2 && in_settings_ && settings_key_ == SettingsKey::retention) facts.backup_retention = u;
    return true;
  }

  // Every value passes here first, with `depth_` the number of containers around it.
  bool value(Kind kind) {
    if (depth_ == 0) {
      root = kind;
    } else if (depth_ == 1 && root == Kind::object) {
      switch (top_key_) {
        case TopKey::version: schema_ok = false; break;
        case TopKey::projects:
          projects = kind;
          project_error = nullptr;
          break;
        case TopKey::settings:
          settings = kind;
          facts = WorkspaceFacts{};
          break;
        case TopKey::other: break;
      }
    } else if (depth_ == 2 && in_projects_) {
      if (kind != Kind::object) fail_project("Missing project ID");
    } else if (depth_ == 3 && in_project_) {
      switch (project_key_) {
        case ProjectKey::id: id_ = kind; break;
        case ProjectKey::name: name_ = kind; break;
        case ProjectKey::tasks: tasks_ = kind; break;
        case ProjectKey::phases: phases_ = kind; break;
        case ProjectKey::dependencies: dependencies_ = kind; break;
        case ProjectKey::other: break;
      }
    } else if (depth_ == 2 && in_settings_) {
      if (settings_key_ == SettingsKey::directory) facts.backup_directory.reset();
      if (settings_key_ == SettingsKey::retention) facts.backup_retention.reset();
    }
    return true;
  }

  void fail_project(const char* message) {
    if (project_error == nullptr) project_error = message;
  }

  void end_project() {
    if (project_error != nullptr) return;  // the first failing project has decided
    if (id_ != Kind::string) return fail_project("Missing project ID");
    if (!seen_ids_.insert(project_id_).second) return fail_project("Invalid project");
    if (name_ != Kind::string || tasks_ != Kind::array || phases_ != Kind::array || dependencies_ != Kind::array) {
      fail_project("Invalid project");
    }
  }
};

// Runs the scanner over the whole text; on failure the reader's message with line and column.
Status scan(std::string_view text, WorkspaceScanner& scanner) {
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> reader;
  rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, scanner);
  JsonHalt halt;
  if (scanner.stop == WorkspaceScanner::Stop::depth) halt.reason = "recursion limit exceeded";
  if (scanner.stop == WorkspaceScanner::Stop::surrogate) halt.reason = "invalid unicode code point";
  return end_json_read(text, parsed, stream.Tell(), halt, true);
}

}  // namespace

Result<WorkspaceFacts> validate_workspace(std::string_view text) {
  if (text.size() > kMaxWorkspaceBytes) return Error{"Data exceeds 50 MB"};
  WorkspaceScanner scanner;
  Status scanned = scan(text, scanner);
  if (!scanned.ok()) return scanned.failure();
  if (scanner.root != Kind::object || !scanner.schema_ok || scanner.projects != Kind::array ||
      scanner.settings != Kind::object) {
    return Error{"Unsupported workspace schema"};
  }
  if (scanner.project_error != nullptr) return Error{scanner.project_error};
  return std::move(scanner.facts);
}

std::optional<WorkspaceFacts> read_workspace_facts(std::string_view text) {
  WorkspaceScanner scanner;
  if (!scan(text, scanner).ok()) return std::nullopt;
  if (scanner.root != Kind::object || scanner.settings != Kind::object) return WorkspaceFacts{};
  return std::move(scanner.facts);
}

}  // namespace vestrand
