/*
 * Decodes strict Base64 in groups of four characters, each packed into 24 bits and written out as
 * up to three bytes. Any fault discards the whole result, and empty text decodes to an empty
 * string.
 */
#include "base64.h"

namespace vestrand::platform {

namespace {

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int v[4];
    for (size_t k = 0; k < 4; ++k) {
      bool pad = last && k >= 4 - padding;
      // Padding counts as zero only at the end of the last group; an equals sign elsewhere has no
      // sextet and is refused.
      v[k] = pad ? 0 : sextet(text[i + k]);
      if (v[k] < 0) return std::nullopt;
    }
    unsigned bits = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    size_t bytes = last ? 3 - padding : 3;
    // Bits below the last full byte must be zero, or the text is not the canonical encoding.
    if (last && padding > 0 && (bits & ((1u << (8 * padding)) - 1)) != 0) return std::nullopt;
    // "TWE=" packs to 0x4D6100 and yields two bytes, "Ma".
    for (size_t k = 0; k < bytes; ++k) out += static_cast<char>((bits >> (16 - 8 * k)) & 0xFF);
  }
  return out;
}

}  // namespace vestrand::platform
