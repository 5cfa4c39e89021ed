// Fuzz target: the command handler as the page reaches it, over a real database in a scratch folder.
// An input is one or more commands, run in order, separated by the byte 0x1E; so a save may name itself and a later
// one send only its change to it. Each command's first byte picks the command (the six names, or a name taken from
// the input) and whether the rest is the argument object's text, the `data` string as the bridge hands it over
// directly, or (bit 0x10) a save as the page posts it: its address's query on the first line, the body after it.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backups.h"
#include "commands.h"
#include "database.h"
#include "save_name.h"
#include "storage.h"
#include "validation.h"
#include "workspace_row.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBaseline =
    "{\"schemaVersion\":1,\"projects\":[{\"id\":\"p1\",\"name\":\"Projekt\",\"tasks\":[],\"phases\":[],"
    "\"dependencies\":[]}],\"settings\":{\"backupRetention\":3,\"backupDirectory\":\"\"}}";

fs::path sandbox;
std::unique_ptr<vestrand::AppState> state;

void remove_sandbox() {
  state.reset();
  std::error_code ec;
  if (!sandbox.empty()) fs::remove_all(sandbox, ec);
}

void set_up() {
  std::string pattern = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()).string() +
                        "/vestrand-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  sandbox = pattern;
  std::atexit(remove_sandbox);
  auto opened = vestrand::setup_storage((sandbox / "data").string(), vestrand::Result<fs::path>(sandbox / "xdg"));
  if (!opened.ok()) {
    std::fprintf(stderr, "setup_storage: %s\n", opened.error().c_str());
    std::abort();
  }
  state = opened.take_value();
  // Durability is not under test here; without it the target runs many times faster.
  sqlite3_exec(state->db.connection, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  vestrand::set_folder_opener("true");
  if (!vestrand::save_workspace(*state, kBaseline).ok()) std::abort();
}

// Backups follow the stored settings; a folder outside the sandbox would let the fuzzer write there.
void keep_backups_in_sandbox() {
  auto loaded = vestrand::load_workspace(*state);
  std::string stored = loaded.ok() && loaded.value() ? *loaded.value() : std::string();
  std::optional<vestrand::WorkspaceFacts> facts = vestrand::read_workspace_facts(stored);
  const std::string folder = facts && facts->backup_directory ? *facts->backup_directory : std::string();
  const std::string inside = sandbox.string() + "/";
  if (loaded.ok() && (folder.empty() || (folder.rfind(inside, 0) == 0 && folder.find("..") == std::string::npos))) {
    return;
  }
  if (!vestrand::save_workspace(*state, kBaseline).ok()) std::abort();
}

// One command of an input.
void run_command(std::string_view record) {
  static constexpr const char* kNames[] = {"load_workspace", "save_workspace",     "create_backup",
                                           "list_backups",   "read_backup",        "open_backup_folder",
                                           "save_workspace", "read_backup"};
  if (record.empty()) return;
  const auto first = static_cast<unsigned char>(record[0]);
  std::string_view rest = record.substr(1);
  std::string name;
  std::optional<std::string_view> direct;
  std::string args;
  if (first < 0xF0 && (first & 0x10) != 0) {
    // As the scheme handler takes a posted save: a plain address has no arguments; one it refuses runs nothing.
    std::size_t end = rest.find('\n');
    std::string_view query = rest.substr(0, end);
    std::optional<std::string> given = vestrand::save_query_args(query);
    if (query.empty()) given = "{}";
    if (!given) return;
    name = "save_workspace";
    args = std::move(*given);
    // A body is never a null view: the scheme handler reads it into a buffer of its own.
    direct = rest.substr(end == std::string_view::npos ? rest.size() : end + 1);
  } else if (first < 0xF0) {
    name = kNames[first % 8];
    if ((first & 0x08) != 0) direct = rest;
    args = direct ? "{}" : std::string(rest);
  } else {
    std::size_t end = rest.find('\n');
    name = std::string(rest.substr(0, end));
    args = end == std::string_view::npos ? std::string() : std::string(rest.substr(end + 1));
  }
  vestrand::Result<vestrand::Reply> answer = vestrand::dispatch_command(*state, name, args, direct);
  if (answer.ok() && answer.value().json().empty()) std::abort();  // a success always carries a JSON value
  keep_backups_in_sandbox();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!state) set_up();
  // Each input starts as a fresh page does, with no named save held, so it runs alike whatever ran before it.
  state->held_serial.clear();
  state->held_text.clear();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (true) {
    std::size_t end = input.find('\x1e');
    run_command(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return 0;
}
