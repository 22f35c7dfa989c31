#pragma once
// A named camera source's pictures in order, read by the picture readers and converted as the
// camera shows them (scaled down to fit, RGB and grey, mirrored when asked): what a camera source
// reads on its worker and what `flashcards track` reads, so both see the same pictures with the
// same limits. Nothing here is shared between threads.
#include <cstdint>
#include <memory>
#include <string>

#include "host/camera/camera_feed.h"
#include "host/media/source_kind.h"

namespace fc::host {

class PictureReader;

class FrameReader {
 public:
  // Opens `source` by what it is; throws CameraError naming it and what was tried.
  FrameReader(const std::string& source, bool mirror, int largestSide = kLargestShownSide);
  ~FrameReader();
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  SourceKind kind() const { return kind_; }
  // The next picture, numbered from 0, with its time on the source's clock; null at the end,
  // with `end` saying how it ended. A picture that does not decode or convert ends the source.
  std::shared_ptr<CameraFrame> next(SourceEnd& end);

 private:
  std::unique_ptr<PictureReader> reader_;
  SourceKind kind_;
  bool mirror_;
  int largestSide_;
  std::uint64_t read_ = 0;
};

}  // namespace fc::host
