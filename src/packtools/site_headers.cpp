// Content types and isolation headers of a served web page (site_headers.h).
#include "packtools/site_headers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace fc::host {

namespace {

// Extensions are held with their leading dot and in lower case, since SiteContentType lowers the
// file's extension and then compares for equality; an entry with a capital letter would never
// match.
struct TypeOfExtension {
  std::string_view extension, type;
};

// Browsers refuse a module script or streamed WebAssembly served under another type.
constexpr std::array kTypes = {
    TypeOfExtension{".html", "text/html; charset=utf-8"},
    TypeOfExtension{".js", "text/javascript; charset=utf-8"},
    TypeOfExtension{".mjs", "text/javascript; charset=utf-8"},
    TypeOfExtension{".wasm", "application/wasm"},
    TypeOfExtension{".json", "application/json"},
    TypeOfExtension{".css", "text/css; charset=utf-8"},
    TypeOfExtension{".txt", "text/plain; charset=utf-8"},
    TypeOfExtension{".png", "image/png"},
    TypeOfExtension{".svg", "image/svg+xml"},
    TypeOfExtension{".ico", "image/x-icon"},
    TypeOfExtension{".zip", "application/zip"},
    TypeOfExtension{".ogg", "audio/ogg"},
    TypeOfExtension{".mp3", "audio/mpeg"},
    TypeOfExtension{".wav", "audio/wav"},
    TypeOfExtension{".mp4", "video/mp4"},
    TypeOfExtension{".ttf", "font/ttf"},
    TypeOfExtension{".otf", "font/otf"},
    TypeOfExtension{".ttc", "font/collection"},
    TypeOfExtension{".woff2", "font/woff2"},
};

}  // namespace

// Only the last extension counts: "app.JS" looks up ".js", while "app.js.br" looks up ".br" and
// gets the fallback, as does a name with no extension. The view returned points at a string
// literal, so it outlives the call.
std::string_view SiteContentType(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold for non-ASCII bytes.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto* found =
      std::find_if(kTypes.begin(), kTypes.end(), [&](const TypeOfExtension& t) { return t.extension == extension; });
  return found == kTypes.end() ? "application/octet-stream" : found->type;
}

// The list is built on the first call and then shared; initialising a local static is thread-safe,
// which matters because the server's threads call this.
const std::vector<std::pair<std::string_view, std::string_view>>& SiteHeaders() {
  static const std::vector<std::pair<std::string_view, std::string_view>> headers = {
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cross-Origin-Embedder-Policy", "require-corp"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
      {"X-Content-Type-Options", "nosniff"},
      {"Cache-Control", "no-cache"},
  };
  return headers;
}

// Goes through the comma-separated items, and the first one named "br" in any case decides: "gzip,
// BR;q=0.5" skips gzip and returns true. A "*" item does not count as brotli.
bool AcceptsBrotli(std::string_view acceptEncoding) {
  auto trimmed = [](std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  };
  while (!acceptEncoding.empty()) {
    const std::size_t comma = acceptEncoding.find(',');
    const std::string_view item = acceptEncoding.substr(0, comma);
    // The last item must empty the list explicitly: npos + 1 wraps to 0, so substr would give back
    // the same text and the loop would never end.
    acceptEncoding = comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
    const std::size_t semicolon = item.find(';');
    std::string name(trimmed(item.substr(0, semicolon)));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name != "br") continue;
    if (semicolon == std::string_view::npos) return true;
    // For "q=0.05" the search from index 2 stops at the 5, so brotli is taken; for "q=0.0" it
    // finds nothing but zeros and dots, so it is refused.
    const std::string_view weight = trimmed(item.substr(semicolon + 1));
    // "q=0", "q=0.0" and "q=0.000" refuse it; any other weight takes it.
    return !(weight.starts_with("q=0") && weight.find_first_not_of("0.", 2) == std::string_view::npos);
  }
  return false;
}

}  // namespace fc::host
