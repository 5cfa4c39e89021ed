#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "result.h"
#include "validation.h"

namespace vestrand {

// Largest file create_backup can write: a valid JSON text escapes each byte to at most two, plus the
// 119 fixed bytes and at most 20 digits of `created`. read_backup accepts up to this size.
inline constexpr std::uint64_t kMaxBackupFileBytes = 2 * kMaxWorkspaceBytes + 119 + 20;

// One backup file's record; written with its members in this order.
struct Snapshot {
  std::uint32_t schema_version = 1;
  std::uint64_t created = 0;
  std::string checksum;
  std::string data;
};

// Reads a backup file's bytes in object or array form; errors end with " at line L column C".
Result<Snapshot> parse_snapshot(std::string_view bytes);

// The backup file at `path`, which must be a regular file itself (a link is not followed): its size checked first
// ("Backup too large"), then read and parsed.
Result<Snapshot> read_snapshot(const std::filesystem::path& path);
// The same, reading through `buffer` (its capacity reused), which ends holding the decoded `data`;
// the returned snapshot's `data` is left empty.
Result<Snapshot> read_snapshot_into(const std::filesystem::path& path, std::string& buffer);

// The size of the file form of a snapshot of `data`.
std::uint64_t snapshot_file_size(std::uint64_t created, std::string_view checksum, std::string_view data);

// Writes the compact file form durably through `temp`, escaping `data` a slice at a time so the
// text is never copied whole.
Status write_snapshot(const std::filesystem::path& target, const std::filesystem::path& temp, std::uint64_t created,
                      std::string_view checksum, std::string_view data);

}  // namespace vestrand
