#pragma once
// The page's camera (see page_camera.cpp): the newest picture of the browser's camera stream,
// handed in to the host's camera service, which shows it and has it watched for cards.
#include <cstdint>
#include <memory>
#include <vector>

#include "host/camera/handed_pictures.h"

namespace fc::host {

class PageCamera {
 public:
  // Pictures are scaled down, their aspect kept, to fit `maxWidth` x `maxHeight`.
  PageCamera(std::shared_ptr<HandedPictures> feed, int maxWidth, int maxHeight);

  // Hands in the stream's picture when the page has a new one; once per animation frame.
  void take();
  std::uint64_t taken() const { return taken_; }

 private:
  std::shared_ptr<HandedPictures> feed_;
  int maxWidth_, maxHeight_;
  std::vector<std::uint8_t> rgba_;  // the page writes the picture here
  std::uint64_t taken_ = 0;
};

}  // namespace fc::host
