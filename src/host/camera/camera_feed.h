#pragma once
// Where the camera service takes its pictures from: a source read beside the app (a camera
// device, a video, a picture or a folder of them, read by the media room) or the pictures a
// front end hands in (a browser's camera). The service asks on the main thread, at the input
// slot of each frame; a feed does its reading and converting elsewhere, so asking never waits.
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/camera/camera_frame.h"

namespace fc::host {

// Camera pictures narrower or lower than this are refused: the recogniser's image pyramids need
// a few pixels on each side, and pictures scaled down to fit are never made smaller than this.
inline constexpr int kSmallestCameraSide = 4;
// Larger pictures are scaled down to fit, keeping their shape: what the camera shows and the
// recogniser looks at, whatever the source.
inline constexpr int kLargestShownSide = 1920;

// A source that cannot be opened; the text names it and what was tried.
class CameraError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a feed ended: at its natural end ("the video ended") or failing (an error text).
struct SourceEnd {
  std::string why;
  bool failed = false;
};

// How a named source is read: mirrored or not, paced by the virtual clock or live.
struct CameraReading {
  bool mirror = false;
  bool live = false;
};

class CameraFeed {
 public:
  virtual ~CameraFeed() = default;

  virtual const std::string& name() const = 0;
  virtual const char* kindName() const = 0;  // "video file", "camera device", ... for the log
  // A still picture is the camera's view in every frame: each frame is a new look at it.
  virtual bool still() const = 0;

  // On the virtual clock: the last picture at or before `seconds` since the feed was opened,
  // never waiting. It is sure once knows(seconds); the headless runner waits for that first
  // (waitToKnow), and after its wait limit gives up, which ends the silent feed.
  virtual std::shared_ptr<const CameraFrame> pictureAt(double seconds) = 0;
  virtual bool knows(double seconds) = 0;
  virtual void waitToKnow(double seconds, std::chrono::milliseconds limit) = 0;
  virtual void giveUp(std::chrono::duration<double> waited) = 0;
  // In real time: the newest picture.
  virtual std::shared_ptr<const CameraFrame> newest() = 0;

  // Once, after the feed gave its last picture: how it ended (never for a still picture).
  virtual std::optional<SourceEnd> takeEndNote() = 0;
};

}  // namespace fc::host
