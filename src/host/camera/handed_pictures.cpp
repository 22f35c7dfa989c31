// Pictures a front end hands in (handed_pictures.h): each one checked, turned into the shown
// RGB picture and its grey once, on the caller's thread, then swapped in under the lock, so
// the main thread only ever takes a finished picture.
#include "host/camera/handed_pictures.h"

#include <algorithm>

namespace fc::host {
namespace {

// Both sides are range-checked before the byte count, so the product below is taken from positive
// numbers: 640x480 with 4 channels must come with exactly 1228800 bytes.
std::string sizeFault(int width, int height, int channels, std::size_t bytes) {
  if (channels != 3 && channels != 4) return "a picture has 3 (RGB) or 4 (RGBA) bytes a pixel";
  if (std::min(width, height) < kSmallestCameraSide || std::max(width, height) > kLargestShownSide)
    return "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels (camera pictures are " +
           std::to_string(kSmallestCameraSide) + " to " + std::to_string(kLargestShownSide) + " pixels on a side)";
  if (bytes != static_cast<std::size_t>(width) * height * channels)
    return "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels needs " +
           std::to_string(static_cast<std::size_t>(width) * height * channels) + " bytes, not " + std::to_string(bytes);
  return "";
}

}  // namespace

HandedPictures::HandedPictures(std::string name, bool mirror) : name_(std::move(name)), mirror_(mirror) {}

// The picture is converted before the lock is taken, so a slow pixel loop never holds up a thread
// that is in newest() or stop().
bool HandedPictures::handIn(int width, int height, int channels, std::span<const std::uint8_t> pixels,
                            std::string& why) {
  why = sizeFault(width, height, channels, pixels.size());
  if (!why.empty()) return false;
  std::shared_ptr<CameraFrame> frame = converted(width, height, channels, pixels);
  std::lock_guard lock(mutex_);
  // Tested under the lock because stop() may have come during the conversion; the finished picture
  // is then dropped and uses up no index.
  if (end_) {
    why = "the camera " + name_ + " has stopped";
    return false;
  }
  const auto now = std::chrono::steady_clock::now();
  // The first accepted picture sets time zero, so its own seconds are 0; refused pictures don't
  // start the clock.
  if (handedIn_ == 0) firstTime_ = now;
  // With several callers the numbers follow the order in which they got the lock, not the order in
  // which they called.
  frame->index = handedIn_++;
  frame->seconds = std::chrono::duration<double>(now - firstTime_).count();
  // Only the pointer is swapped, so a reader still holding the previous picture keeps it alive and
  // unchanged.
  newest_ = std::move(frame);
  return true;
}

std::shared_ptr<CameraFrame> HandedPictures::converted(int width, int height, int channels,
                                                       std::span<const std::uint8_t> pixels) {
  auto frame = std::make_shared<CameraFrame>();
  frame->image = RgbImage(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* from = pixels.data() + (static_cast<std::size_t>(y) * width + x) * channels;
      // Mirrored, column 0 of a 640 wide picture lands in column 639.
      std::uint8_t* to = frame->image.at(mirror_ ? width - 1 - x : x, y);
      // Three bytes are copied whatever the channel count, which leaves the alpha out.
      std::copy(from, from + 3, to);
    }
  frame->grey = GreyOf(frame->image);
  // The grey was made from the flipped image, so each row is reversed back; this steps through the
  // pixels by `width` and needs rows without padding.
  if (mirror_)  // the recogniser reads the camera's own picture
    for (auto row = frame->grey.pixels.begin(); row != frame->grey.pixels.end(); row += width)
      std::reverse(row, row + width);
  frame->mirrored = mirror_;
  return frame;
}

// The first reason stays when this is called again. The false marks an end that is no failure,
// which the camera service logs as information.
void HandedPictures::stop(std::string why) {
  std::lock_guard lock(mutex_);
  if (!end_) end_ = SourceEnd{std::move(why), false};
}

std::shared_ptr<const CameraFrame> HandedPictures::pictureAt(double) { return newest(); }

std::shared_ptr<const CameraFrame> HandedPictures::newest() {
  std::lock_guard lock(mutex_);
  return newest_;
}

// Gives the end out once; end_ itself stays set, so handIn() goes on refusing.
std::optional<SourceEnd> HandedPictures::takeEndNote() {
  std::lock_guard lock(mutex_);
  if (!end_ || noted_) return std::nullopt;
  noted_ = true;
  return end_;
}

}  // namespace fc::host
