#pragma once

#include <cstdio>
#include <memory>

#include "app_state.h"
#include "folder_watch.h"

namespace vestrand {

// Watches every name the database lives under: `vestrand.sqlite` and its log files in the data folder and, when that
// name was a link at start, the file it leads to and its log files in their own folder, where SQLite keeps the log.
// When the system gives no watch for one of them, says so once on `warnings`: the loss is then noticed only by the
// look at each save and close request.
std::unique_ptr<FolderWatch> watch_database(const AppState& state, std::FILE* warnings = stderr);

}  // namespace vestrand
