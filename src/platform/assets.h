#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vestrand::platform {

// One file of the interface build output, stored Brotli-compressed.
struct AssetEntry {
  std::string_view key;       // "/index.html", "/assets/index-1a2b3c4d.js"
  std::string_view contents;  // compressed bytes
  std::size_t size;           // uncompressed size, so decoding allocates once
};

enum class HashKind { script, style };

// A content-security-policy source such as 'sha256-…' (53 characters for SHA-256).
struct CspHash {
  std::string_view text;
  HashKind kind;
};

// The hashes of one HTML document's own inline scripts and styles.
struct DocumentHashes {
  std::string_view key;
  std::span<const CspHash> hashes;
};

// The embedded interface assets: constant data produced at build time, entries sorted by key.
class AssetTable {
 public:
  constexpr AssetTable() = default;
  constexpr AssetTable(std::span<const AssetEntry> entries, std::span<const CspHash> script_hashes,
                       std::span<const DocumentHashes> document_hashes)
      : entries_(entries), script_hashes_(script_hashes), document_hashes_(document_hashes) {}

  bool contains(std::string_view key) const;
  // The decompressed contents of an exact key; nothing is cached.
  std::optional<std::string> lookup_asset(std::string_view key) const;
  // The document's own hashes, then every script hash in table order.
  std::vector<CspHash> policy_hashes(std::string_view document_key) const;

  std::span<const AssetEntry> entries() const { return entries_; }
  std::span<const CspHash> script_hashes() const { return script_hashes_; }

 private:
  const AssetEntry* find(std::string_view key) const;

  std::span<const AssetEntry> entries_;
  std::span<const CspHash> script_hashes_;
  std::span<const DocumentHashes> document_hashes_;
};

// Percent-decodes a request path; bytes that are not valid UTF-8 afterwards become U+FFFD.
std::string percent_decode_path(std::string_view path);

// The table key that answers a request path: exact key, then ".html", "/index.html" and the index
// document itself; nothing when even the index document is absent.
std::optional<std::string> resolve_asset_key(const AssetTable& table, std::string_view request_path);

// The policy sent with an HTML document: script hashes appended to script-src, style hashes to style-src.
std::string policy_with_hashes(std::string_view policy, std::span<const CspHash> hashes);

// Content type of a served file, by its extension.
std::string_view content_type_for(std::string_view key);

}  // namespace vestrand::platform
