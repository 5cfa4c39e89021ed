// Fuzz target: the host's check of a workspace text, which every save and every backup read runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "validation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vestrand::Result<vestrand::WorkspaceFacts> valid = vestrand::validate_workspace(text);
  std::optional<vestrand::WorkspaceFacts> facts = vestrand::read_workspace_facts(text);
  // The backup commands find their folder and retention through the second reader; both must agree.
  if (valid.ok()) {
    if (!facts || facts->backup_directory != valid.value().backup_directory ||
        facts->backup_retention != valid.value().backup_retention) {
      std::abort();
    }
  }
  return 0;
}
