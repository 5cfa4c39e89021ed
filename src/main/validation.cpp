#include "validation.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Reads texts of the shape the page writes (compact JSON, plain numbers, no escapes in keys) in one pass, feeding
// the scanner the events the general reader would, and checks UTF-8 on the way. Anything else, errors included, it
// leaves undecided, for the general reader to read and to name the place of the error.
class QuickReader {
 public:
  QuickReader(std::string_view text, WorkspaceScanner& scanner)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()), scanner_(scanner) {}

  // True when the whole text was read and the scanner took every event.
  bool read() {
    std::vector<bool> in_object;  // the open containers, innermost last
    for (;;) {
      // A value.
      skip_space();
      if (p_ == end_) return false;
      switch (*p_) {
        case '{':
          ++p_;
          if (!scanner_.StartObject()) return false;
          skip_space();
          if (p_ < end_ && *p_ == '}') {
            ++p_;
            if (!scanner_.EndObject(0)) return false;
            break;
          }
          in_object.push_back(true);
          if (!key()) return false;
          continue;
        case '[':
          ++p_;
          if (!scanner_.StartArray()) return false;
          skip_space();
          if (p_ < end_ && *p_ == ']') {
            ++p_;
            if (!scanner_.EndArray(0)) return false;
            break;
          }
          in_object.push_back(false);
          continue;
        case '"': {
          std::string_view value;
          bool escaped = false;
          if (!string(value, escaped) || !scanner_.String(value.data(), static_cast<rapidjson::SizeType>(value.size()), true)) {
            return false;
          }
          break;
        }
        case 't':
          if (!literal("true") || !scanner_.Bool(true)) return false;
          break;
        case 'f':
          if (!literal("false") || !scanner_.Bool(false)) return false;
          break;
        case 'n':
          if (!literal("null") || !scanner_.Null()) return false;
          break;
        default:
          if (!number()) return false;
      }
      // After a value: the next member or element, or the ends of containers.
      for (;;) {
        if (in_object.empty()) {
          skip_space();
          return p_ == end_;
        }
        skip_space();
        if (p_ == end_) return false;
        const bool object = in_object.back();
        if (*p_ == ',') {
          ++p_;
          if (object && !key()) return false;
          break;
        }
        if (*p_ != (object ? '}' : ']')) return false;
        ++p_;
        in_object.pop_back();
        if (!(object ? scanner_.EndObject(0) : scanner_.EndArray(0))) return false;
      }
    }
  }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
  WorkspaceScanner& scanner_;
  std::string unescaped_;

  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // A member's name and its colon; escaped names are left to the general reader.
  bool key() {
    skip_space();
    if (p_ == end_ || *p_ != '"') return false;
    std::string_view name;
    bool escaped = false;
    if (!string(name, escaped) || escaped) return false;
    if (!scanner_.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), false)) return false;
    skip_space();
    if (p_ == end_ || *p_ != ':') return false;
    ++p_;
    return true;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
    p_ += word.size();
    return true;
  }

  // Plain numbers only: no exponent and at most 19 integer digits, which no reader can find too big.
  bool number() {
    const bool minus = *p_ == '-';
    if (minus) ++p_;
    const unsigned char* digits = p_;
    std::uint64_t value = 0;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') value = value * 10 + (*p_++ - '0');
    const std::size_t count = static_cast<std::size_t>(p_ - digits);
    if (count == 0 || count > 19 || (count > 1 && *digits == '0')) return false;
    bool fraction = false;
    if (p_ < end_ && *p_ == '.') {
      const unsigned char* first = ++p_;
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
      if (p_ == first) return false;
      fraction = true;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) return false;
    if (fraction) return scanner_.Double(0);
    return minus ? scanner_.Int64(0) : scanner_.Uint64(value);
  }

  // The next byte at or after p_ that ends a run of plain string bytes: a quote, a backslash, a control or a
  // non-ASCII byte; end_ when there is none.
  const unsigned char* plain_run_end(const unsigned char* p) const {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    for (; end_ - p >= 16; p += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Signed, so bytes from 0x80 up count as below the space too.
      __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                  _mm_cmplt_epi8(bytes, space));
      int mask = _mm_movemask_epi8(stop);
      if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end_ && *p != '"' && *p != '\\' && *p >= 0x20 && *p < 0x80) ++p;
    return p;
  }

  // Length of the well-formed UTF-8 sequence at p (non-ASCII lead), or 0.
  std::size_t utf8_sequence(const unsigned char* p) const {
    const std::size_t left = static_cast<std::size_t>(end_ - p);
    const unsigned char c = p[0];
    auto tail = [&](std::size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return tail(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (left < 2) return 0;
      const unsigned char low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
      return p[1] >= low && p[1] <= high && tail(2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (left < 2) return 0;
      const unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
      return p[1] >= low && p[1] <= high && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
  }

  static int hex(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A string at p_ (on its opening quote); `out` views the text itself, or the unescaped copy when it has escapes.
  bool string(std::string_view& out, bool& escaped) {
    const unsigned char* start = ++p_;
    for (;;) {
      const unsigned char* stop = plain_run_end(p_);
      if (escaped) unescaped_.append(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(stop - p_));
      p_ = stop;
      if (p_ == end_) return false;
      const unsigned char c = *p_;
      if (c == '"') break;
      if (c >= 0x80) {
        std::size_t n = utf8_sequence(p_);
        if (n == 0) return false;
        if (escaped) unescaped_.append(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        continue;
      }
      if (c != '\\') return false;  // a control character
      if (!escaped) {
        escaped = true;
        unescaped_.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
      }
      if (end_ - p_ < 2) return false;
      const unsigned char kind = p_[1];
      p_ += 2;
      switch (kind) {
        case '"': unescaped_ += '"'; break;
        case '\\': unescaped_ += '\\'; break;
        case '/': unescaped_ += '/'; break;
        case 'b': unescaped_ += '\b'; break;
        case 'f': unescaped_ += '\f'; break;
        case 'n': unescaped_ += '\n'; break;
        case 'r': unescaped_ += '\r'; break;
        case 't': unescaped_ += '\t'; break;
        case 'u': {
          if (end_ - p_ < 4) return false;
          int code = 0;
          for (int i = 0; i < 4; ++i) {
            int digit = hex(p_[i]);
            if (digit < 0) return false;
            code = code * 16 + digit;
          }
          p_ += 4;
          if (code >= 0xD800 && code <= 0xDFFF) return false;  // pairs and lone halves: the general reader's rules
          if (code < 0x80) {
            unescaped_ += static_cast<char>(code);
          } else if (code < 0x800) {
            unescaped_ += static_cast<char>(0xC0 | (code >> 6));
            unescaped_ += static_cast<char>(0x80 | (code & 0x3F));
          } else {
            unescaped_ += static_cast<char>(0xE0 | (code >> 12));
            unescaped_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            unescaped_ += static_cast<char>(0x80 | (code & 0x3F));
          }
          break;
        }
        default: return false;
      }
    }
    out = escaped ? std::string_view(unescaped_)
                  : std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
    ++p_;
    return true;
  }
};

// Runs the general reader over the whole text; on failure its message with line and column.
Status general_scan(std::string_view text, WorkspaceScanner& scanner) {
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> reader;
  rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, scanner);
  JsonHalt halt;
  if (scanner.stop == WorkspaceScanner::Stop::depth) halt.reason = "recursion limit exceeded";
  if (scanner.stop == WorkspaceScanner::Stop::surrogate) halt.reason = "invalid unicode code point";
  return end_json_read(text, parsed, stream.Tell(), halt, true);
}

// The quick reader first; whatever it leaves undecided, the general one reads again from the start.
Status scan(std::string_view text, WorkspaceScanner& scanner) {
  if (QuickReader(text, scanner).read()) return ok_status();
  scanner = WorkspaceScanner();
  return general_scan(text, scanner);
}

Result<WorkspaceFacts> verdict(WorkspaceScanner& scanner, const Status& scanned) {
  if (!scanned.ok()) return scanned.failure();
  if (scanner.root != Kind::object || !scanner.schema_ok || scanner.projects != Kind::array ||
      scanner.settings != Kind::object) {
    return Error{"Unsupported workspace schema"};
  }
  if (scanner.project_error != nullptr) return Error{scanner.project_error};
  return std::move(scanner.facts);
}

}  // namespace

Result<WorkspaceFacts> validate_workspace(std::string_view text) {
  if (text.size() > kMaxWorkspaceBytes) return Error{"Data exceeds 50 MB"};
  WorkspaceScanner scanner;
  Status scanned = scan(text, scanner);
  return verdict(scanner, scanned);
}

Result<WorkspaceFacts> validate_workspace_general(std::string_view text) {
  if (text.size() > kMaxWorkspaceBytes) return Error{"Data exceeds 50 MB"};
  WorkspaceScanner scanner;
  Status scanned = general_scan(text, scanner);
  return verdict(scanner, scanned);
}

std::optional<WorkspaceFacts> read_workspace_facts(std::string_view text) {
  WorkspaceScanner scanner;
  if (!scan(text, scanner).ok()) return std::nullopt;
  if (scanner.root != Kind::object || scanner.settings != Kind::object) return WorkspaceFacts{};
  return std::move(scanner.facts);
}

}  // namespace vestrand
