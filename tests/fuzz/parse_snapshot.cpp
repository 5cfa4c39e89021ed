// Fuzz target: the reader of backup files, which read_backup runs on whatever lies in the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vestrand;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Result<Snapshot> exact = parse_snapshot(bytes);
  std::string buffer(bytes);
  Result<SnapshotView> in_place = parse_snapshot_in_place(buffer);
  // read_backup relies on both readers accepting the same files with the same contents.
  if (exact.ok() != in_place.ok()) std::abort();
  if (!exact.ok()) return 0;
  const Snapshot& s = exact.value();
  const SnapshotView& v = in_place.value();
  if (s.schema_version != v.schema_version || s.created != v.created || s.checksum != v.checksum || s.data != v.data) {
    std::abort();
  }
  // What create_backup would write for the record reads back as the same record.
  Result<Snapshot> again = parse_snapshot(serialize_snapshot(s));
  if (!again.ok() || again.value().schema_version != s.schema_version || again.value().created != s.created ||
      again.value().checksum != s.checksum || again.value().data != s.data) {
    std::abort();
  }
  return 0;
}
