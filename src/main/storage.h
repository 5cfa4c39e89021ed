#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app_state.h"
#include "result.h"

namespace vestrand {

// Reverse-domain application identifier; names the data folder inside the per-user data folder.
inline constexpr const char* kAppIdentifier = "dk.vestrand.app";
inline constexpr const char* kDatabaseFileName = "vestrand.sqlite";

// The per-user data folder (XDG): $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share, else the home folder from the password database joined with .local/share.
// Fails only when no home folder can be found at all. GLib is not needed for this.
Result<std::filesystem::path> user_data_dir();

// The value of VESTRAND_DATA_DIR, nullopt when it is unset.
std::optional<std::string> data_dir_variable();

// The data folder: the variable's value when it is set (any value, even empty, used unchanged),
// else kAppIdentifier inside the per-user data folder, which must resolve in either case.
Result<std::filesystem::path> choose_data_dir(const std::optional<std::string>& env_data_dir,
                                              const Result<std::filesystem::path>& user_data);

// The refusal of a database that fails the quick check; it names the folder to keep as it is.
std::string integrity_failed_message(const std::filesystem::path& data_dir);

// The data folder the program holds: `data_dir` while that path still names the folder opened at start, else the
// folder's present path after it was moved; an error when no path reaches it any more.
Result<std::filesystem::path> held_data_dir(const AppState& state);

// The theme of the stored workspace, read without writing anything and before setup_storage; nullopt
// when there is no readable database, row or theme.
std::optional<std::string> stored_theme(const std::filesystem::path& data_dir);

// Start-up storage step: reads VESTRAND_DATA_DIR (any value, even empty, counts as set and is used
// unchanged), always resolves user_data_dir()/kAppIdentifier as well, creates the folder, opens
// vestrand.sqlite, runs the quick check and only then writes what is missing of the log mode, the
// table and user_version. A database in a folder it cannot write opens read-only.
Result<std::unique_ptr<AppState>> setup_storage();

// The same step with its inputs given: `env_data_dir` is the variable's value (nullopt when unset),
// `user_data` the resolved per-user data folder or its resolution error.
Result<std::unique_ptr<AppState>> setup_storage(const std::optional<std::string>& env_data_dir,
                                                const Result<std::filesystem::path>& user_data);

}  // namespace vestrand
