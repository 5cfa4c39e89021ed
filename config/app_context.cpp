#include "app_context.h"

#include <charconv>
#include <stdexcept>

namespace vestrand::config {

namespace {

platform::SemanticVersion parse_version(std::string_view text) {
  platform::SemanticVersion version;
  int* parts[] = {&version.major, &version.minor, &version.patch};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') throw std::invalid_argument("malformed version " + std::string(text));
      ++at;
    }
    auto [next, error] = std::from_chars(at, end, *parts[i]);
    if (error != std::errc()) throw std::invalid_argument("malformed version " + std::string(text));
    at = next;
  }
  if (at != end) throw std::invalid_argument("malformed version " + std::string(text));
  return version;
}

}  // namespace

std::string content_security_policy() {
  return "default-src 'self'; "
         "connect-src vestrand-ipc: http://vestrand-ipc.localhost " + std::string(kScheme) + "://localhost/" +
         std::string(platform::kPostedSavePath) + "; "
         "img-src 'self' asset: http://vestrand-asset.localhost blob: data:; "
         "style-src 'self' 'unsafe-inline'; "
         "font-src 'self'; "
         "script-src 'self'; "
         "object-src 'none'; "
         // The page posts nothing through forms; a form aimed at the save address would store its fields' text.
         "form-action 'none'";
}

platform::AppContext build_app_context(platform::AssetTable assets) {
  platform::AppContext context;
  context.product_name = kProductName;
  context.version = kVersion;
  context.identifier = kIdentifier;
  context.scheme = kScheme;
  context.page_global = "__VESTRAND__";
  context.package = {"Vestrand", parse_version(kVersion), "", "Local visual process planning", "vestrand"};

  platform::WindowConfig main;
  main.label = kMainWindow;
  main.start_page = "index.html";
  main.title = kProductName;
  main.width = 1440;
  main.height = 940;
  main.min_width = 960;
  main.min_height = 640;
  main.centred = true;
  main.resizable = true;
  // The page's own background tokens, so its first frame follows on without a flash.
  main.background = "#f8f8fa";
  main.dark_background = "#0c0c0d";
  context.windows.push_back(main);

  context.content_security_policy = content_security_policy();
  context.assets = assets;
  context.default_icon_png = default_window_icon_png();
  context.save_dialog_title = "Gem som";
  context.folder_dialog_title = "Vælg mappe";
  context.access = build_access_list();
  return context;
}

}  // namespace vestrand::config
