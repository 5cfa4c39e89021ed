#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace vestrand {

// A save's name, as the page draws it: letters, digits, '_' and '-', at most 64; it passes unescaped through an
// address and a JSON text alike.
inline bool is_save_name(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
         });
}

// The posted save's arguments from its address's query: `serial` names the save; `base`, `from`, `to` and `size`
// together say that the body replaces bytes [from, to) of the text of save `base`, giving a text of `size` bytes.
// Nothing else is read from the address, and nothing in it is escaped; anything else refuses the request.
std::optional<std::string> save_query_args(std::string_view query);

}  // namespace vestrand
