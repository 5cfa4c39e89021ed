#include "commands.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <exception>

#include "backups.h"
#include "json_text.h"
#include "workspace_row.h"

namespace vestrand {
namespace {

constexpr std::string_view kCommands[] = {"load_workspace", "save_workspace",  "create_backup",
                                          "list_backups",   "read_backup",     "open_backup_folder"};

// The string argument `key` of `command`, read from the argument object; a missing key, null or another type is refused.
Result<std::string_view> string_arg(const rapidjson::Document& args, std::string_view command, std::string_view key) {
  std::string prefix = "invalid argument `" + std::string(key) + "` for command " + std::string(command) + ": ";
  const rapidjson::Value* value = args.IsObject() ? find_member(args, key) : nullptr;
  if (value == nullptr || value->IsNull()) return Error{prefix + "missing required key `" + std::string(key) + "`"};
  if (!value->IsString()) return Error{prefix + "expected a string"};
  std::string_view text = as_view(*value);
  // A workspace text is checked by validate_workspace; short arguments are checked here.
  if (key != "data" && first_invalid_utf8(text)) return Error{prefix + "invalid UTF-8"};
  return text;
}

// Parses the argument object inside `buffer`, so a workspace text is decoded without another copy.
Result<rapidjson::Document> parse_args(std::string_view command, std::string& buffer) {
  rapidjson::Document args;
  if (buffer.find_first_not_of(" \t\r\n") == std::string::npos) {
    args.SetObject();
    return Result<rapidjson::Document>(std::move(args));
  }
  // Encoding is left to the checks of each argument's own command, which read every byte anyway.
  args.ParseInsitu(buffer.data());
  if (args.HasParseError()) {
    return Error{"invalid arguments for command " + std::string(command) + ": " +
                 rapidjson::GetParseError_En(args.GetParseError())};
  }
  return Result<rapidjson::Document>(std::move(args));
}

std::string backup_list_json(const std::vector<BackupInfo>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"name\":";
    append_json_string(out, list[i].name);
    out += ",\"created\":" + std::to_string(list[i].created) + ",\"size\":" + std::to_string(list[i].size) + "}";
  }
  out += ']';
  return out;
}

bool takes_argument(std::string_view name) { return name == "save_workspace" || name == "read_backup"; }

// `args` is only read for the two commands with an argument, and is decoded in place for them.
Result<std::string> run(AppState& state, std::string_view name, std::string& args) {
  if (name == "load_workspace") return load_workspace_json(state);
  if (takes_argument(name)) {
    Result<rapidjson::Document> parsed = parse_args(name, args);
    if (!parsed.ok()) return Error{parsed.error()};
    Result<std::string_view> arg = string_arg(parsed.value(), name, name == "save_workspace" ? "data" : "name");
    if (!arg.ok()) return Error{arg.error()};
    if (name == "read_backup") return read_backup_json(state, arg.value());
    Status saved = save_workspace(state, arg.value());
    if (!saved.ok()) return Error{saved.error()};
    return std::string("null");
  }
  if (name == "create_backup") {
    Result<std::string> backup = create_backup(state);
    if (!backup.ok()) return backup;
    return json_string(backup.value());
  }
  if (name == "list_backups") {
    Result<std::vector<BackupInfo>> list = list_backups(state);
    if (!list.ok()) return Error{list.error()};
    return backup_list_json(list.value());
  }
  Status opened = open_backup_folder(state);
  if (!opened.ok()) return Error{opened.error()};
  return std::string("null");
}

Result<std::string> guarded_run(AppState& state, std::string_view name, std::string& args) {
  // A command that throws has already poisoned the lock if it held it; the page gets the reason.
  try {
    return run(state, name, args);
  } catch (const std::exception& e) {
    return Error{std::string("command ") + std::string(name) + " failed: " + e.what()};
  } catch (...) {
    return Error{std::string("command ") + std::string(name) + " failed"};
  }
}

}  // namespace

bool is_host_command(std::string_view name) {
  for (std::string_view command : kCommands) {
    if (name == command) return true;
  }
  return false;
}

Result<std::string> dispatch_command(AppState& state, std::string_view name, std::string_view args_json) {
  if (!is_host_command(name)) return Error{"command " + std::string(name) + " not found"};
  std::string args = takes_argument(name) ? std::string(args_json) : std::string();
  return guarded_run(state, name, args);
}

Result<std::string> dispatch_command_owned(AppState& state, std::string_view name, std::string args_json) {
  if (!is_host_command(name)) return Error{"command " + std::string(name) + " not found"};
  return guarded_run(state, name, args_json);
}

}  // namespace vestrand
