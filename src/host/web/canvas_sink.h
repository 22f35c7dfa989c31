#pragma once
// Drawn frames shown on the page's canvas (see canvas_sink.cpp). Hand it to the frame output as
// a frame sink.
#include <cstdint>
#include <string>
#include <vector>

#include "host/draw/frame_sink.h"

namespace fc::host {

class CanvasSink : public FrameSink {
 public:
  explicit CanvasSink(std::string canvas) : canvas_(std::move(canvas)) {}
  bool write(const RgbImage& picture, std::uint64_t frame, std::string& error) override;

 private:
  std::string canvas_;
  std::vector<std::uint8_t> rgba_;  // the frame as the canvas takes it, kept between frames
};

}  // namespace fc::host
