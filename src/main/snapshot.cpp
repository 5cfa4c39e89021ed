#include "snapshot.h"

#include <rapidjson/reader.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "files.h"
#include "json_text.h"

namespace vestrand {
namespace {

// Reads a Snapshot from SAX events, in object or array form, counting nesting for the whole file.
class SnapshotReader {
 public:
  enum Field { kSchemaVersion, kCreated, kChecksum, kData, kIgnored };

  std::uint32_t schema_version = 1;
  std::uint64_t created = 0;
  std::string_view checksum, data;  // decoded in place, inside the file's buffer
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
      (field_ == kChecksum ? checksum : data) = std::string_view(s, n);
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
    if (field_ == kSchemaVersion) schema_version = static_cast<std::uint32_t>(magnitude);
    else created = magnitude;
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

// A lone surrogate escape decodes to bytes that are not UTF-8.
bool has_surrogate(std::string_view s) {
  for (std::size_t i = s.find('\xED'); i != std::string_view::npos; i = s.find('\xED', i + 1)) {
    if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return true;
  }
  return false;
}

std::string snapshot_head(std::uint64_t created, std::string_view checksum) {
  std::string head = "{\"schema_version\":1,\"created\":" + std::to_string(created) + ",\"checksum\":";
  append_json_string(head, checksum);
  return head + ",\"data\":\"";
}

// How reading a backup file in place ended.
struct Outcome {
  rapidjson::ParseResult parsed;
  std::size_t stopped_at = 0;             // where the reader stopped after the value
  std::optional<std::size_t> bad_encoding;
  bool surrogate = false;
};

// Decodes the strings of `buffer` where they stand; `reader` then views them inside it.
Outcome parse_in_place(std::string& buffer, SnapshotReader& reader) {
  Outcome outcome;
  outcome.bad_encoding = first_invalid_utf8(buffer);  // before decoding changes the bytes
  rapidjson::InsituStringStream stream(buffer.data());
  rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>> json;
  outcome.parsed = json.Parse<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseInsituFlag>(stream, reader);
  outcome.stopped_at = stream.Tell();
  outcome.surrogate = has_surrogate(reader.checksum) || has_surrogate(reader.data);
  return outcome;
}

// The outcome as the reader's message, its place counted in `text`. Whether it fails does not depend
// on decoding (what follows the value is never decoded), but the place is exact only in the bytes
// as they were before.
Status outcome_status(std::string_view text, const Outcome& outcome, const SnapshotReader& reader) {
  Status ended = end_json_read(text, outcome.parsed, outcome.stopped_at, JsonHalt{reader.failure, !reader.at_number}, false);
  if (!ended.ok()) return ended;
  if (outcome.surrogate) return Error{"invalid unicode code point" + json_location(text, text.size(), true)};
  if (outcome.bad_encoding) return Error{"Invalid encoding in string" + json_location(text, *outcome.bad_encoding, false)};
  return ok_status();
}

}  // namespace

Result<Snapshot> parse_snapshot(std::string_view bytes) {
  std::string buffer(bytes);
  SnapshotReader reader;
  Outcome outcome = parse_in_place(buffer, reader);
  if (!outcome_status(buffer, outcome, reader).ok()) return outcome_status(bytes, outcome, reader).failure();
  return Snapshot{reader.schema_version, reader.created, std::string(reader.checksum), std::string(reader.data)};
}

Result<Snapshot> read_snapshot_into(const std::filesystem::path& path, std::string& buffer) {
  Result<bool> read = read_regular_file_into(path, buffer, kMaxBackupFileBytes);
  if (!read.ok()) return read.failure();
  if (!read.value()) return Error{"Backup too large"};
  SnapshotReader reader;
  Outcome outcome = parse_in_place(buffer, reader);
  if (!outcome_status(buffer, outcome, reader).ok()) {
    // Decoding has changed the buffer; the place of the fault is counted in the file as it is.
    std::string original;
    Result<bool> again = read_regular_file_into(path, original, kMaxBackupFileBytes);
    Error failed = outcome_status(again.ok() && again.value() ? original : buffer, outcome, reader).failure();
    buffer.clear();
    return failed;
  }
  Snapshot snapshot{reader.schema_version, reader.created, std::string(reader.checksum), {}};
  // The text moves to the front of the buffer: no second copy.
  std::size_t length = reader.data.size();
  std::memmove(buffer.data(), reader.data.data(), length);
  buffer.resize(length);
  return snapshot;
}

Result<Snapshot> read_snapshot(const std::filesystem::path& path) {
  std::string buffer;
  Result<Snapshot> snapshot = read_snapshot_into(path, buffer);
  if (snapshot.ok()) snapshot.value().data = std::move(buffer);
  return snapshot;
}

std::uint64_t snapshot_file_size(std::uint64_t created, std::string_view checksum, std::string_view data) {
  return snapshot_head(created, checksum).size() + json_string_size(data);
}

Status write_snapshot(const std::filesystem::path& target, const std::filesystem::path& temp, std::uint64_t created,
                      std::string_view checksum, std::string_view data) {
  DurableFile file;
  Status status = file.open(target, temp);
  if (!status.ok()) return status;
  status = file.write(snapshot_head(created, checksum));
  if (!status.ok()) return status;
  constexpr std::size_t kSlice = 1 << 20;
  std::string chunk;
  chunk.reserve(2 * kSlice + 64);
  for (std::size_t at = 0; at < data.size(); at += kSlice) {
    chunk.clear();
    append_json_string_body(chunk, data.substr(at, kSlice));
    status = file.write(chunk);
    if (!status.ok()) return status;
  }
  status = file.write("\"}");
  if (!status.ok()) return status;
  return file.commit();
}

}  // namespace vestrand
