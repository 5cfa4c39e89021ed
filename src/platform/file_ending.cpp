#include "file_ending.h"

#include <algorithm>
#include <cctype>

namespace vestrand::platform {
namespace {

bool ends_with_ignoring_case(const std::string& text, const std::string& end) {
  if (end.size() > text.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::string with_file_ending(const std::string& path, const std::vector<std::string>& extensions) {
  if (extensions.empty() || path.empty() || path.back() == '/') return path;
  for (const std::string& extension : extensions) {
    if (ends_with_ignoring_case(path, "." + extension)) return path;
  }
  // A name that already ends in a point takes the ending without a second one.
  return path + (path.back() == '.' ? "" : ".") + extensions.front();
}

}  // namespace vestrand::platform
