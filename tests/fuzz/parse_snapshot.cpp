// Fuzz target: the reader of backup files, which read_backup runs on whatever lies in the folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "snapshot.h"

namespace {

std::filesystem::path scratch;

void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vestrand;
  Result<Snapshot> parsed = parse_snapshot(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok()) return 0;
  if (scratch.empty()) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vestrand-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    scratch = pattern;
    std::atexit(remove_scratch);
  }
  // What create_backup writes for the record reads back as the same record, in the size it announced.
  const Snapshot& s = parsed.value();
  const std::filesystem::path file = scratch / "vestrand-1.backup";
  if (!write_snapshot(file, scratch / "vestrand-1.backup.tmp", s.created, s.checksum, s.data).ok()) std::abort();
  if (std::filesystem::file_size(file) != snapshot_file_size(s.created, s.checksum, s.data)) std::abort();
  Result<Snapshot> again = read_snapshot(file);
  if (!again.ok() || again.value().schema_version != 1 || again.value().created != s.created ||
      again.value().checksum != s.checksum || again.value().data != s.data) {
    std::abort();
  }
  return 0;
}
