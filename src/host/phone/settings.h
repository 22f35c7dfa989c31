#pragma once
// The build's settings (platform/settings.h) as the host holds them. Reached as
// Host::service<Settings>().
#include <optional>
#include <string>
#include <string_view>

namespace fc::host {

class Host;

class Settings {
 public:
  explicit Settings(Host& host);             // reads the defaults from the assets' settings.json

  const std::string& packServer() const { return packServer_; }
  // Why the settings file's pack server address is unusable; "" when it is fine or absent.
  const std::string& problem() const { return problem_; }
  // Replaces the pack server address; false, with `error` set, when it is unusable.
  bool setPackServer(std::string_view address, std::string& error);

  // `address` as a base address: an http, https or file URL, with "/" added when it lacks one;
  // nothing, with `error` set, when it is no such URL.
  static std::optional<std::string> BaseAddress(std::string_view address, std::string& error);

 private:
  std::string packServer_;
  std::string problem_;
};

}  // namespace fc::host
