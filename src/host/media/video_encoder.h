#pragma once
// Frames into an MP4 that browsers play (see video_encoder.cpp): H.264 video from raw frames
// piped to the ffmpeg program as they come, then joined with a WAV's sound as AAC.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/image/image.h"

namespace fc::host {

// The video cannot be made; the text says why, naming the file or the program.
class VideoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct VideoFormat {
  int width = 0, height = 0;  // of the frames given
  int fps = 60;
  int largestSide = 960;  // the video is smaller by a whole factor until it fits
};

class VideoEncoder {
 public:
  // Starts ffmpeg on a temporary file beside `out`. Throws VideoError when ffmpeg is not on the
  // PATH, does not start, or `out` cannot be written.
  VideoEncoder(std::filesystem::path out, VideoFormat format);
  ~VideoEncoder();  // unfinished: ffmpeg is stopped, the partial files removed
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  int width() const { return width_; }  // of the video
  int height() const { return height_; }
  std::uint64_t frames() const { return frames_; }

  // Sends one frame of the format's size; throws VideoError when ffmpeg takes no more.
  void write(const RgbImage& frame);
  // Ends the picture stream and joins it with the sound of `wav` into the output file.
  void finish(const std::filesystem::path& wav);

 private:
  void stop();
  std::string failure(const std::string& what) const;

  std::filesystem::path out_, pictures_, errors_;
  VideoFormat format_;
  int width_ = 0, height_ = 0;
  pid_t pid_ = -1;
  int pipe_ = -1;
  std::uint64_t frames_ = 0;
  bool done_ = false;  // the output is complete and stays
  RgbImage small_;
};

// The ffmpeg program on the PATH; empty when there is none.
std::filesystem::path FindFfmpeg();
// Why a video cannot be made at `out` (no ffmpeg program, or the file cannot be written), found
// without touching the file; "" when it can.
std::string VideoOutputFault(const std::filesystem::path& out);

}  // namespace fc::host
