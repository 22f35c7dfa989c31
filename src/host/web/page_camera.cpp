// The page's camera: stands in for the phone's camera in a browser. The page (page.js) plays
// the getUserMedia stream in a video element; at each animation frame the newest video
// picture, if it is new, is drawn into a small canvas of its own, copied into this program's
// memory and handed in to the camera service's feed (which takes the canvas's RGBA rows as they
// are). A page with no camera (none there, or the person said no) hands nothing in: the camera
// background shows its colour, no card is found, and the app runs on.
// Limits: one stream. Depends on emscripten, the page's script and the camera service's feed.
#include "host/web/page_camera.h"

#include <emscripten.h>

#include <span>
#include <string>

namespace fc::host {
namespace {

// The picture's width and height in `size`; false when the stream has no new picture.
EM_JS(int, grab_camera_picture, (std::uint8_t* rgba, int maxWidth, int maxHeight, int* size), {
  const page = globalThis.flashcardsPage;
  const picture = page && page.grabCamera ? page.grabCamera(maxWidth, maxHeight) : null;
  if (!picture) return 0;
  new Uint8Array(wasmMemory.buffer, rgba, picture.width * picture.height * 4).set(picture.data);
  HEAP32[size >> 2] = picture.width;
  HEAP32[(size >> 2) + 1] = picture.height;
  return 1;
});

}  // namespace

PageCamera::PageCamera(std::shared_ptr<HandedPictures> feed, int maxWidth, int maxHeight)
    : feed_(std::move(feed)),
      maxWidth_(maxWidth),
      maxHeight_(maxHeight),
      rgba_(std::size_t(maxWidth) * std::size_t(maxHeight) * 4) {}

void PageCamera::take() {
  int size[2] = {0, 0};
  if (!grab_camera_picture(rgba_.data(), maxWidth_, maxHeight_, size)) return;
  if (size[0] <= 0 || size[1] <= 0 || size[0] > maxWidth_ || size[1] > maxHeight_) return;
  const std::size_t bytes = std::size_t(size[0]) * std::size_t(size[1]) * 4;
  std::string why;
  if (feed_->handIn(size[0], size[1], 4, std::span<const std::uint8_t>(rgba_.data(), bytes), why)) ++taken_;
}

}  // namespace fc::host
