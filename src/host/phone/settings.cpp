// Settings of the build (platform/settings.h): stand in for values an app build bakes in. The
// pack server's base address comes from the "packServer" text of the assets' settings.json and
// may be replaced from the command line (--pack-server); libcurl's URL parser checks it.
// Limits: read once, when the service is first used. Depends on the running Host (its assets
// folder), libcurl and nlohmann's JSON reader.
#include "host/phone/settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "host/loop/host.h"
#include "platform/settings.h"

namespace fc::host {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The assets' settings.json as an object; an empty one when the file is absent.
nlohmann::json settingsFile(const std::filesystem::path& file, std::string& problem) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nlohmann::json::object();
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto settings = nlohmann::json::parse(text.str(), nullptr, false);
  if (settings.is_discarded() || !settings.is_object()) {
    problem = file.string() + ": not a JSON object";
    return nlohmann::json::object();
  }
  return settings;
}

// The "packServer" text, "" when the key is absent.
std::string settingsAddress(const nlohmann::json& settings, const std::filesystem::path& file, std::string& problem) {
  auto it = settings.find("packServer");
  if (it == settings.end()) return "";
  if (!it->is_string()) {
    problem = file.string() + ": \"packServer\" must be a text";
    return "";
  }
  return it->get<std::string>();
}

// A number setting within [least, most], or `fallback` when absent; a problem when it is not.
double numberSetting(const nlohmann::json& settings, const char* key, double least, double most, double fallback,
                     const std::filesystem::path& file, std::string& problem) {
  auto it = settings.find(key);
  if (it == settings.end()) return fallback;
  if (it->is_number() && it->get<double>() >= least && it->get<double>() <= most) return it->get<double>();
  problem =
      file.string() + ": \"" + key + "\" must be a number from " + FormatNumber(least) + " to " + FormatNumber(most);
  return fallback;
}

// Why libcurl's URL parser refuses `url`, or why it cannot be a base address; "" when it is fine.
// The scheme is checked before (http, https or file), so the parser takes any scheme: a build of
// libcurl without TLS (the web's, where the browser fetches) refused every https address.
std::string urlProblem(const std::string& url) {
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed) return "out of memory";
  if (CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
      rc != CURLUE_OK)
    return curl_url_strerror(rc);
  for (CURLUPart part : {CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), part, &text, 0) == CURLUE_OK) {
      curl_free(text);
      return "a base address takes no query or fragment, since the pack's name is added to its end";
    }
  }
  return "";
}

}  // namespace

Settings::Settings(Host& host) {
  const auto file = host.config().assetsDir / "settings.json";
  const nlohmann::json settings = settingsFile(file, problem_);
  const double mib = numberSetting(settings, "packMaxUnpackedMiB", 1, 1 << 20,
                                   static_cast<double>(packLimits_.maxUnpackedBytes >> 20), file, limitsProblem_);
  packLimits_.maxUnpackedBytes = static_cast<std::uint64_t>(mib * (1 << 20));
  packLimits_.maxExpansionRatio =
      numberSetting(settings, "packMaxExpansionRatio", 1, 100000, packLimits_.maxExpansionRatio, file, limitsProblem_);
  std::string address = settingsAddress(settings, file, problem_);
  if (address.empty()) return;
  std::string error;
  if (auto base = BaseAddress(address, error))
    packServer_ = *base;
  else
    problem_ = file.string() + ": \"packServer\": " + error;
}

bool Settings::setPackServer(std::string_view address, std::string& error) {
  auto base = BaseAddress(address, error);
  if (!base) return false;
  packServer_ = *base;
  problem_.clear();
  return true;
}

std::optional<std::string> Settings::BaseAddress(std::string_view address, std::string& error) {
  const auto scheme = address.find("://");
  const std::string name = scheme == std::string_view::npos ? "" : lowered(address.substr(0, scheme));
  if (name != "http" && name != "https" && name != "file") {
    error = "the pack server address \"" + std::string(address) + "\" is no http, https or file URL";
    return {};
  }
  if (address.size() == scheme + 3 && name != "file") {
    error = "the pack server address \"" + std::string(address) + "\" names no server";
    return {};
  }
  auto unusable = [](unsigned char c) { return c <= ' ' || c == 0x7f; };
  if (std::any_of(address.begin(), address.end(), unusable)) {
    error = "the pack server address \"" + std::string(address) + "\" holds blanks or control characters";
    return {};
  }
  std::string base(address);
  if (std::string reason = urlProblem(base); !reason.empty()) {
    error = "the pack server address \"" + base + "\" is malformed: " + reason;
    return {};
  }
  if (!base.ends_with('/')) base += '/';
  return base;
}

}  // namespace fc::host

namespace fc {

std::string PackServerAddress() { return host::Host::current().service<host::Settings>().packServer(); }

PackLimits PackInstallLimits() { return host::Host::current().service<host::Settings>().packLimits(); }

}  // namespace fc
