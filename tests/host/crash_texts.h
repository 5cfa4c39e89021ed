#pragma once

#include <string>

// The texts the crash child writes, shared with the test that checks what survived.
namespace vestrand::crash {

inline std::string text(char fill, std::size_t bytes, int retention) {
  std::string head = "{\"schemaVersion\":1,\"projects\":[{\"id\":\"p\",\"name\":\"";
  std::string tail = "\",\"tasks\":[],\"phases\":[],\"dependencies\":[]}],\"settings\":{\"backupRetention\":" +
                     std::to_string(retention) + "}}";
  std::string body;
  body.reserve(bytes);
  while (body.size() + 2 <= bytes) body += std::string(1, fill) + "\\\"";
  return head + body + tail;
}

inline std::string save_a() { return text('a', 2'000'000, 20); }
inline std::string save_b() { return text('b', 3'000'000, 20); }
inline std::string backup_text() { return text('c', 1'000'000, 4); }

}  // namespace vestrand::crash
