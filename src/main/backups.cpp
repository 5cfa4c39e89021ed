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

// The stored text, which the backup commands need to find their folder; valid while `stmt` lives.
Result<std::string_view> read_stored_text(sqlite3* db, Statement& stmt) {
  Result<std::optional<std::string_view>> row = read_workspace_row(db, stmt);
  if (!row.ok()) return Error{row.error()};
  if (!row.value()) return Error{kNoRowsMessage};
  return *row.value();
}

// Reads a Snapshot from SAX events, in object or array form, counting nesting for the whole file.
class SnapshotReader {
 public:
  enum Field { kSchemaVersion, kCreated, kChecksum, kData, kIgnored };

  SnapshotView snapshot;      // its strings view the file buffer (in place) or the copies below
  std::string owned_checksum, owned_data;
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

  bool String(const char* s, rapidjson::SizeType n, bool copy) {
    if (depth_ == 0) return fail("invalid type: string, expected struct Snapshot");
    value_slot();
    if (depth_ > 1 || field_ == kIgnored) return true;
    if (field_ == kChecksum || field_ == kData) {
      std::string_view text(s, n);
      if (copy) {
        std::string& owned = field_ == kChecksum ? owned_checksum : owned_data;
        owned.assign(s, n);
        text = owned;
      }
      (field_ == kChecksum ? snapshot.checksum : snapshot.data) = text;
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

 private:
  enum class Form { none, object, array };

  Form form_ = Form::none;
  int depth_ = 0;
  Field field_ = kIgnored;
  bool seen_[4] = {false, false, false, false};
  std::uint64_t elements_ = 0;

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
      return fail("invalid value: integer `" + digits + "`, expected " + expected());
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
    return true;
  }
};

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

}  // namespace

std::filesystem::path backup_dir(const std::filesystem::path& data_dir, const WorkspaceFacts& facts) {
  if (facts.backup_directory && !facts.backup_directory->empty()) return std::filesystem::path(*facts.backup_directory);
  return default_backup_dir(data_dir);
}

