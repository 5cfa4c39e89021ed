/*
 * Answers page requests from the embedded asset table and builds the headers' values that go with
 * them. A request path is decoded and turned into a table key by resolve_asset_key, and
 * lookup_asset then decompresses the entry under that key. For documents, policy_hashes collects
 * the hashes that policy_with_hashes adds to the policy. The results of policy_hashes still view
 * the table's data, so that data must outlive them.
 */
#include "assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

#include "files.h"

namespace vestrand::platform {

// Binary search, so entries out of key order would be missed. The pointer leads into the table's
// own data.
const AssetEntry* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

bool AssetTable::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> AssetTable::lookup_asset(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (!entry) return std::nullopt;
  std::string out(entry->size, '\0');
  size_t decoded = out.size();
  auto result = BrotliDecoderDecompress(entry->contents.size(),
                                        reinterpret_cast<const uint8_t*>(entry->contents.data()),
                                        &decoded, reinterpret_cast<uint8_t*>(out.data()));
  // The buffer has exactly the recorded size: longer output makes the decoder fail, and shorter
  // output is caught by the comparison. Callers get the same empty result for damaged data as for
  // an unknown key.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry->size) return std::nullopt;
  return out;
}

std::vector<CspHash> AssetTable::policy_hashes(std::string_view document_key) const {
  std::vector<CspHash> out;
  for (const DocumentHashes& doc : document_hashes_) {
    if (doc.key == document_key) out.insert(out.end(), doc.hashes.begin(), doc.hashes.end());
  }
  out.insert(out.end(), script_hashes_.begin(), script_hashes_.end());
  return out;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Rebuilds a path with one leading slash, dropping empty and "." parts: "assets//./a.js" becomes
// "/assets/a.js". A ".." part stays as ordinary text, since keys are only compared with the table
// and name no files.
std::string key_from_components(std::string_view path) {
  std::string key;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      key += '/';
      key += part;
    }
    start = end + 1;
  }
  return key.empty() ? "/" : key;
}

}  // namespace

std::string percent_decode_path(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    // Both digits must exist and be valid, otherwise the percent sign is kept as it is. "%41"
    // gives 4 * 16 + 1 = 65, the letter A. Decoding runs once, so "%2541" ends as "%41".
    if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 &&
        hex_value(path[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2]));
      i += 2;
    } else {
      bytes += path[i];
    }
  }
  return to_utf8_lossy(bytes);
}

std::optional<std::string> resolve_asset_key(const AssetTable& table, std::string_view request_path) {
  std::string_view raw = request_path;
  // Removed before the suffixes are added, so "/docs/" can find "/docs.html"; with the slash kept,
  // that candidate would be "/docs/.html".
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = percent_decode_path(raw);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  // The order sets the priority: "/docs" tries "/docs", "/docs.html", "/docs/index.html" and then
  // "/index.html". An unknown path therefore gets the index document rather than an error.
  const std::string candidates[] = {
      key_from_components(path),
      key_from_components(path + ".html"),
      key_from_components(path + "/index.html"),
      "/index.html",
  };
  for (const std::string& key : candidates) {
    if (table.contains(key)) return key;
  }
  return std::nullopt;
}

std::string policy_with_hashes(std::string_view policy, std::span<const CspHash> hashes) {
  std::string out;
  size_t start = 0;
  while (start < policy.size()) {
    size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view directive = policy.substr(start, end - start);
    while (!directive.empty() && directive.front() == ' ') directive.remove_prefix(1);
    std::string_view name = directive.substr(0, directive.find(' '));
    std::string text(directive);
    for (const CspHash& hash : hashes) {
      // Names must match exactly, so "script-src-elem" gets no hashes. A directive absent from the
      // policy is not added. With one script hash H, "script-src 'self'" becomes "script-src
      // 'self' H".
      bool fits = (hash.kind == HashKind::script && name == "script-src") ||
                  (hash.kind == HashKind::style && name == "style-src");
      if (fits) {
        text += ' ';
        text += hash.text;
      }
    }
    if (!out.empty()) out += "; ";
    out += text;
    start = end + 1;
  }
  return out;
}

std::string_view content_type_for(std::string_view key) {
  struct Kind {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Kind kinds[] = {
      {".html", "text/html"},        {".js", "text/javascript"},   {".mjs", "text/javascript"},
      {".css", "text/css"},          {".woff2", "font/woff2"},     {".woff", "font/woff"},
      {".ttf", "font/ttf"},          {".otf", "font/otf"},         {".png", "image/png"},
      {".svg", "image/svg+xml"},     {".jpg", "image/jpeg"},       {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},         {".webp", "image/webp"},      {".ico", "image/vnd.microsoft.icon"},
      {".json", "application/json"}, {".txt", "text/plain"},       {".wasm", "application/wasm"},
      {".map", "application/json"},
  };
  // The comparison is case-sensitive. Each extension includes its dot, so ".mjs" cannot match
  // ".js" and the table's order does not matter.
  for (const Kind& kind : kinds) {
    if (key.size() >= kind.extension.size() &&
        key.substr(key.size() - kind.extension.size()) == kind.extension) {
      return kind.type;
    }
  }
  return "application/octet-stream";
}

}  // namespace vestrand::platform
