// Saves or writes backups in a loop until it is killed; the crash-safety test kills it at random points. In "end" mode
// it saves until the system asks it to end, as the program's own loop does: after the save under way, closing as at
// a close.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "backups.h"
#include "crash_texts.h"
#include "storage.h"
#include "termination.h"
#include "workspace_row.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  vestrand::TerminationRequests& ending = vestrand::TerminationRequests::take();
  auto opened = vestrand::setup_storage(std::string(argv[1]), vestrand::Result<std::filesystem::path>(argv[1]));
  if (!opened.ok()) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    return 1;
  }
  vestrand::AppState& state = *opened.value();
  const bool ends = std::strcmp(argv[2], "end") == 0;
  const bool saving = ends || std::strcmp(argv[2], "save") == 0;
  const std::string a = vestrand::crash::save_a(), b = vestrand::crash::save_b();
  if (write(STDOUT_FILENO, "r", 1) != 1) return 1;
  for (unsigned long i = 0;; ++i) {
    if (saving) {
      auto saved = vestrand::save_workspace(state, i % 2 ? b : a);
      if (!saved.ok()) {
        std::fprintf(stderr, "save: %s\n", saved.error().c_str());
        return 1;
      }
      if (ends && (write(STDOUT_FILENO, "s", 1) != 1 || ending.take_request())) return 0;
    } else {
      auto made = vestrand::create_backup(state);
      if (!made.ok()) {
        std::fprintf(stderr, "backup: %s\n", made.error().c_str());
        return 1;
      }
    }
  }
}
