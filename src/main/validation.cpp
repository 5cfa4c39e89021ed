#include "validation.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "json_text.h"

namespace vestrand {
namespace {

enum class Kind { none, object, array, string, one, other };

// What the checks and the backup commands need of a workspace text.
struct Shape {
  Kind root = Kind::none;
  bool schema_ok = false;
  Kind projects = Kind::none;
  const char* project_error = nullptr;  // first failing project of the last `projects` array
  Kind settings = Kind::none;
  WorkspaceFacts facts;                 // of the last `settings` object
};

// Reads a workspace text as events, keeping only its shape; reports where and why a text is refused.
class WorkspaceScanner : public Shape {
 public:
  enum class Stop { none, depth, surrogate };
  Stop stop = Stop::none;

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

// Runs the scanner over the whole text: its shape, or the reader's message with line and column.
Result<Shape> scan(std::string_view text) {
  WorkspaceScanner scanner;
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> reader;
  rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, scanner);
  JsonHalt halt;
  if (scanner.stop == WorkspaceScanner::Stop::depth) halt.reason = "recursion limit exceeded";
  if (scanner.stop == WorkspaceScanner::Stop::surrogate) halt.reason = "invalid unicode code point";
  Status ended = end_json_read(text, parsed, stream.Tell(), halt, true);
  if (!ended.ok()) return ended.failure();
  return static_cast<Shape&&>(scanner);
}

namespace dom = simdjson::dom;

Kind kind_of(dom::element value) {
  switch (value.type()) {
    case dom::element_type::OBJECT: return Kind::object;
    case dom::element_type::ARRAY: return Kind::array;
    case dom::element_type::STRING: return Kind::string;
    default: return Kind::other;
  }
}

// The value of the last member of each name asked for, as the page's own reader takes them; a missing
// member is left null.
template <std::size_t N>
std::array<std::optional<dom::element>, N> last_members(dom::object object, const std::array<std::string_view, N>& names) {
  std::array<std::optional<dom::element>, N> found;
  for (dom::key_value_pair member : object) {
    for (std::size_t i = 0; i < N; ++i) {
      if (member.key == names[i]) found[i] = member.value;
    }
  }
  return found;
}

Kind kind_of(const std::optional<dom::element>& value) { return value ? kind_of(*value) : Kind::none; }

// The first failing project of a `projects` array, as the scanner decides it; nullptr when all pass.
const char* project_error_of(dom::array projects) {
  static constexpr std::array<std::string_view, 5> kNames = {"id", "name", "tasks", "phases", "dependencies"};
  std::unordered_set<std::string_view> seen_ids;
  for (dom::element element : projects) {
    dom::object project;
    if (element.get(project) != simdjson::SUCCESS) return "Missing project ID";
    auto [id, name, tasks, phases, dependencies] = last_members(project, kNames);
    std::string_view id_text;
    if (!id || id->get(id_text) != simdjson::SUCCESS) return "Missing project ID";
    if (!seen_ids.insert(id_text).second) return "Invalid project";
    if (kind_of(name) != Kind::string || kind_of(tasks) != Kind::array || kind_of(phases) != Kind::array ||
        kind_of(dependencies) != Kind::array) {
      return "Invalid project";
    }
  }
  return nullptr;
}

// The facts of a settings object; nullopt when they hinge on how a number is written, which only the
// scanner sees ("-0" and "0" read alike here).
std::optional<WorkspaceFacts> facts_of(dom::object settings) {
  static constexpr std::array<std::string_view, 2> kNames = {"backupDirectory", "backupRetention"};
  auto [directory, retention] = last_members(settings, kNames);
  WorkspaceFacts facts;
  std::string_view folder;
  if (directory && directory->get(folder) == simdjson::SUCCESS) facts.backup_directory = std::string(folder);
  std::uint64_t count = 0;
  if (retention && retention->get(count) == simdjson::SUCCESS) {
    if (count == 0) return std::nullopt;
    facts.backup_retention = count;
  }
  return facts;
}

// The shape of a tree the fast reader took; nullopt when its facts need the scanner.
std::optional<Shape> shape_of(dom::element root) {
  static constexpr std::array<std::string_view, 3> kNames = {"schemaVersion", "projects", "settings"};
  Shape shape;
  dom::object top;
  if (root.get(top) != simdjson::SUCCESS) {
    shape.root = kind_of(root);
    return shape;
  }
  shape.root = Kind::object;
  auto [version, projects, settings] = last_members(top, kNames);
  std::int64_t number = 0;
  shape.schema_ok = version && version->get(number) == simdjson::SUCCESS && number == 1;
  shape.projects = kind_of(projects);
  dom::array list;
  if (projects && projects->get(list) == simdjson::SUCCESS) shape.project_error = project_error_of(list);
  shape.settings = kind_of(settings);
  dom::object settings_object;
  if (settings && settings->get(settings_object) == simdjson::SUCCESS) {
    std::optional<WorkspaceFacts> facts = facts_of(settings_object);
    if (!facts) return std::nullopt;
    shape.facts = std::move(*facts);
  }
  return shape;
}

// The fast reader and a padded copy of the text, kept between checks: for a large text, touching fresh
// buffers costs several times the reading itself.
class TreeReader {
 public:
  ~TreeReader() {
    if (setting_up_.joinable()) setting_up_.join();
  }

