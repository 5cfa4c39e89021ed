/*
 * Turns a query string into JSON text in one pass, then assembles the result in a fixed order
 * whatever the order of the query. Values are pasted in without escaping, which works only because
 * each has first passed is_save_name or is_byte_count.
 */
#include "save_name.h"

#include <algorithm>
#include <iterator>

namespace vestrand {
namespace {

// Plain decimal, as JSON writes a number: no sign, no leading zero.
bool is_byte_count(std::string_view value) {
  // Fifteen digits stay below 2^53, so a reader that keeps numbers as doubles loses nothing.
  return !value.empty() && value.size() <= 15 && (value == "0" || value[0] != '0') && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> save_query_args(std::string_view query) {
  const char* keys[] = {"serial", "base", "from", "to", "size"};
  std::optional<std::string_view> values[std::size(keys)];
  // A trailing '&' must be caught here, since the loop would swallow it; a leading or doubled one
  // gives a pair without '=' and fails there.
  if (query.empty() || query.back() == '&') return std::nullopt;
  while (!query.empty()) {
    std::string_view pair = query.substr(0, query.find('&'));
    query.remove_prefix(std::min(query.size(), pair.size() + 1));
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view key = pair.substr(0, equals), value = pair.substr(equals + 1);
    auto known = std::find(std::begin(keys), std::end(keys), key);
    // An unknown key and a repeated one are both refused.
    if (known == std::end(keys) || values[known - std::begin(keys)]) return std::nullopt;
    bool name = known - std::begin(keys) < 2;
    if (!(name ? is_save_name(value) : is_byte_count(value))) return std::nullopt;
    values[known - std::begin(keys)] = value;
  }
  std::string args = "{";
  if (values[0]) args += "\"serial\":\"" + std::string(*values[0]) + "\"";
  bool any_change = values[1] || values[2] || values[3] || values[4];
  if (any_change) {
    if (!(values[1] && values[2] && values[3] && values[4])) return std::nullopt;
    if (values[0]) args += ",";
    args += "\"change\":{\"base\":\"" + std::string(*values[1]) + "\",\"from\":" + std::string(*values[2]) +
            ",\"to\":" + std::string(*values[3]) + ",\"size\":" + std::string(*values[4]) + "}";
  }
  return args + "}";
}

}  // namespace vestrand
