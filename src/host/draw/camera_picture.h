#pragma once
// Where the camera picture comes from: the seam between the drawing service and a camera. At
// each drawn frame the drawing service asks its camera picture for what stands behind
// everything, on the main thread. The host's own is the still image that the shown
// CameraBackground names (StillPicture); a live backend sets one that gives a real camera's or a
// video's newest picture.
#include <cstdint>

#include "host/image/image.h"

namespace fc {
class CameraBackground;
}

namespace fc::host {

class Drawing;

class CameraPicture {
 public:
  virtual ~CameraPicture() = default;
  // The picture for drawn frame `frame` behind the first shown `background`; null: the
  // background's colour. The picture stays valid until the next call.
  virtual const RgbImage* picture(const CameraBackground& background, std::uint64_t frame) = 0;
};

// The background's own image from the resource store; null when it names none.
class StillPicture : public CameraPicture {
 public:
  explicit StillPicture(Drawing& drawing) : drawing_(drawing) {}
  const RgbImage* picture(const CameraBackground& background, std::uint64_t frame) override;

 private:
  Drawing& drawing_;
};

}  // namespace fc::host
