// The still camera picture: stands in for the phone's camera with the image that the scene's
// camera background names, read once from the resource store by the drawing service.
// Limits: the same picture in every frame. Depends on the drawing service's image store.
#include "host/draw/camera_picture.h"

#include "host/draw/drawing.h"
#include "platform/graphics.h"

namespace fc::host {

const RgbImage* StillPicture::picture(const CameraBackground& background, std::uint64_t) {
  return background.image().empty() ? nullptr : drawing_.image(background.image());
}

}  // namespace fc::host
