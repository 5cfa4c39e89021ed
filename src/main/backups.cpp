#include "backups.h"

#include <openssl/evp.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "database.h"
#include "fs_ops.h"
#include "json_text.h"

extern char** environ;

namespace vestrand {
namespace {

constexpr std::string_view kPrefix = "vestrand-";
constexpr std::string_view kSuffix = ".backup";

std::mutex opener_mutex;
std::string opener_program = "xdg-open";

std::filesystem::path default_backup_dir(const std::filesystem::path& data_dir) { return data_dir / "backups"; }

// The stored text, which the backup commands need to find their folder.
Result<std::string> read_stored_text(sqlite3* db) {
  Result<std::optional<std::string>> row = read_workspace_row(db);
  if (!row.ok()) return Error{row.error()};
  if (!row.value()) return Error{kNoRowsMessage};
  return std::move(*row.value());
}

std::string describe_number(const char* kind, const std::string& digits) {
  return std::string("invalid ") + kind + ": integer `" + digits + "`";
}

// Reads a Snapshot from SAX events, in object or array form, counting nesting for the whole file.
class SnapshotReader {
 public:
  enum Field { kSchemaVersion, kCreated, kChecksum, kData, kIgnored };

  Snapshot snapshot;
  std::string failure;       // set when a callback refuses to go on
  bool at_number = false;    // the refused callback was a number, reported at its first character

  bool Null() { return scalar("null"); }
  bool Bool(bool b) { return scalar(b ? "boolean `true`" : "boolean `false`"); }
  bool Int(int i) { return integer(i < 0, static_cast<std::uint64_t>(i < 0 ? -static_cast<std::int64_t>(i) : i)); }
  bool Uint(unsigned u) { return integer(false, u); }
  bool Int64(std::int64_t i) {
    return integer(i < 0, i < 0 ? static_cast<std::uint64_t>(-(i + 1)) + 1 : static_cast<std::uint64_t>(i));
  }
  bool Uint64(std::uint64_t u) { return integer(false, u); }
  bool Double(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", d);
    return number_type(std::string("floating point `") + buf + "`");
  }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return true; }

  bool String(const char* s, rapidjson::SizeType n, bool) {
    if (depth_ == 0) return fail("invalid type: string, expected struct Snapshot");
    value_slot();
    if (depth_ > 1 || field_ == kIgnored) return true;
    if (field_ == kChecksum || field_ == kData) {
      (field_ == kChecksum ? snapshot.checksum : snapshot.data).assign(s, n);
      return done_field();
    }
    return fail("invalid type: string, expected " + expected());
  }

  bool Key(const char* s, rapidjson::SizeType n, bool) {
    if (depth_ != 1) return true;
    std::string_view key(s, n);
    static constexpr std::string_view kNames[] = {"schema_version", "created", "checksum", "data"};
    field_ = kIgnored;
    for (int f = 0; f < 4; ++f) {
      if (key == kNames[f]) {
        if (seen_[f]) return fail("duplicate field `" + std::string(key) + "`");
        field_ = static_cast<Field>(f);
      }
    }
    return true;
  }

