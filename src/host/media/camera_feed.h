#pragma once
// The camera picture of each frame from a camera source (see camera_feed.cpp), on the drawing
// service's camera picture seam. The app attaches one to a host; the recogniser reads the same
// picture through current().
#include <cstdint>
#include <memory>
#include <string>

#include "host/draw/camera_picture.h"
#include "host/media/camera_source.h"

namespace fc::host {

class Host;

class CameraFeed : public CameraPicture, public std::enable_shared_from_this<CameraFeed> {
 public:
  // Opens `source` and makes its pictures the camera picture from the host's next frame on:
  // picture k in frame k of the virtual clock by the source's own times, or the newest when the
  // host runs in real time. Throws CameraError naming the source and what was tried.
  static std::shared_ptr<CameraFeed> Attach(Host& host, const std::string& source, bool mirror);

  CameraFeed(Host& host, std::unique_ptr<CameraSource> source);
  // This frame's picture, taken at the frame's start; null before the first frame.
  const std::shared_ptr<const SourcePicture>& current() const { return picture_; }
  const CameraSource& source() const { return *source_; }
  bool ended() const { return ended_; }  // the source gave its last picture; current() stays
  // The number the recogniser knows this frame's picture by: the source's own, except for a still
  // image, a camera that shows the same picture in every frame, which is a new picture each frame.
  std::uint64_t pictureNumber() const;
  const RgbImage* picture(const CameraBackground& background, std::uint64_t frame) override;

 private:
  class NextPicture;
  void handOver();
  double secondsAt(std::uint64_t frame) const;
  void expectPicture(std::uint64_t frame);  // the runner waits for it before that frame

  Host& host_;
  std::unique_ptr<CameraSource> source_;
  std::uint64_t firstFrame_;
  std::shared_ptr<const SourcePicture> picture_;
  bool ended_ = false;
  std::uint64_t framesShown_ = 0;  // frames that had a picture
};

}  // namespace fc::host
