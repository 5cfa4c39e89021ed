/*
 * Turns a command name with its JSON arguments into a call of one handler and the handler's result
 * into the page's answer. dispatch_command looks the name up in a fixed table, then run extracts
 * the string argument that the table row names and calls the row's function pointer. The handlers
 * share one signature, so those that need no argument ignore the extra parameters. A failure from
 * the layer below passes through unchanged, and an exception becomes an error string in
 * dispatch_command. Success is either finished JSON or a plain body that Reply::json quotes.
 */
#include "commands.h"

#include <rapidjson/document.h>

#include <exception>

#include "backups.h"
#include "json_text.h"
#include "save_name.h"
#include "workspace_row.h"

namespace vestrand {
namespace {

// `json` must already be valid JSON, because Reply::json hands a body that is not plain on
// untouched.
Result<Reply> json_reply(std::string json) { return Reply{std::move(json), false}; }

// An absent text is answered with the JSON word null, while a stored one goes out as a plain
// string, so a stored text that happens to read null still arrives quoted and distinct. The text
// is moved rather than copied because it can be large.
Result<Reply> load(AppState& state, std::string_view, const rapidjson::Value&) {
  Result<std::optional<std::string>> loaded = load_workspace(state);
  if (!loaded.ok()) return loaded.failure();
  if (!loaded.value()) return json_reply("null");
  return Reply{std::move(*loaded.value()), true};
}

// `data` is the whole text, or with `change` only the text that replaces the changed bytes of the named save's text.
Result<Reply> save(AppState& state, std::string_view data, const rapidjson::Value& args) {
  const std::string prefix = "invalid argument `";
  std::string_view serial;
  // The serial is optional: left out or null it stays an empty view, but anything else must be a
  // string that passes is_save_name. The view points into `args`, which run keeps alive until the
  // handler returns.
  if (const rapidjson::Value* named = args.IsObject() ? find_member(args, "serial") : nullptr; named && !named->IsNull()) {
    if (!named->IsString() || !is_save_name(as_view(*named))) return Error{prefix + "serial` for command save_workspace: expected a save name"};
    serial = as_view(*named);
  }
  const rapidjson::Value* given = args.IsObject() ? find_member(args, "change") : nullptr;
  if (given == nullptr || given->IsNull()) {
    Status saved = save_workspace(state, data, serial);
    if (!saved.ok()) return saved.failure();
    return json_reply("null");
  }
  const rapidjson::Value* base = given->IsObject() ? find_member(*given, "base") : nullptr;
  TextChange change;
  // A change needs a serial as well as a base. The tests short-circuit from left to right, so
  // as_view is reached only once the base is known to be a string.
  bool valid = base != nullptr && base->IsString() && is_save_name(as_view(*base)) && !serial.empty();
  const char* offsets[] = {"from", "to", "size"};
  std::size_t* fields[] = {&change.from, &change.to, &change.size};
  // The two arrays run in step, so index 0 reads "from" into change.from. The loop stops at the
  // first bad offset; IsUint64 turns down negative numbers, fractions and strings, so -1 or 1.5
  // refuses the whole change.
  for (int i = 0; valid && i < 3; ++i) {
    const rapidjson::Value* offset = find_member(*given, offsets[i]);
    valid = offset != nullptr && offset->IsUint64();
    if (valid) *fields[i] = static_cast<std::size_t>(offset->GetUint64());
  }
  if (!valid) return Error{prefix + "change` for command save_workspace: expected a named save's base, from, to and size"};
  // A valid change implies that `base` is not null, which this dereference relies on.
  change.base = as_view(*base);
  Status saved = save_workspace_change(state, change, data, serial);
  if (!saved.ok()) return saved.failure();
  return json_reply("null");
}

Result<Reply> backup(AppState& state, std::string_view, const rapidjson::Value&) {
  Result<std::string> made = create_backup(state);
  if (!made.ok()) return made.failure();
  return json_reply(json_string(made.value()));
}

Result<Reply> list(AppState& state, std::string_view, const rapidjson::Value&) {
  Result<std::vector<BackupInfo>> found = list_backups(state);
  if (!found.ok()) return found.failure();
  std::string out = "[";
  for (const BackupInfo& info : found.value()) {
    // A length above 1 means an entry already follows the opening bracket, so a comma is due. No
    // backups give "[]", and two give one comma between them.
    if (out.size() > 1) out += ',';
    out += "{\"name\":";
    append_json_string(out, info.name);
    out += ",\"created\":" + std::to_string(info.created) + ",\"size\":" + std::to_string(info.size) + "}";
  }
  return json_reply(out + "]");
}

Result<Reply> read(AppState& state, std::string_view name, const rapidjson::Value&) {
  Result<std::string> text = read_backup(state, name);
  if (!text.ok()) return text.failure();
  return Reply{text.take_value(), true};
}

Result<Reply> open_folder(AppState& state, std::string_view, const rapidjson::Value&) {
  Status opened = open_backup_folder(state);
  if (!opened.ok()) return opened.failure();
  return json_reply("null");
}

struct HostCommand {
  std::string_view name;
  std::string_view argument;  // the key of its one string argument; empty when it takes none
  Result<Reply> (*run)(AppState&, std::string_view argument, const rapidjson::Value& args);
};

// Dispatch and is_host_command both read this table, so a new row makes a command known to both. A
// handler that reads `args` needs a row with an argument key, since run parses the JSON only for
// those.
constexpr HostCommand kCommands[] = {
    {"load_workspace", "", &load},        {"save_workspace", "data", &save}, {"create_backup", "", &backup},
    {"list_backups", "", &list},          {"read_backup", "name", &read},    {"open_backup_folder", "", &open_folder},
};

const HostCommand* find_command(std::string_view name) {
  for (const HostCommand& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// The command's string argument from the argument object; a missing key, null or another type is refused.
Result<std::string_view> string_arg(const rapidjson::Document& args, std::string_view command, std::string_view key) {
  std::string prefix = "invalid argument `" + std::string(key) + "` for command " + std::string(command) + ": ";
  const rapidjson::Value* value = args.IsObject() ? find_member(args, key) : nullptr;
  if (value == nullptr || value->IsNull()) return Error{prefix + "missing required key `" + std::string(key) + "`"};
  if (!value->IsString()) return Error{prefix + "expected a string"};
  // This view borrows from the parsed document and must not outlive it.
  std::string_view text = as_view(*value);
  // A workspace text is checked by validate_workspace; short arguments are checked here.
  if (key != "data" && first_invalid_utf8(text)) return Error{prefix + "invalid UTF-8"};
  return text;
}

Result<Reply> run(AppState& state, const HostCommand& command, std::string_view args_json,
                  std::optional<std::string_view> data) {
  // The document has to live across the handler call, since the argument views point into it. It
  // starts as an empty object, so a command without an argument sees an object with no members.
  rapidjson::Document args;
  args.SetObject();
  // Commands without an argument skip parsing, so whatever `args_json` holds cannot make them
  // fail.
  if (command.argument.empty()) return command.run(state, {}, args);
  // A text passed on its own comes with only its small arguments, if any.
  std::string refused = parse_json_args(args_json, kMaxArgumentBytes, args);
  if (!refused.empty()) return Error{"invalid arguments for command " + std::string(command.name) + ": " + refused};
  // A text passed on its own wins over a "data" key in the JSON. Without one, the text is taken
  // from the JSON like any other string argument.
  if (command.argument == "data" && data) return command.run(state, *data, args);
  Result<std::string_view> arg = string_arg(args, command.name, command.argument);
  if (!arg.ok()) return arg.failure();
  return command.run(state, arg.value(), args);
}

}  // namespace

std::string Reply::json() const { return plain ? json_string(body) : body; }

bool is_host_command(std::string_view name) { return find_command(name) != nullptr; }

Result<Reply> dispatch_command(AppState& state, std::string_view name, std::string_view args_json,
                               std::optional<std::string_view> data) {
  const HostCommand* command = find_command(name);
  if (command == nullptr) return Error{"command " + std::string(name) + " not found"};
  // A command that throws has already poisoned the lock if it held it; the page gets the reason.
  try {
    return run(state, *command, args_json, data);
  } catch (const std::exception& e) {
    return Error{"command " + std::string(name) + " failed: " + e.what()};
  } catch (...) {
    return Error{"command " + std::string(name) + " failed"};
  }
}

}  // namespace vestrand
