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
  return as_view(*value);
}

Result<rapidjson::Document> parse_args(std::string_view command, std::string_view args_json) {
  rapidjson::Document args;
  if (args_json.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    args.SetObject();
    return Result<rapidjson::Document>(std::move(args));
  }
  args.Parse<rapidjson::kParseValidateEncodingFlag>(args_json.data(), args_json.size());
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

Result<std::string> run(AppState& state, std::string_view name, std::string_view args_json) {
  if (name == "load_workspace") {
    Result<std::optional<std::string>> text = load_workspace(state);
    if (!text.ok()) return Error{text.error()};
    return text.value() ? json_string(*text.value()) : std::string("null");
  }
  if (name == "save_workspace" || name == "read_backup") {
    Result<rapidjson::Document> args = parse_args(name, args_json);
    if (!args.ok()) return Error{args.error()};
    Result<std::string_view> arg = string_arg(args.value(), name, name == "save_workspace" ? "data" : "name");
    if (!arg.ok()) return Error{arg.error()};
    if (name == "save_workspace") {
      Status saved = save_workspace(state, arg.value());
      if (!saved.ok()) return Error{saved.error()};
      return std::string("null");
    }
    Result<std::string> data = read_backup(state, arg.value());
    if (!data.ok()) return data;
    return json_string(data.value());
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
  if (name == "open_backup_folder") {
    Status opened = open_backup_folder(state);
    if (!opened.ok()) return Error{opened.error()};
    return std::string("null");
  }
  return Error{"command " + std::string(name) + " not found"};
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
  // A command that throws has already poisoned the lock if it held it; the page gets the reason.
  try {
    return run(state, name, args_json);
  } catch (const std::exception& e) {
    return Error{std::string("command ") + std::string(name) + " failed: " + e.what()};
  } catch (...) {
    return Error{std::string("command ") + std::string(name) + " failed"};
  }
}

}  // namespace vestrand
