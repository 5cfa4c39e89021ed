#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.h"
#include "result.h"

namespace vestrand {

inline constexpr std::uint64_t kDefaultRetention = 20;
inline constexpr const char* kRelativeFolderMessage = "The backup folder must be an absolute path";

struct BackupInfo {
  std::string name;
  std::uint64_t created = 0;
  std::uint64_t size = 0;
};

// Where backups go while the settings name no folder of their own.
std::filesystem::path default_backup_dir(const std::filesystem::path& data_dir);

// The backup folder of a stored workspace text: its settings.backupDirectory when that is a
// non-empty string, which must then be an absolute path, else `backups` in the data folder.
Result<std::filesystem::path> backup_dir(const std::filesystem::path& data_dir, std::string_view stored_text);

// Lowercase hexadecimal SHA-256 of the text's bytes.
std::string checksum_hex(std::string_view text);

// How many backups pruning keeps: the retention clamped to 2..100, 20 when absent.
std::uint64_t retention_keep(std::optional<std::uint64_t> retention);

// Deletes the oldest backups (by the number in the name, as the list orders them; equal numbers by
// name) until `keep` remain; never deletes `protect`.
Status prune_backups(const std::filesystem::path& folder, std::uint64_t keep, std::string_view protect = {});

// The number a backup name carries, 0 when it carries none that fits 64 bits.
std::uint64_t created_from_name(std::string_view name);

// Names listed as backups: "vestrand-" … ".backup", letter case counting.
bool is_backup_name(std::string_view name);

// The bridge commands' bodies.
Result<std::string> create_backup(AppState& state);
Result<std::vector<BackupInfo>> list_backups(AppState& state);
// The verified workspace text of a backup.
Result<std::string> read_backup(AppState& state, std::string_view name);
Status open_backup_folder(AppState& state);

// The name check read_backup applies before anything else.
Status check_backup_name(std::string_view name);

// The program that shows a folder (default "xdg-open"); tests point it at a harmless stand-in.
void set_folder_opener(std::string program);

}  // namespace vestrand
