#pragma once

#include <string>
#include <vector>

namespace vestrand::platform {

// `path` as saved: with "." and the first of `extensions` added when its name ends in none of them (letter case
// ignored), so every file saved can be opened again by its ending.
std::string with_file_ending(const std::string& path, const std::vector<std::string>& extensions);

}  // namespace vestrand::platform
