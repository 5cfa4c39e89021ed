#include "backups.h"

#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "database.h"
#include "files.h"
#include "snapshot.h"
#include "storage.h"
#include "validation.h"

extern char** environ;

namespace vestrand {
namespace {

constexpr std::string_view kPrefix = "vestrand-";
constexpr std::string_view kSuffix = ".backup";

std::mutex opener_mutex;
std::string opener_program = "xdg-open";

bool uses_default_folder(const WorkspaceFacts& facts) {
  return !facts.backup_directory || facts.backup_directory->empty();
}

Result<std::filesystem::path> folder_of(const std::filesystem::path& data_dir, const WorkspaceFacts& facts) {
  if (uses_default_folder(facts)) return default_backup_dir(data_dir);
  std::filesystem::path folder(*facts.backup_directory);
  // A relative value would land in the working folder, and a URL would reach the desktop opener.
  if (!folder.is_absolute()) return Error{kRelativeFolderMessage};
  return folder;
}

// The default folder lies in the data folder this program holds, never in whatever folder now has its old name.
Result<std::filesystem::path> folder_of(const AppState& state, const WorkspaceFacts& facts) {
  if (!uses_default_folder(facts)) return folder_of(state.data_dir, facts);
  Result<std::filesystem::path> held = held_data_dir(state);
  if (!held.ok()) return held.failure();
  return default_backup_dir(held.value());
}

// Our own leftover of a backup that was never finished: "vestrand-<digits>.backup.tmp".
bool is_backup_temp_name(std::string_view name) {
  constexpr std::string_view kTemp = ".tmp";
  if (name.size() <= kTemp.size() || name.substr(name.size() - kTemp.size()) != kTemp) return false;
  name.remove_suffix(kTemp.size());
  if (name.size() <= kPrefix.size() + kSuffix.size() || !is_backup_name(name)) return false;
  std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes leftovers of killed or failed backups; one still being written, by this or another copy
// of the program, is locked and stays. A leftover that cannot be removed is left for the next time.
void remove_stale_temps(const std::filesystem::path& folder) {
  Result<std::vector<DirEntry>> entries = read_dir(folder);
  if (!entries.ok()) return;
  for (const DirEntry& entry : entries.value()) {
    if (!entry.is_dir && is_backup_temp_name(entry.name)) remove_if_unlocked(folder / entry.name);
  }
}

// The stored text, which the backup commands need to find their folder; valid while `stmt` lives.
Result<std::string_view> read_stored_text(sqlite3* db, Statement& stmt) {
  Result<std::optional<std::string_view>> row = read_workspace_row(db, stmt);
  if (!row.ok()) return row.failure();
  if (!row.value()) return Error{kNoRowsMessage};
  return *row.value();
}

// The backup folder named by the stored text, from the facts kept since the text last changed when
// there are any, else by reading the text.
Result<std::filesystem::path> stored_backup_dir(AppState& state, sqlite3* db) {
  auto mark = change_mark(db);
  if (const WorkspaceFacts* facts = cached_facts(state, mark)) return folder_of(state, *facts);
  Statement stmt(db, kReadRowSql);
  Result<std::string_view> text = read_stored_text(db, stmt);
  if (!text.ok()) return text.failure();
  // Text that is not JSON names no folder, as a text without the setting does.
  std::optional<WorkspaceFacts> facts = read_workspace_facts(text.value());
  remember_facts(state, mark, facts ? std::move(*facts) : WorkspaceFacts{});
  return folder_of(state, state.stored_facts ? state.stored_facts->facts : WorkspaceFacts{});
}

// The folder, made when missing.
Result<std::filesystem::path> made_folder(Result<std::filesystem::path> found) {
  if (!found.ok()) return found;
  Status made = create_dir_all(found.value());
  if (!made.ok()) return made.failure();
  return found;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

}  // namespace

std::filesystem::path default_backup_dir(const std::filesystem::path& data_dir) { return data_dir / "backups"; }

Result<std::filesystem::path> backup_dir(const std::filesystem::path& data_dir, std::string_view stored_text) {
  std::optional<WorkspaceFacts> facts = read_workspace_facts(stored_text);
  return facts ? folder_of(data_dir, *facts) : default_backup_dir(data_dir);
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

std::uint64_t retention_keep(std::optional<std::uint64_t> retention) {
  if (!retention) return kDefaultRetention;
  return std::clamp<std::uint64_t>(*retention, 2, 100);
}

bool is_backup_name(std::string_view name) { return starts_with(name, kPrefix) && ends_with(name, kSuffix); }

Status prune_backups(const std::filesystem::path& folder, std::uint64_t keep, std::string_view protect) {
  Result<std::vector<DirEntry>> entries = read_dir(folder);
  if (!entries.ok()) return entries.failure();
  struct Candidate {
    std::uint64_t created;  // the sort key, as the list orders backups
    std::string text;       // the name as text, for equal numbers
    std::string raw;        // the name's bytes, for deleting
  };
  std::vector<Candidate> selected;
  for (DirEntry& entry : entries.value()) {
    std::string text = to_utf8_lossy(entry.name);
    if (is_backup_name(text)) selected.push_back({created_from_name(text), std::move(text), std::move(entry.name)});
  }
  if (selected.size() <= keep) return ok_status();
  std::sort(selected.begin(), selected.end(), [](const Candidate& a, const Candidate& b) {
    return a.created != b.created ? a.created < b.created : a.text < b.text;
  });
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
    auto mark = change_mark(db);
    Statement stmt(db, kReadRowSql);
    Result<std::string_view> text = read_stored_text(db, stmt);
    if (!text.ok()) return text.failure();
    Result<WorkspaceFacts> valid = validate_workspace(text.value());
    if (!valid.ok()) return valid.failure();
    const WorkspaceFacts& workspace = valid.value();
    remember_facts(state, mark, workspace);

    Result<std::filesystem::path> found = folder_of(state, workspace);
    if (!found.ok()) return found.failure();
    found = made_folder(std::move(found));
    if (!found.ok()) return found.failure();
    const std::filesystem::path& folder = found.value();

    std::uint64_t created = unix_millis(state.now());
    std::string name = std::string(kPrefix) + std::to_string(created) + std::string(kSuffix);
    std::string checksum = checksum_hex(text.value());
    // Every backup written must stay readable by read_backup.
    if (snapshot_file_size(created, checksum, text.value()) > kMaxBackupFileBytes) return Error{"Backup too large"};

    Status written = write_snapshot(folder / name, folder / (name + ".tmp"), created, checksum, text.value());
    if (!written.ok()) return written.failure();
    remove_stale_temps(folder);

    // A valid workspace parses, so its retention comes from the reading already done.
    Status pruned = prune_backups(folder, retention_keep(workspace.backup_retention), name);
    if (!pruned.ok()) return pruned.failure();
    return name;
  });
}

Result<std::vector<BackupInfo>> list_backups(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Result<std::vector<BackupInfo>> {
    Result<std::filesystem::path> found = made_folder(stored_backup_dir(state, db));
    if (!found.ok()) return found.failure();
    const std::filesystem::path& folder = found.value();
    Result<std::vector<DirEntry>> entries = read_dir(folder);
    if (!entries.ok()) return entries.failure();
    std::vector<BackupInfo> list;
    for (const DirEntry& entry : entries.value()) {
      std::string name = to_utf8_lossy(entry.name);
      if (!entry.is_file || !is_backup_name(name)) continue;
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
  if (!checked.ok()) return checked.failure();
  return with_db(state, [&](sqlite3* db) -> Result<std::string> {
    Result<std::filesystem::path> folder = stored_backup_dir(state, db);
    if (!folder.ok()) return folder.failure();
    // The file is read and decoded in a kept buffer, which becomes the answer.
    std::string buffer = take_spare_text(state);
    auto keep = [&state, &buffer] {
      if (buffer.capacity() > state.spare_text.capacity()) state.spare_text = std::move(buffer);
    };
    Result<Snapshot> snapshot = read_snapshot_into(folder.value() / std::string(name), buffer);
    if (!snapshot.ok()) {
      keep();
      return snapshot.failure();
    }
    Snapshot& s = snapshot.value();
    if (s.schema_version != 1) {
      keep();
      return Error{"Corrupted backup: checksum mismatch"};
    }
    // The digest and the check read the same text, so they run side by side; the digest decides first.
    std::future<std::string> digest = std::async(std::launch::async, [&buffer] { return checksum_hex(buffer); });
    Result<WorkspaceFacts> valid = validate_workspace(buffer);
    bool matches = s.checksum == digest.get();
    if (!matches || !valid.ok()) {
      keep();
      return !matches ? Error{"Corrupted backup: checksum mismatch"} : valid.failure();
    }
    return buffer;
  });
}

void set_folder_opener(std::string program) {
  std::lock_guard<std::mutex> lock(opener_mutex);
  opener_program = std::move(program);
}

Status open_backup_folder(AppState& state) {
  return with_db(state, [&](sqlite3* db) -> Status {
    Result<std::filesystem::path> found = made_folder(stored_backup_dir(state, db));
    if (!found.ok()) return found.failure();
    const std::filesystem::path& folder = found.value();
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
