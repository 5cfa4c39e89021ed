// Fuzz target: the posted save's address parser, which reads the query of every save the page posts. An address it
// takes gives an argument object the bridge's reader takes, holding exactly the address's pairs, each unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "json.h"
#include "save_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view query(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> args = vestrand::save_query_args(query);
  if (!args) return 0;
  rapidjson::Document doc;
  if (!vestrand::parse_json_args(*args, 1 << 20, doc).empty() || !doc.IsObject()) std::abort();
  // The pairs the arguments say, written back as the address writes them.
  std::set<std::string> said;
  auto name = [](const rapidjson::Value& value) {
    if (!value.IsString() || !vestrand::is_save_name({value.GetString(), value.GetStringLength()})) std::abort();
    return std::string(value.GetString(), value.GetStringLength());
  };
  for (auto member = doc.MemberBegin(); member != doc.MemberEnd(); ++member) {
    std::string_view key(member->name.GetString(), member->name.GetStringLength());
    if (key == "serial") {
      said.insert("serial=" + name(member->value));
    } else if (key == "change" && member->value.IsObject() && member->value.MemberCount() == 4) {
      const rapidjson::Value& change = member->value;
      if (!change.HasMember("base")) std::abort();
      said.insert("base=" + name(change["base"]));
      for (const char* offset : {"from", "to", "size"}) {
        if (!change.HasMember(offset) || !change[offset].IsUint64()) std::abort();
        said.insert(std::string(offset) + "=" + std::to_string(change[offset].GetUint64()));
      }
    } else {
      std::abort();
    }
  }
  std::set<std::string> given;
  std::size_t pairs = 0;
  for (std::size_t start = 0; start <= query.size(); ++pairs) {
    std::size_t end = std::min(query.find('&', start), query.size());
    given.insert(std::string(query.substr(start, end - start)));
    start = end + 1;
  }
  if (said != given || pairs != said.size()) std::abort();
  return 0;
}