  bool StartObject() { return open("map"); }
  bool StartArray() { return open("sequence"); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  bool complete() const { return finished_; }

 private:
  enum class Form { none, object, array };

  Form form_ = Form::none;
  int depth_ = 0;
  Field field_ = kIgnored;
  bool seen_[4] = {false, false, false, false};
  std::uint64_t elements_ = 0;
  bool finished_ = false;

  static std::string field_name(int f) {
    static const char* kNames[] = {"schema_version", "created", "checksum", "data"};
    return kNames[f];
  }

  std::string expected() const {
    switch (field_) {
      case kSchemaVersion: return "u32";
      case kCreated: return "u64";
      default: return "a string";
    }
  }

  bool fail(std::string message) {
    failure = std::move(message);
    return false;
  }

  // Called for every value; in array form this is where the element's slot is decided.
  bool value_slot() {
    if (depth_ == 0) return true;
    if (depth_ == 1 && form_ == Form::array) {
      field_ = elements_ < 4 ? static_cast<Field>(elements_) : kIgnored;
      ++elements_;
    }
    return true;
  }

  bool done_field() {
    if (field_ != kIgnored) seen_[field_] = true;
    return true;
  }

  bool scalar(const std::string& what) {
    if (depth_ == 0) return fail("invalid type: " + what + ", expected struct Snapshot");
    value_slot();
    if (depth_ > 1 || field_ == kIgnored) return true;
    return fail("invalid type: " + what + ", expected " + expected());
  }

  bool number_type(const std::string& what) {
    bool ok = scalar(what);
    if (!ok) at_number = true;
    return ok;
  }

  bool integer(bool negative, std::uint64_t magnitude) {
    std::string digits = (negative ? "-" : "") + std::to_string(magnitude);
    if (depth_ == 0) {
      at_number = true;
      return fail("invalid type: integer `" + digits + "`, expected struct Snapshot");
    }
    value_slot();
    if (depth_ > 1 || field_ == kIgnored) return true;
    if (field_ == kChecksum || field_ == kData) {
      at_number = true;
      return fail("invalid type: integer `" + digits + "`, expected a string");
    }
    std::uint64_t limit = field_ == kSchemaVersion ? 0xFFFFFFFFull : ~0ull;
    if ((negative && magnitude != 0) || magnitude > limit) {
      at_number = true;
      return fail(describe_number("value", digits) + ", expected " + expected());
    }
    if (field_ == kSchemaVersion) snapshot.schema_version = static_cast<std::uint32_t>(magnitude);
    else snapshot.created = magnitude;
    return done_field();
  }

  bool open(const char* what) {
    if (depth_ == 0) {
      form_ = std::string_view(what) == "map" ? Form::object : Form::array;
    } else {
      value_slot();
      if (depth_ == 1 && field_ != kIgnored) return fail(std::string("invalid type: ") + what + ", expected " + expected());
    }
    if (++depth_ > kMaxJsonDepth) return fail("recursion limit exceeded");
    return true;
  }

  bool close() {
    --depth_;
    if (depth_ > 0) return true;
    if (form_ == Form::object) {
      for (int f = 0; f < 4; ++f) {
        if (!seen_[f]) return fail("missing field `" + field_name(f) + "`");
      }
    } else if (elements_ != 4) {
      return fail("invalid length " + std::to_string(elements_) + ", expected struct Snapshot with 4 elements");
    }
    finished_ = true;
    return true;
  }
};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

}  // namespace

std::filesystem::path backup_dir(const std::filesystem::path& data_dir, const rapidjson::Value& workspace) {
  const rapidjson::Value* settings = find_member(workspace, "settings");
  if (settings != nullptr && settings->IsObject()) {
    const rapidjson::Value* dir = find_member(*settings, "backupDirectory");
    if (dir != nullptr && dir->IsString() && dir->GetStringLength() > 0) return std::filesystem::path(std::string(as_view(*dir)));
  }
  return default_backup_dir(data_dir);
}

std::filesystem::path backup_dir(const std::filesystem::path& data_dir, std::string_view stored_text) {
  Result<rapidjson::Document> parsed = parse_json(stored_text);
  if (!parsed.ok()) return default_backup_dir(data_dir);
  return backup_dir(data_dir, parsed.value());
}

std::string checksum_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

std::optional<std::uint64_t> backup_retention(const rapidjson::Value& workspace) {
  const rapidjson::Value* settings = find_member(workspace, "settings");
  if (settings == nullptr || !settings->IsObject()) return std::nullopt;
  const rapidjson::Value* retention = find_member(*settings, "backupRetention");
  if (retention == nullptr || !is_plain_unsigned(*retention)) return std::nullopt;
  return retention->GetUint64();
}

static std::uint64_t clamp_keep(std::optional<std::uint64_t> retention) {
  if (!retention) return kDefaultRetention;
  return std::clamp<std::uint64_t>(*retention, 2, 100);
}

std::uint64_t retention_keep(std::string_view stored_text) {
  Result<rapidjson::Document> parsed = parse_json(stored_text);
  if (!parsed.ok()) return kDefaultRetention;
  return clamp_keep(backup_retention(parsed.value()));
}

bool is_backup_name(std::string_view name) { return starts_with(name, kPrefix) && ends_with(name, kSuffix); }

Status prune_backups(const std::filesystem::path& folder, std::uint64_t keep, std::string_view protect) {
  Result<std::vector<DirEntry>> entries = read_dir(folder);
  if (!entries.ok()) return Error{entries.error()};
  struct Candidate {
    std::string text;  // the name as text, the sort key
    std::string raw;   // the name's bytes, for deleting
  };
  std::vector<Candidate> selected;
  for (DirEntry& entry : entries.value()) {
    std::string text = to_utf8_lossy(entry.name);
    if (is_backup_name(text)) selected.push_back({std::move(text), std::move(entry.name)});
  }
  if (selected.size() <= keep) return ok_status();
  std::sort(selected.begin(), selected.end(), [](const Candidate& a, const Candidate& b) { return a.text < b.text; });
  std::uint64_t to_delete = selected.size() - keep;
  for (const Candidate& candidate : selected) {
    if (to_delete == 0) break;
    // The backup just written survives even when its name sorts among the oldest.
    if (!protect.empty() && candidate.raw == protect) continue;
    Status removed = remove_file(folder / candidate.raw);
    if (!removed.ok()) return removed;
    --to_delete;
  }
  return ok_status();
}

std::string serialize_snapshot(const Snapshot& snapshot) {
  std::string out;
  out.reserve(snapshot.data.size() + snapshot.data.size() / 16 + 160);
  out += "{\"schema_version\":";
  out += std::to_string(snapshot.schema_version);
  out += ",\"created\":";
  out += std::to_string(snapshot.created);
  out += ",\"checksum\":";
  append_json_string(out, snapshot.checksum);
  out += ",\"data\":";
  append_json_string(out, snapshot.data);
  out += '}';
  return out;
}

Result<Snapshot> parse_snapshot(std::string_view bytes) {
  SnapshotReader reader;
  rapidjson::MemoryStream stream(bytes.data(), bytes.size());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> json;
  rapidjson::ParseResult parsed =
      json.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseStopWhenDoneFlag>(stream, reader);
  if (parsed.IsError()) {
    if (parsed.Code() == rapidjson::kParseErrorTermination && !reader.failure.empty()) {
      return Error{reader.failure + json_location(bytes, parsed.Offset(), !reader.at_number)};
    }
    std::string message = rapidjson::GetParseError_En(parsed.Code());
    if (!message.empty() && message.back() == '.') message.pop_back();
    return Error{message + json_location(bytes, parsed.Offset(), false)};
  }
  std::size_t pos = stream.Tell();
  while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\n' || bytes[pos] == '\r')) ++pos;
  if (pos != bytes.size()) return Error{"trailing characters" + json_location(bytes, pos, false)};
  if (reader.snapshot.data.find('\xED') != std::string::npos || reader.snapshot.checksum.find('\xED') != std::string::npos) {
    // A lone surrogate escape decodes to bytes that are not UTF-8.
    for (const std::string* s : {&reader.snapshot.checksum, &reader.snapshot.data}) {
      for (std::size_t i = s->find('\xED'); i != std::string::npos; i = s->find('\xED', i + 1)) {
        if (i + 1 < s->size() && static_cast<unsigned char>((*s)[i + 1]) >= 0xA0)
          return Error{"invalid unicode code point" + json_location(bytes, bytes.size(), true)};
      }
    }
  }
  return std::move(reader.snapshot);
}

std::uint64_t created_from_name(std::string_view name) {
  while (starts_with(name, kPrefix)) name.remove_prefix(kPrefix.size());
  while (ends_with(name, kSuffix)) name.remove_suffix(kSuffix.size());
  if (!name.empty() && name.front() == '+') name.remove_prefix(1);
  if (name.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return 0;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (~0ull - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

Result<std::string> create_backup(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Result<std::string> {
    Result<std::string> text = read_stored_text(db);
    if (!text.ok()) return text;
    Result<rapidjson::Document> valid = validate_workspace(text.value());
    if (!valid.ok()) return Error{valid.error()};
    const rapidjson::Document& workspace = valid.value();

    std::filesystem::path folder = backup_dir(state.data_dir, workspace);
    Status made = create_dir_all(folder);
    if (!made.ok()) return Error{made.error()};

    Snapshot snapshot;
    snapshot.created = unix_millis(state.now());
    std::string name = std::string(kPrefix) + std::to_string(snapshot.created) + std::string(kSuffix);
    snapshot.checksum = checksum_hex(text.value());
    snapshot.data = text.take_value();
    std::string bytes = serialize_snapshot(snapshot);
    // Every backup written must stay readable by read_backup.
    if (bytes.size() > kMaxBackupFileBytes) return Error{"Backup too large"};

    std::filesystem::path final_path = folder / name;
    std::filesystem::path temp_path = folder / (name + ".tmp");
    Status written = write_file_synced(temp_path, bytes);
    if (!written.ok()) return Error{written.error()};
    Status renamed = rename_file(temp_path, final_path);
    if (!renamed.ok()) return Error{renamed.error()};

    // A valid workspace parses, so its retention is read from the document already at hand.
    Status pruned = prune_backups(folder, clamp_keep(backup_retention(workspace)), name);
    if (!pruned.ok()) return Error{pruned.error()};
    return name;
  });
}

Result<std::vector<BackupInfo>> list_backups(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Result<std::vector<BackupInfo>> {
    Result<std::string> text = read_stored_text(db);
    if (!text.ok()) return Error{text.error()};
    std::filesystem::path folder = backup_dir(state.data_dir, text.value());
    Status made = create_dir_all(folder);
    if (!made.ok()) return Error{made.error()};
    Result<std::vector<DirEntry>> entries = read_dir(folder);
    if (!entries.ok()) return Error{entries.error()};
    std::vector<BackupInfo> list;
    for (const DirEntry& entry : entries.value()) {
      std::string name = to_utf8_lossy(entry.name);
      if (!is_backup_name(name)) continue;
      std::uint64_t created = created_from_name(name);
      list.push_back(BackupInfo{std::move(name), created, entry.size});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const BackupInfo& a, const BackupInfo& b) { return a.created > b.created; });
    return list;
  });
}

Status check_backup_name(std::string_view name) {
  if (!starts_with(name, kPrefix) || !ends_with(name, kSuffix) || name.find_first_of("/:\\") != std::string_view::npos) {
    return Error{"Invalid backup filename"};
  }
  return ok_status();
}

Result<std::string> read_backup(AppState& state, std::string_view name) {
  Status checked = check_backup_name(name);
  if (!checked.ok()) return Error{checked.error()};
  return with_db(state, [&](sqlite3* db) -> Result<std::string> {
    Result<std::string> text = read_stored_text(db);
    if (!text.ok()) return text;
    std::filesystem::path path = backup_dir(state.data_dir, text.value()) / std::string(name);
    Result<std::uint64_t> size = vestrand::file_size(path);
    if (!size.ok()) return Error{size.error()};
    if (size.value() > kMaxBackupFileBytes) return Error{"Backup too large"};
    Result<std::string> bytes = read_file(path);
    if (!bytes.ok()) return bytes;
    Result<Snapshot> snapshot = parse_snapshot(bytes.value());
    if (!snapshot.ok()) return Error{snapshot.error()};
    bytes = std::string();  // hold one copy of the text at a time
    const Snapshot& s = snapshot.value();
    if (s.schema_version != 1 || s.checksum != checksum_hex(s.data)) return Error{"Corrupted backup: checksum mismatch"};
    Result<rapidjson::Document> valid = validate_workspace(s.data);
    if (!valid.ok()) return Error{valid.error()};
    return std::move(snapshot.value().data);
  });
}

void set_folder_opener(std::string program) {
  std::lock_guard<std::mutex> lock(opener_mutex);
  opener_program = std::move(program);
}

Status open_backup_folder(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Status {
    Result<std::string> text = read_stored_text(db);
    if (!text.ok()) return Error{text.error()};
    std::filesystem::path folder = backup_dir(state.data_dir, text.value());
    Status made = create_dir_all(folder);
    if (!made.ok()) return made;
    std::string program;
    {
      std::lock_guard<std::mutex> lock(opener_mutex);
      program = opener_program;
    }
    // The folder is one argument of its own; no shell ever sees it.
    std::string folder_arg = folder.native();
    if (folder_arg.front() == '-') folder_arg.insert(0, "./");  // never read as an option
    char* argv[] = {program.data(), folder_arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) return Error{os_error_message(rc)};
    // Reaped off the main thread so the file manager never leaves a zombie behind; its status is ignored.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return ok_status();
  });
}

}  // namespace vestrand
