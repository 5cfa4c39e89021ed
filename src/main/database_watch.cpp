/*
 * Sets up a folder watch on the database's names, adds the names beside the target when the
 * database is a link, and prints a warning if the watch reports a failure.
 */
#include "database_watch.h"

#include <filesystem>
#include <string>
#include <vector>

#include "storage.h"

namespace vestrand {

std::unique_ptr<FolderWatch> watch_database(const AppState& state, std::FILE* warnings) {
  const std::string name = kDatabaseFileName;
  auto watch =
      std::make_unique<FolderWatch>(state.data_dir_fd, std::vector<std::string>{name, name + "-wal", name + "-shm"});
  // Both fields come from remember_database_files, which must run first. A stem of /a/b.db watches
  // b.db, b.db-wal and b.db-shm in /a.
  if (state.database_linked && !state.log_stem.empty()) {
    const std::filesystem::path target(state.log_stem);
    const std::string file = target.filename().string();
    watch->add(target.parent_path().string(), {file, file + "-wal", file + "-shm"});
  }
  // The watch is returned even after a failure, so a non-null result does not prove that every
  // name is watched.
  if (!watch->failure().empty() && warnings != nullptr) {
    std::error_code failed;
    const std::filesystem::path database = state.data_dir / kDatabaseFileName;
    const std::filesystem::path shown = std::filesystem::absolute(database, failed);
    std::fprintf(warnings,
                 "Vestrand cannot watch the database %s for deletion or replacement (%s): a deleted or replaced "
                 "database will only be noticed at the next save or close request\n",
                 (failed ? database : shown).c_str(), watch->failure().c_str());
    std::fflush(warnings);
  }
  return watch;
}

}  // namespace vestrand
