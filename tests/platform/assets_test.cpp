/*
 * Checks how the packed interface files are found, unpacked, hashed and labelled for the page. A
 * request path is resolved to a key of the table, the key gives the unpacked bytes, and the hashes
 * kept with the table are added to the content security policy that goes with a document. Most
 * tests use a fixture table and compare it with its source files on disk; the hash checks are also
 * run over the table that the program embeds.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_context.h"
#include "assets.h"

namespace vestrand::test {
platform::AssetTable fixture_asset_table();
}

namespace vestrand::platform {
namespace {

// Keys begin with a slash, so they are appended to the folder as they are. Binary mode keeps the
// bytes unchanged, and a file that can't be opened gives an empty string, which then fails in the
// caller's comparison.
std::string read_fixture(const std::string& key) {
  std::ifstream in(std::string(VESTRAND_FIXTURE_DIST) + key, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the source expression a policy uses for a hash. SHA-256 gives 32 bytes, which become 44
// base64 characters and a closing zero byte, so 64 bytes of buffer are enough; the returned length
// leaves the zero byte out.
std::string expected_hash(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  unsigned char base64[64];
  int n = EVP_EncodeBlock(base64, digest, static_cast<int>(length));
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), static_cast<size_t>(n)) + "'";
}

TEST(AssetPath, ResolvesRequestPathsToKeys) {
  // A path may match a key as it stands, with ".html" added, or with "/index.html" added; whatever
  // matches none gets the index document. Escapes are decoded and repeated slashes and single dots
  // dropped before the match, so "//assets//./index-c9d0e1f2.css" finds its file.
  const AssetTable table = test::fixture_asset_table();
  struct Case {
    const char* request;
    const char* key;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/index.html/", "/index.html"},
      {"/app%2Dicon.svg", "/app-icon.svg"},
      {"/app%2dicon.svg", "/app-icon.svg"},
      {"/assets/index-a1b2c3d4.js", "/assets/index-a1b2c3d4.js"},
      {"/assets/index-00000000.js", "/index.html"},  // a chunk that is not there gets the index document
      {"/about", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"//assets//./index-c9d0e1f2.css", "/assets/index-c9d0e1f2.css"},
      {"/projects/42/board", "/index.html"},
      {"/%2E%2E/etc/passwd", "/index.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_asset_key(table, c.request), std::optional<std::string>(c.key)) << c.request;
  }
}

TEST(AssetPath, FailsWithoutAnIndexDocument) {
  // Only the key matters here, so the entry carries no data. With no /index.html there is nothing
  // to fall back on, and an unknown path gives no key at all.
  static constexpr AssetEntry entries[] = {{"/app.js", "", 0}};
  const AssetTable table(entries, {}, {});
  EXPECT_EQ(resolve_asset_key(table, "/missing"), std::nullopt);
  EXPECT_EQ(resolve_asset_key(table, "/app.js"), std::optional<std::string>("/app.js"));
}

TEST(AssetPath, PercentDecodingRepairsInvalidUtf8) {
  EXPECT_EQ(percent_decode_path("/a%20b"), "/a b");
  EXPECT_EQ(percent_decode_path("/%E2%9C%93"), "/\xE2\x9C\x93");
  EXPECT_EQ(percent_decode_path("/%FF.js"), "/\xEF\xBF\xBD.js");
  // C3 opens a two-byte sequence that never comes, so it turns into the replacement character,
  // just as the impossible byte FF does. A percent sign without two hex digits after it stays as
  // written.
  EXPECT_EQ(percent_decode_path("/%C3"), "/\xEF\xBF\xBD");
  EXPECT_EQ(percent_decode_path("/100%"), "/100%");
  EXPECT_EQ(percent_decode_path("/%zz%4"), "/%zz%4");
}

TEST(AssetTable, EntriesDecompressToTheBuildOutput) {
  const AssetTable table = test::fixture_asset_table();
  // Guards the loop below, which would pass without checking anything if the table were empty.
  ASSERT_EQ(table.entries().size(), 8u);
  for (const AssetEntry& entry : table.entries()) {
    EXPECT_EQ(table.lookup_asset(entry.key), std::optional<std::string>(read_fixture(std::string(entry.key))))
        << entry.key;
  }
  EXPECT_EQ(table.lookup_asset("/missing.js"), std::nullopt);
  EXPECT_TRUE(std::is_sorted(table.entries().begin(), table.entries().end(),
                             [](const AssetEntry& a, const AssetEntry& b) { return a.key < b.key; }));
}

// Checks that hold for any packed table, the fixture and the interface build alike.
void expect_script_hashes_well_formed(const AssetTable& table) {
  std::vector<std::string> expected;
  for (const AssetEntry& entry : table.entries()) {
    // The hash is taken over the unpacked bytes, since a browser hashes the script text it
    // receives and not its packed form.
    if (entry.key.ends_with(".js")) expected.push_back(expected_hash(*table.lookup_asset(entry.key)));
  }
  // Only the expected side is sorted. The table's hashes are compared in the order they come, so
  // the last check covers their order as well as their values.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> actual;
  for (const CspHash& hash : table.script_hashes()) {
    EXPECT_EQ(hash.kind, HashKind::script);
    // Eight characters of prefix, 44 of base64 and the closing quote make 53. The 32 hashed bytes
    // leave two over after ten groups of three, hence exactly one equals sign at the end.
    EXPECT_EQ(hash.text.size(), 53u) << hash.text;
    EXPECT_TRUE(hash.text.starts_with("'sha256-")) << hash.text;
    EXPECT_TRUE(hash.text.ends_with("='")) << hash.text;
    actual.emplace_back(hash.text);
  }
  EXPECT_EQ(actual, expected);
}

TEST(AssetTable, OneHashPerScriptSortedByBytes) {
  expect_script_hashes_well_formed(test::fixture_asset_table());
  EXPECT_EQ(test::fixture_asset_table().script_hashes().size(), 2u);
}

TEST(AssetTable, TheInterfaceBuildIsPackedTheSameWay) {
  const AssetTable table = config::embedded_asset_table();
  EXPECT_TRUE(table.contains("/index.html"));
  expect_script_hashes_well_formed(table);
  // Equal counts mean that the embedded index document brings no inline hashes of its own.
  EXPECT_EQ(table.policy_hashes("/index.html").size(), table.script_hashes().size());
}

TEST(AssetTable, DocumentHashesCoverInlineScriptsAndStyles) {
  const AssetTable table = test::fixture_asset_table();
  auto index = table.policy_hashes("/index.html");
  ASSERT_EQ(index.size(), 2u);  // the index document has none of its own
  EXPECT_EQ(index[0].text, table.script_hashes()[0].text);

  auto inline_doc = table.policy_hashes("/inline.html");
  // A document's own hashes come first and the table's script hashes follow: one inline script,
  // one inline style and two script files make four.
  ASSERT_EQ(inline_doc.size(), 4u);
  EXPECT_EQ(inline_doc[0].text, expected_hash("window.inline = 1"));
  EXPECT_EQ(inline_doc[0].kind, HashKind::script);
  EXPECT_EQ(inline_doc[1].text, expected_hash("body { color: red }"));
  EXPECT_EQ(inline_doc[1].kind, HashKind::style);
}

TEST(Policy, ScriptHashesAreAddedToScriptSrcOnly) {
  const AssetTable table = test::fixture_asset_table();
  std::string h0(table.script_hashes()[0].text), h1(table.script_hashes()[1].text);
  // The hashes go at the end of the script-src list, and the other directives stay as they were.
  // That matters for style-src, because browsers ignore 'unsafe-inline' in a directive that also
  // holds a hash.
  EXPECT_EQ(policy_with_hashes(config::content_security_policy(), table.policy_hashes("/index.html")),
            "default-src 'self'; connect-src vestrand-ipc: http://vestrand-ipc.localhost vestrand://localhost/ipc/save_workspace; "
            "img-src 'self' asset: http://vestrand-asset.localhost blob: data:; style-src 'self' 'unsafe-inline'; "
            "font-src 'self'; script-src 'self' " + h0 + " " + h1 + "; object-src 'none'; form-action 'none'");
}

TEST(Policy, StyleHashesGoToStyleSrcAndNoHashesChangeNothing) {
  // The kind alone picks the directive; the order of the hashes here differs from the order of the
  // directives in the policy.
  const CspHash hashes[] = {{"'sha256-s'", HashKind::style}, {"'sha256-j'", HashKind::script}};
  EXPECT_EQ(policy_with_hashes("default-src 'self'; style-src 'self'; script-src 'self'", hashes),
            "default-src 'self'; style-src 'self' 'sha256-s'; script-src 'self' 'sha256-j'");
  EXPECT_EQ(policy_with_hashes(config::content_security_policy(), {}), config::content_security_policy());
}

TEST(ContentType, FollowsTheFileKind) {
  struct Case {
    const char* key;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},          {"/assets/index-x.js", "text/javascript"},
      {"/assets/index-x.css", "text/css"},   {"/assets/CalSansVF-x.woff2", "font/woff2"},
      {"/vestrand-logo.png", "image/png"},   {"/app-icon.svg", "image/svg+xml"},
      {"/data.bin", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
}

}  // namespace
}  // namespace vestrand::platform
