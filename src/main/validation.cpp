#include "validation.h"

#include <string_view>
#include <unordered_set>

#include "json_text.h"

namespace vestrand {

Result<rapidjson::Document> validate_workspace(std::string_view text) {
  if (text.size() > kMaxWorkspaceBytes) return Error{"Data exceeds 50 MB"};
  Result<rapidjson::Document> parsed = parse_json(text);
  if (!parsed.ok()) return parsed;
  const rapidjson::Value& root = parsed.value();

  const rapidjson::Value* version = find_member(root, "schemaVersion");
  const rapidjson::Value* projects = find_member(root, "projects");
  const rapidjson::Value* settings = find_member(root, "settings");
  if (version == nullptr || !is_plain_unsigned(*version) || version->GetUint64() != 1 || projects == nullptr ||
      !projects->IsArray() || settings == nullptr || !settings->IsObject()) {
    return Error{"Unsupported workspace schema"};
  }

  std::unordered_set<std::string_view> seen;
  seen.reserve(projects->Size());
  for (const rapidjson::Value& project : projects->GetArray()) {
    const rapidjson::Value* id = find_member(project, "id");
    if (id == nullptr || !id->IsString()) return Error{"Missing project ID"};
    if (!seen.insert(as_view(*id)).second) return Error{"Invalid project"};
    const rapidjson::Value* name = find_member(project, "name");
    const rapidjson::Value* tasks = find_member(project, "tasks");
    const rapidjson::Value* phases = find_member(project, "phases");
    const rapidjson::Value* dependencies = find_member(project, "dependencies");
    if (name == nullptr || !name->IsString() || tasks == nullptr || !tasks->IsArray() || phases == nullptr ||
        !phases->IsArray() || dependencies == nullptr || !dependencies->IsArray()) {
      return Error{"Invalid project"};
    }
  }
  return parsed;
}

}  // namespace vestrand
