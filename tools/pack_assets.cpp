// Build-time packer: turns the interface build output into a C++ source with the embedded asset table
// (Brotli-compressed entries, sorted by key, and the policy hashes of scripts and inline content),
// or one file into a byte string.
//
//   vestrand_pack_assets assets <dist folder> <output.cpp> <namespace> <function>
//   vestrand_pack_assets blob <file> <output.cpp> <namespace> <function>
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Hash {
  std::string text;
  bool style;
};

struct Entry {
  std::string key;
  std::string compressed;
  size_t size;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string compress(const std::string& data) {
  size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) size = data.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// "'sha256-" + standard Base64 of the SHA-256 digest + "'".
std::string csp_hash(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr)) {
    throw std::runtime_error("SHA-256 failed");
  }
  std::string base64(4 * ((length + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest, static_cast<int>(length));
  base64.resize(static_cast<size_t>(written));
  return "'sha256-" + base64 + "'";
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The hashes of a document's inline scripts (those without a src attribute) and inline styles.
std::vector<Hash> inline_hashes(const std::string& html) {
  std::vector<Hash> out;
  std::string folded = lower(html);
  for (const char* tag : {"script", "style"}) {
    std::string open = std::string("<") + tag;
    std::string close = std::string("</") + tag;
    size_t at = 0;
    while ((at = folded.find(open, at)) != std::string::npos) {
      char after = at + open.size() < folded.size() ? folded[at + open.size()] : '\0';
      size_t tag_end = folded.find('>', at);
      if (tag_end == std::string::npos) break;
      if (!(std::isspace(static_cast<unsigned char>(after)) || after == '>')) {
        at = tag_end;
        continue;
      }
      std::string attributes = folded.substr(at, tag_end - at);
      size_t body_end = folded.find(close, tag_end);
      if (body_end == std::string::npos) break;
      bool external = std::string(tag) == "script" && attributes.find(" src=") != std::string::npos;
      if (!external) out.push_back({csp_hash(html.substr(tag_end + 1, body_end - tag_end - 1)), std::string(tag) == "style"});
      at = body_end;
    }
  }
  return out;
}

// A C++ string literal; octal escapes are always three digits so a following digit never joins them.
std::string literal(const std::string& bytes) {
  std::string out = "\"";
  size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= 120) {
      out += "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
      column += 1;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
      column += 4;
    }
  }
  return out + "\"";
}

std::string cpp_text(const std::string& text) { return literal(text); }

void write_output(const fs::path& path, const std::string& text) {
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  fs::rename(tmp, path);
}

std::string open_namespace(const std::string& ns) { return "namespace " + ns + " {\n"; }

std::string pack_assets(const fs::path& dist, const std::string& ns, const std::string& function) {
  if (!fs::is_regular_file(dist / "index.html")) {
    throw std::runtime_error(dist.string() + " holds no index.html; build the interface first");
  }
  std::vector<Entry> entries;
  std::vector<std::string> script_hashes;
  std::vector<std::pair<std::string, std::vector<Hash>>> documents;
  for (const auto& item : fs::recursive_directory_iterator(dist, fs::directory_options::follow_directory_symlink)) {
    if (!item.is_regular_file()) continue;
    std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    std::string data = read_file(item.path());
    if (key.ends_with(".js")) script_hashes.push_back(csp_hash(data));
    if (key.ends_with(".html")) documents.emplace_back(key, inline_hashes(data));
    entries.push_back({key, compress(data), data.size()});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::sort(script_hashes.begin(), script_hashes.end());
  std::sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::string out = "// Generated by vestrand_pack_assets; do not edit.\n#include \"assets.h\"\n\nnamespace {\n\n";
  out += "using vestrand::platform::AssetEntry;\nusing vestrand::platform::CspHash;\n";
  out += "using vestrand::platform::DocumentHashes;\nusing vestrand::platform::HashKind;\n\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    out += "constexpr char kData" + std::to_string(i) + "[] =\n    " + literal(entries[i].compressed) + ";\n";
  }
  out += "\nconstexpr AssetEntry kEntries[] = {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string data = "kData" + std::to_string(i);
    out += "    {" + cpp_text(entries[i].key) + ", {" + data + ", sizeof " + data + " - 1}, " +
           std::to_string(entries[i].size) + "},\n";
  }
  out += "};\n\n";
  auto hash_list = [](const std::string& name, const std::vector<Hash>& hashes) {
    std::string text = "constexpr CspHash " + name + "[] = {\n";
    for (const Hash& h : hashes) {
      text += "    {" + cpp_text(h.text) + ", HashKind::" + (h.style ? "style" : "script") + "},\n";
    }
    return text + "};\n";
  };
  std::vector<Hash> scripts;
  for (const auto& h : script_hashes) scripts.push_back({h, false});
  std::string scripts_span = "{}";
  if (!scripts.empty()) {
    out += hash_list("kScriptHashes", scripts);
    scripts_span = "kScriptHashes";
  }
  for (size_t i = 0; i < documents.size(); ++i) {
    if (!documents[i].second.empty()) out += hash_list("kDocument" + std::to_string(i), documents[i].second);
  }
  out += "\nconstexpr DocumentHashes kDocuments[] = {\n";
  for (size_t i = 0; i < documents.size(); ++i) {
    std::string span = documents[i].second.empty() ? "{}" : "kDocument" + std::to_string(i);
    out += "    {" + cpp_text(documents[i].first) + ", " + span + "},\n";
  }
  out += "};\n\n}  // namespace\n\n" + open_namespace(ns) + "\n";
  out += "vestrand::platform::AssetTable " + function + "() {\n";
  out += "  return vestrand::platform::AssetTable(kEntries, std::span<const CspHash>(" + scripts_span +
         "), kDocuments);\n}\n\n}  // namespace " + ns + "\n";
  return out;
}

std::string pack_blob(const fs::path& file, const std::string& ns, const std::string& function) {
  std::string data = read_file(file);
  std::string out = "// Generated by vestrand_pack_assets; do not edit.\n#include <string_view>\n\nnamespace {\n";
  out += "constexpr char kBlob[] =\n    " + literal(data) + ";\n}  // namespace\n\n" + open_namespace(ns) + "\n";
  out += "std::string_view " + function + "() { return {kBlob, sizeof kBlob - 1}; }\n\n}  // namespace " + ns + "\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || (std::string(argv[1]) != "assets" && std::string(argv[1]) != "blob")) {
    std::cerr << "usage: vestrand_pack_assets assets|blob <input> <output.cpp> <namespace> <function>\n";
    return 2;
  }
  try {
    std::string mode = argv[1];
    std::string text = mode == "assets" ? pack_assets(argv[2], argv[4], argv[5]) : pack_blob(argv[2], argv[4], argv[5]);
    write_output(argv[3], text);
  } catch (const std::exception& e) {
    std::cerr << "vestrand_pack_assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
