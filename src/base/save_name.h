#pragma once

#include <algorithm>
#include <string_view>

namespace vestrand {

// A save's name, as the page draws it: letters, digits, '_' and '-', at most 64; it passes unescaped through an
// address and a JSON text alike.
inline bool is_save_name(std::string_view name) {
  return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
         });
}

}  // namespace vestrand
