// The host's verdict on workspace texts, for tests that hold the interface's acceptance against it.
// Reads records from standard input, each "<byte count>\n<bytes>", and writes one line per record:
// "ok", or "refused " followed by the message as a JSON string.
#include <iostream>
#include <string>

#include "json_text.h"
#include "validation.h"

int main() {
  std::ios::sync_with_stdio(false);
  std::string header;
  while (std::getline(std::cin, header)) {
    std::size_t size = std::stoul(header);
    std::string text(size, '\0');
    if (!std::cin.read(text.data(), static_cast<std::streamsize>(size))) {
      std::cerr << "record cut short\n";
      return 2;
    }
    vestrand::Result<vestrand::WorkspaceFacts> verdict = vestrand::validate_workspace(text);
    if (verdict.ok()) std::cout << "ok\n";
    else std::cout << "refused " << vestrand::json_string(verdict.error()) << '\n';
  }
  return 0;
}
