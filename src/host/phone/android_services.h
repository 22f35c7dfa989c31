#pragma once
// The host's stand-in for the Android classes the app calls (see android_services.cpp): every
// media scan request is kept here for the dump and tests. Reached as
// Host::current().service<AndroidServices>().
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fc::host {

class Host;

struct MediaScanRequest {
  std::uint64_t frame = 0;
  std::vector<std::string> paths;
  bool mimeTypesGiven = false;
  bool callbackGiven = false;
};

class AndroidServices {
 public:
  explicit AndroidServices(Host& host) : host_(host) {}

  // Tests: every later Android call throws AndroidError with `reason`, until clearFaults().
  void failCalls(std::string reason) { fault_ = std::move(reason); }
  void clearFaults() { fault_.reset(); }
  void checkFault() const;  // throws when calls are set to fail

  // Records and logs the request; on android, tells `onScanned` of each path.
  void scan(MediaScanRequest request, const std::function<void(const std::string&, const std::string&)>& onScanned);
  const std::vector<MediaScanRequest>& scans() const { return scans_; }

  // Android objects the app holds now (each scanner connection is one).
  int heldObjects() const { return held_; }
  void hold() { ++held_; }
  void release() { --held_; }

 private:
  Host& host_;
  std::optional<std::string> fault_;
  std::vector<MediaScanRequest> scans_;
  int held_ = 0;
  std::uint64_t nextMediaId_ = 1;
};

}  // namespace fc::host