std::filesystem::path backup_dir(const std::filesystem::path& data_dir, std::string_view stored_text) {
  std::optional<WorkspaceFacts> facts = read_workspace_facts(stored_text);
  return facts ? backup_dir(data_dir, *facts) : default_backup_dir(data_dir);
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

std::optional<std::uint64_t> backup_retention(std::string_view text) {
  std::optional<WorkspaceFacts> facts = read_workspace_facts(text);
  return facts ? facts->backup_retention : std::nullopt;
}

std::uint64_t retention_keep(std::optional<std::uint64_t> retention) {
  if (!retention) return kDefaultRetention;
  return std::clamp<std::uint64_t>(*retention, 2, 100);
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

std::string serialize_snapshot(const SnapshotView& snapshot) {
  std::string schema_version = std::to_string(snapshot.schema_version), created = std::to_string(snapshot.created);
  std::string out;
  out.reserve(json_string_size(snapshot.data) + json_string_size(snapshot.checksum) + schema_version.size() +
              created.size() + 40);
  out += "{\"schema_version\":";
  out += schema_version;
  out += ",\"created\":";
  out += created;
  out += ",\"checksum\":";
  append_json_string(out, snapshot.checksum);
  out += ",\"data\":";
  append_json_string(out, snapshot.data);
  out += '}';
  return out;
}

std::string serialize_snapshot(const Snapshot& snapshot) {
  return serialize_snapshot(SnapshotView{snapshot.schema_version, snapshot.created, snapshot.checksum, snapshot.data});
}

namespace {

std::string snapshot_head(const SnapshotView& snapshot) {
  std::string head = "{\"schema_version\":" + std::to_string(snapshot.schema_version) +
                     ",\"created\":" + std::to_string(snapshot.created) + ",\"checksum\":";
  append_json_string(head, snapshot.checksum);
  return head + ",\"data\":\"";
}

std::uint64_t snapshot_file_size(const SnapshotView& snapshot) {
  return snapshot_head(snapshot).size() + json_string_size(snapshot.data);
}

// The same bytes as serialize_snapshot, escaped and written a slice at a time so the file never
// needs a second copy of the text in memory.
Status write_snapshot_file(const std::filesystem::path& path, const SnapshotView& snapshot) {
  SyncedFileWriter file;
  Status status = file.open(path);
  if (!status.ok()) return status;
  status = file.write(snapshot_head(snapshot));
  if (!status.ok()) return status;
  constexpr std::size_t kSlice = 1 << 20;
  std::string chunk;
  chunk.reserve(2 * kSlice + 64);
  for (std::size_t at = 0; at < snapshot.data.size(); at += kSlice) {
    chunk.clear();
    append_json_string_body(chunk, snapshot.data.substr(at, kSlice));
    status = file.write(chunk);
    if (!status.ok()) return status;
  }
  status = file.write("\"}");
  if (!status.ok()) return status;
  return file.finish();
}

// A lone surrogate escape decodes to bytes that are not UTF-8.
bool has_surrogate(std::string_view s) {
  for (std::size_t i = s.find('\xED'); i != std::string_view::npos; i = s.find('\xED', i + 1)) {
    if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
  }
  return false;
}

constexpr unsigned kSnapshotFlags = rapidjson::kParseStopWhenDoneFlag;

// Turns the reader's outcome into the snapshot or its message; `text` is what positions are counted in.
template <class Stream>
Result<bool> finish_snapshot_parse(const rapidjson::ParseResult& parsed, const SnapshotReader& reader, Stream& stream,
                                   std::string_view text, std::size_t size) {
  if (parsed.IsError()) {
    if (parsed.Code() == rapidjson::kParseErrorTermination && !reader.failure.empty()) {
      return Error{reader.failure + json_location(text, parsed.Offset(), !reader.at_number)};
    }
    std::string message = rapidjson::GetParseError_En(parsed.Code());
    if (!message.empty() && message.back() == '.') message.pop_back();
    return Error{message + json_location(text, parsed.Offset(), false)};
  }
  // The reader stops after the value; a NUL byte would look like the end to it, so check by length.
  std::size_t pos = stream.Tell();
  while (pos < size && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
  if (pos != size) return Error{"trailing characters" + json_location(text, pos, false)};
  if (has_surrogate(reader.snapshot.checksum) || has_surrogate(reader.snapshot.data)) {
    return Error{"invalid unicode code point" + json_location(text, size, true)};
  }
  return true;
}

}  // namespace

Result<Snapshot> parse_snapshot(std::string_view bytes) {
  SnapshotReader reader;
  rapidjson::MemoryStream stream(bytes.data(), bytes.size());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> json;
  rapidjson::ParseResult parsed = json.Parse<kSnapshotFlags>(stream, reader);
  Result<bool> done = finish_snapshot_parse(parsed, reader, stream, bytes, bytes.size());
  if (!done.ok()) return Error{done.error()};
  if (std::optional<std::size_t> bad = first_invalid_utf8(bytes)) {
    return Error{"Invalid encoding in string" + json_location(bytes, *bad, false)};
  }
  const SnapshotView& v = reader.snapshot;
  return Snapshot{v.schema_version, v.created, std::string(v.checksum), std::string(v.data)};
}

Result<SnapshotView> parse_snapshot_in_place(std::string& bytes) {
  // Checked before decoding changes the buffer; bytes outside strings would be refused by the reader anyway.
  if (std::optional<std::size_t> bad = first_invalid_utf8(bytes)) {
    return Error{"Invalid encoding in string" + json_location(bytes, *bad, false)};
  }
  SnapshotReader reader;
  std::size_t size = bytes.size();
  rapidjson::InsituStringStream stream(bytes.data());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> json;
  rapidjson::ParseResult parsed = json.Parse<kSnapshotFlags | rapidjson::kParseInsituFlag>(stream, reader);
  // Positions are counted in the partly decoded buffer, so lines may be off; callers wanting the exact
  // place parse the original bytes with parse_snapshot.
  Result<bool> done = finish_snapshot_parse(parsed, reader, stream, bytes, size);
  if (!done.ok()) return Error{done.error()};
  return reader.snapshot;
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
    Statement stmt(db, kReadRowSql);
    Result<std::string_view> text = read_stored_text(db, stmt);
    if (!text.ok()) return Error{text.error()};
    Result<WorkspaceFacts> valid = validate_workspace(text.value());
    if (!valid.ok()) return Error{valid.error()};
    const WorkspaceFacts& workspace = valid.value();

    std::filesystem::path folder = backup_dir(state.data_dir, workspace);
    Status made = create_dir_all(folder);
    if (!made.ok()) return Error{made.error()};

    std::uint64_t created = unix_millis(state.now());
    std::string name = std::string(kPrefix) + std::to_string(created) + std::string(kSuffix);
    std::string checksum = checksum_hex(text.value());
    SnapshotView snapshot{1, created, checksum, text.value()};
    // Every backup written must stay readable by read_backup.
    if (snapshot_file_size(snapshot) > kMaxBackupFileBytes) return Error{"Backup too large"};

    std::filesystem::path final_path = folder / name;
    std::filesystem::path temp_path = folder / (name + ".tmp");
    Status written = write_snapshot_file(temp_path, snapshot);
    if (!written.ok()) return Error{written.error()};
    Status renamed = rename_file(temp_path, final_path);
    if (!renamed.ok()) return Error{renamed.error()};

    // A valid workspace parses, so its retention comes from the reading already done.
    Status pruned = prune_backups(folder, retention_keep(workspace.backup_retention), name);
    if (!pruned.ok()) return Error{pruned.error()};
    return name;
  });
}

Result<std::vector<BackupInfo>> list_backups(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Result<std::vector<BackupInfo>> {
    Statement stmt(db, kReadRowSql);
    Result<std::string_view> text = read_stored_text(db, stmt);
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

namespace {

// Finds, reads and verifies a backup, then hands its workspace text to `answer`.
template <class F>
Result<std::string> with_verified_backup(AppState& state, std::string_view name, F&& answer) {
  Status checked = check_backup_name(name);
  if (!checked.ok()) return Error{checked.error()};
  return with_db(state, [&](sqlite3* db) -> Result<std::string> {
    std::filesystem::path folder;
    {
      Statement stmt(db, kReadRowSql);
      Result<std::string_view> text = read_stored_text(db, stmt);
      if (!text.ok()) return Error{text.error()};
      folder = backup_dir(state.data_dir, text.value());
    }
    std::filesystem::path path = folder / std::string(name);
    Result<std::uint64_t> size = vestrand::file_size(path);
    if (!size.ok()) return Error{size.error()};
    if (size.value() > kMaxBackupFileBytes) return Error{"Backup too large"};
    Result<std::string> bytes = read_file(path);
    if (!bytes.ok()) return bytes;
    // Decoded in place, so the file's bytes are the only copy of the text held.
    Result<SnapshotView> snapshot = parse_snapshot_in_place(bytes.value());
    if (!snapshot.ok()) {
      Result<std::string> again = read_file(path);
      Result<Snapshot> exact = again.ok() ? parse_snapshot(again.value()) : Result<Snapshot>(Error{again.error()});
      return Error{exact.ok() ? snapshot.error() : exact.error()};
    }
    const SnapshotView& s = snapshot.value();
    if (s.schema_version != 1 || s.checksum != checksum_hex(s.data)) return Error{"Corrupted backup: checksum mismatch"};
    Result<WorkspaceFacts> valid = validate_workspace(s.data);
    if (!valid.ok()) return Error{valid.error()};
    return answer(s.data);
  });
}

}  // namespace

Result<std::string> read_backup(AppState& state, std::string_view name) {
  return with_verified_backup(state, name, [](std::string_view data) { return std::string(data); });
}

Result<std::string> read_backup_json(AppState& state, std::string_view name) {
  return with_verified_backup(state, name, [](std::string_view data) { return json_string(data); });
}

void set_folder_opener(std::string program) {
  std::lock_guard<std::mutex> lock(opener_mutex);
  opener_program = std::move(program);
}

Status open_backup_folder(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Status {
    Statement stmt(db, kReadRowSql);
    Result<std::string_view> text = read_stored_text(db, stmt);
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
