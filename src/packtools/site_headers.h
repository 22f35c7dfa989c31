#pragma once
// What a web page's files are served with: the content type each extension names, and the
// headers a page needs to use threads (cross-origin isolation).
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace fc::host {

// The content type for a file of a web page, by its extension (case-insensitive);
// "application/octet-stream" for an extension the table does not hold.
std::string_view SiteContentType(const std::filesystem::path& file);

// The headers sent with every answer of a page's server: the page is isolated from other
// origins (so it may share memory between threads) and its files are not sniffed or cached stale.
const std::vector<std::pair<std::string_view, std::string_view>>& SiteHeaders();

// True when a request's Accept-Encoding takes brotli ("br", with no weight of 0).
bool AcceptsBrotli(std::string_view acceptEncoding);

}  // namespace fc::host
