#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.h"
#include "result.h"
#include "validation.h"

namespace vestrand {

// Largest file create_backup can write: a valid JSON text escapes each byte to at most two, plus the
// 119 fixed bytes and at most 20 digits of `created`. read_backup accepts up to this size.
inline constexpr std::uint64_t kMaxBackupFileBytes = 2 * kMaxWorkspaceBytes + 119 + 20;
inline constexpr std::uint64_t kDefaultRetention = 20;

// One backup file's record; serialised with its members in this order.
struct Snapshot {
  std::uint32_t schema_version = 1;
  std::uint64_t created = 0;
  std::string checksum;
  std::string data;
};

// The same record with its texts viewed in a buffer that outlives it.
struct SnapshotView {
  std::uint32_t schema_version = 1;
  std::uint64_t created = 0;
  std::string_view checksum;
  std::string_view data;
};

struct BackupInfo {
  std::string name;
  std::uint64_t created = 0;
  std::uint64_t size = 0;
};

// The backup folder of a stored workspace text: its settings.backupDirectory when that is a
// non-empty string, else `backups` in the data folder.
std::filesystem::path backup_dir(const std::filesystem::path& data_dir, std::string_view stored_text);
std::filesystem::path backup_dir(const std::filesystem::path& data_dir, const WorkspaceFacts& facts);

// Lowercase hexadecimal SHA-256 of the text's bytes.
std::string checksum_hex(std::string_view text);

// settings.backupRetention of a workspace text when written as a plain non-negative integer within 64 bits.
std::optional<std::uint64_t> backup_retention(std::string_view text);

// How many backups pruning keeps: the retention clamped to 2..100, 20 when absent.
std::uint64_t retention_keep(std::optional<std::uint64_t> retention);

// Deletes the oldest backups (by name bytes) until `keep` remain; never deletes `protect`.
Status prune_backups(const std::filesystem::path& folder, std::uint64_t keep, std::string_view protect = {});

// The compact file form of a snapshot, byte for byte.
std::string serialize_snapshot(const Snapshot& snapshot);
std::string serialize_snapshot(const SnapshotView& snapshot);

// Reads a backup file's bytes; errors end with " at line L column C".
Result<Snapshot> parse_snapshot(std::string_view bytes);
// The same without copying: strings are decoded inside `bytes` and the result views them.
// Error positions count lines in the partly decoded buffer; parse_snapshot gives the exact place.
Result<SnapshotView> parse_snapshot_in_place(std::string& bytes);

// The number a backup name carries, 0 when it carries none that fits 64 bits.
std::uint64_t created_from_name(std::string_view name);

// Names listed as backups: "vestrand-" … ".backup", letter case counting.
bool is_backup_name(std::string_view name);

// The bridge commands' bodies.
Result<std::string> create_backup(AppState& state);
Result<std::vector<BackupInfo>> list_backups(AppState& state);
Result<std::string> read_backup(AppState& state, std::string_view name);
// read_backup answered as the command's JSON result (the text as a JSON string).
Result<std::string> read_backup_json(AppState& state, std::string_view name);
Status open_backup_folder(AppState& state);

// The name check read_backup applies before anything else.
Status check_backup_name(std::string_view name);

// The program that shows a folder (default "xdg-open"); tests point it at a harmless stand-in.
void set_folder_opener(std::string program);

}  // namespace vestrand
