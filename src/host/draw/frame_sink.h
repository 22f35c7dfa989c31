#pragma once
// Where drawn frames go: the seam between the frame output and what shows or keeps the frames.
// While any sink is set, every frame is drawn and handed to each sink after the frame, on the
// main thread. The host's own sink writes PNG files into a folder (PngFolderSink); a live
// backend adds one that shows the frame in a window, a recorder one that encodes it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "host/image/image.h"

namespace fc::host {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The frame drawn in frame `frame` (the screen's size, rows from the top). False with `error`
  // set when the sink takes no more; the frame output then logs it and drops the sink.
  virtual bool write(const RgbImage& picture, std::uint64_t frame, std::string& error) = 0;
};

// Writes each frame as frame-NNNNN.png (the frame's number) into the folder that `folder`
// names when it is written, so the folder may change while the sink is set.
class PngFolderSink : public FrameSink {
 public:
  explicit PngFolderSink(const std::filesystem::path& folder) : folder_(folder) {}
  bool write(const RgbImage& picture, std::uint64_t frame, std::string& error) override;
  static std::string fileName(std::uint64_t frame);

 private:
  const std::filesystem::path& folder_;
};

// Writes one frame as a PNG file; false with `error` set when it cannot.
bool WritePngFile(const RgbImage& picture, const std::filesystem::path& file, std::string& error);

}  // namespace fc::host
