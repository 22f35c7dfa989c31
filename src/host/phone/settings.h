#pragma once
// The build's settings (platform/settings.h) as the host holds them. Reached as
// Host::service<Settings>().
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace fc::host {

class Host;

class Settings {
 public:
  explicit Settings(Host& host);  // reads the defaults from the assets' settings.json

  const std::string& packServer() const { return packServer_; }
  const PackLimits& packLimits() const { return packLimits_; }
  // Why the settings file's pack limits or pack server address are unusable; "" when all is fine.
  std::string problem() const { return limitsProblem_.empty() ? problem_ : limitsProblem_; }
  // Replaces the pack server address; false, with `error` set, when it is unusable.
  bool setPackServer(std::string_view address, std::string& error);

  // `address` as a base address: an http, https or file URL, with "/" added when it lacks one;
  // nothing, with `error` set, when it is no such URL.
  static std::optional<std::string> BaseAddress(std::string_view address, std::string& error);

 private:
  std::string packServer_;
  PackLimits packLimits_;
  std::string problem_;  // the pack server address's
  std::string limitsProblem_;
};

}  // namespace fc::host
