#pragma once
// The host's camera (see camera_service.cpp): the one path from a camera to the app. It owns
// the feed shown now, switches it when a script's `camera SOURCE` line or a front end asks,
// stands behind the drawing as the camera picture, and hands each frame's picture to what
// looks at it (the card recogniser, a tracking source). Any front end gets the whole path by
// opening a feed: a named source (open), or pictures of its own camera (openHanded).
//
// What reads named sources and what looks at the pictures live in libraries of their own
// (the media and recognition rooms, on OpenCV); a program names the ones it links once, before
// its hosts start (UseCameraBackends). Without them named sources are refused and nothing looks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/camera/camera_feed.h"
#include "host/camera/camera_intrinsics.h"
#include "host/camera/handed_pictures.h"

namespace fc::host {

class Host;
class CameraService;

// How every camera of a host is shown and its cards posed.
struct CameraSettings {
  bool mirror = false;                          // flipped left to right, as a front camera shows its user
  std::optional<CameraIntrinsics> calibration;  // else from the main camera's field of view
};

struct CameraBackends {
  // Opens a named source (a camera device, a video, a picture, a folder of pictures); throws
  // CameraError naming it and what was tried.
  std::function<std::unique_ptr<CameraFeed>(const std::string& source, const CameraReading& reading)> openSource;
  // Starts looking at a host's camera pictures, once, when its first camera opens.
  std::function<void(Host& host, CameraService& camera)> watch;
};

// The program's camera backends, for every host started after.
void UseCameraBackends(CameraBackends backends);

// A frame's camera picture as what looks at it gets it.
struct FeedPicture {
  std::uint64_t index = 0;                   // numbered on across feeds; the same one is looked at once
  std::shared_ptr<const CameraFrame> frame;  // null: no picture yet
  bool ended = false;                        // the feed gave its last picture: none will come
};

class CameraService {
 public:
  explicit CameraService(Host& host);  // hangs the picture's hand-over into the input slot
  ~CameraService();
  CameraService(const CameraService&) = delete;
  CameraService& operator=(const CameraService&) = delete;

  // Before the first feed opens; holds for every feed after.
  void configure(CameraSettings settings) { settings_ = std::move(settings); }
  const CameraSettings& settings() const { return settings_; }

  // Makes the feed the camera from the next frame on, in place of the one shown.
  void show(std::shared_ptr<CameraFeed> feed);
  // show() of a named source; throws CameraError naming it and what was tried.
  void open(const std::string& source);
  // show() of the pictures a front end hands in to the returned feed, from any thread.
  std::shared_ptr<HandedPictures> openHanded(const std::string& name);

  // This frame's picture, taken at the frame's input slot; null before the first.
  std::shared_ptr<const CameraFrame> current() const;
  FeedPicture picture() const;
  bool ended() const;

 private:
  class Showing;
  class NextPicture;
  void handOver();
  void noteEnd(const SourceEnd& end);
  void expectPicture(std::uint64_t frame);  // the headless runner waits for it before that frame

  Host& host_;
  CameraSettings settings_;
  std::shared_ptr<Showing> showing_;
  std::uint64_t earlierPictures_ = 0;  // of the feeds before the one shown
  bool watched_ = false;
};

}  // namespace fc::host
