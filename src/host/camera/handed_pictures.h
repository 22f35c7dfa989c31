#pragma once
// Pictures a front end hands in from a camera of its own (a browser page's camera, a phone's
// preview), as the camera service's feed. The front end hands each picture in from any thread
// as it comes; the service shows the newest at the next frame, in real time and on the virtual
// clock alike, so a frame never waits for one.
// Limits: a picture must be 4 to 1920 pixels on a side (a front end scales its camera's
// pictures to fit before handing them in: a canvas does it as it draws); a refused picture is
// told to the caller and changes nothing.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "host/camera/camera_feed.h"

namespace fc::host {

class HandedPictures : public CameraFeed {
 public:
  HandedPictures(std::string name, bool mirror);

  // A picture of `width` x `height`, rows from the top, `channels` bytes a pixel: 4 for R, G,
  // B, A (a canvas's image data; the alpha is left out), 3 for R, G, B. Safe from any thread.
  // False, with `why`, when it is refused.
  bool handIn(int width, int height, int channels, std::span<const std::uint8_t> pixels, std::string& why);
  // The front end's camera went away: its last picture stays, and the log says so once.
  void stop(std::string why);

  const std::string& name() const override { return name_; }
  const char* kindName() const override { return "front end's camera"; }
  bool still() const override { return false; }
  std::shared_ptr<const CameraFrame> pictureAt(double seconds) override;
  bool knows(double) override { return true; }
  void waitToKnow(double, std::chrono::milliseconds) override {}
  void giveUp(std::chrono::duration<double>) override {}
  std::shared_ptr<const CameraFrame> newest() override;
  std::optional<SourceEnd> takeEndNote() override;

 private:
  std::shared_ptr<CameraFrame> converted(int width, int height, int channels, std::span<const std::uint8_t> pixels);

  std::string name_;
  bool mirror_;
  std::chrono::steady_clock::time_point firstTime_;
  std::uint64_t handedIn_ = 0;
  std::mutex mutex_;
  std::shared_ptr<const CameraFrame> newest_;
  std::optional<SourceEnd> end_;
  bool noted_ = false;
};

}  // namespace fc::host