  // `read`: the reader took the text and `shape` is filled in. `scan`: the scanner must read it (refused,
  // a fact only the scanner tells, no memory). `unready`: the buffers would first have to be set up for a
  // large text, which set_up does beside the scanner.
  enum class Outcome { read, scan, unready };

  Outcome read(std::string_view text, Shape& shape) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fits(text.size())) {
      if (text.size() >= kSetUpAside) return Outcome::unready;
      if (!fit(text.size())) return Outcome::scan;
    }
    std::memcpy(copy_.get(), text.data(), text.size());
    dom::element root;
    if (parser_.parse_into_document(doc_, copy_.get(), text.size(), false).get(root) != simdjson::SUCCESS) {
      return Outcome::scan;
    }
    std::optional<Shape> read = shape_of(root);
    if (!read) return Outcome::scan;
    shape = std::move(*read);
    return Outcome::read;
  }

  // Sets the buffers up for texts the size of `text` on a thread of their own, reading a copy of it once so
  // that later checks find them touched; the future is ready once `text` is no longer needed.
  std::future<void> set_up(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (setting_up_now_) return {};  // another text is being set up for; this one is only scanned
    if (setting_up_.joinable()) setting_up_.join();  // it has cleared the flag, its last step
    auto copied = std::make_shared<std::promise<void>>();
    std::future<void> done = copied->get_future();
    setting_up_now_ = true;
    try {
      setting_up_ = std::thread([this, text, copied] {
        std::lock_guard<std::mutex> held(mutex_);
        bool fitted = fits(text.size()) || fit(text.size());
        if (fitted) std::memcpy(copy_.get(), text.data(), text.size());
        copied->set_value();
        if (fitted) {
          auto touched = parser_.parse_into_document(doc_, copy_.get(), text.size(), false);
          (void)touched;
        }
        setting_up_now_ = false;
      });
    } catch (const std::system_error&) {
      setting_up_now_ = false;
      return {};  // no thread to be had: the text is only scanned
    }
    return done;
  }

 private:
  static constexpr std::size_t kLeastCapacity = 64 * 1024;
  static constexpr std::size_t kSetUpAside = 1024 * 1024;

  std::mutex mutex_;
  dom::parser parser_;
  dom::document doc_;
  std::unique_ptr<char[]> copy_;
  std::size_t capacity_ = 0;
  std::thread setting_up_;
  bool setting_up_now_ = false;  // from set_up until its thread is done with the buffers

  // Whether the buffers hold `bytes`, and not eight times that.
  bool fits(std::size_t bytes) const {
    return capacity_ != 0 && bytes <= capacity_ && (bytes >= capacity_ / 8 || capacity_ == kLeastCapacity);
  }

  // Buffers for `bytes`, with room for a text that grows by an eighth. False when the memory cannot be had.
  bool fit(std::size_t bytes) {
    std::size_t capacity = std::max(kLeastCapacity, std::min(bytes + bytes / 8, kMaxWorkspaceBytes));
    capacity_ = 0;
    copy_.reset();  // before the new one, so the two are never held at once
    copy_.reset(new (std::nothrow) char[capacity + simdjson::SIMDJSON_PADDING]);
    if (!copy_ || doc_.allocate(capacity) != simdjson::SUCCESS ||
        parser_.allocate(capacity, kMaxJsonDepth) != simdjson::SUCCESS) {
      return false;
    }
    capacity_ = capacity;
    return true;
  }
};

// A text the fast reader takes is read by it alone; the scanner reads any other, to take what only it can
// tell (integers past 64 bits, a retention of "-0") or to say where and why the text is refused. The first
// large text of a size is scanned while the fast reader sets itself up for the next.
Result<Shape> read_shape(std::string_view text) {
  static TreeReader tree;
  if (text.size() > kMaxWorkspaceBytes) return scan(text);
  Shape shape;
  TreeReader::Outcome outcome = tree.read(text, shape);
  if (outcome == TreeReader::Outcome::read) return shape;
  if (outcome == TreeReader::Outcome::scan) return scan(text);
  std::future<void> copied = tree.set_up(text);
  Result<Shape> scanned = scan(text);
  if (copied.valid()) copied.wait();
  return scanned;
}

}  // namespace

Result<WorkspaceFacts> validate_workspace(std::string_view text) {
  if (text.size() > kMaxWorkspaceBytes) return Error{"Data exceeds 50 MB"};
  Result<Shape> read = read_shape(text);
  if (!read.ok()) return read.failure();
  Shape& shape = read.value();
  if (shape.root != Kind::object || !shape.schema_ok || shape.projects != Kind::array ||
      shape.settings != Kind::object) {
    return Error{"Unsupported workspace schema"};
  }
  if (shape.project_error != nullptr) return Error{shape.project_error};
  return std::move(shape.facts);
}

std::optional<WorkspaceFacts> read_workspace_facts(std::string_view text) {
  Result<Shape> read = read_shape(text);
  if (!read.ok()) return std::nullopt;
  Shape& shape = read.value();
  if (shape.root != Kind::object || shape.settings != Kind::object) return WorkspaceFacts{};
  return std::move(shape.facts);
}

}  // namespace vestrand
