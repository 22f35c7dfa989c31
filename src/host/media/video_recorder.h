#pragma once
// The session as a video (see video_recorder.cpp): a frame sink and an audio sink at once, so
// every drawn frame and every frame's mix go into one MP4 at the run's frame rate.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>

#include "host/audio/audio_output.h"
#include "host/draw/frame_sink.h"
#include "host/media/video_encoder.h"

namespace fc::host {

class Host;

class VideoRecorder : public FrameSink, public AudioSink {
 public:
  // Records `host`'s frames and sound into `file` from its next frame on; `progress` (if any)
  // sees a progress line, redrawn in place when `redraw`. Throws VideoError when the video
  // cannot be started. Add any other audio output to the host first: setting the WAV output
  // replaces every audio sink.
  static std::shared_ptr<VideoRecorder> Attach(Host& host, const std::filesystem::path& file, std::ostream* progress,
                                               bool redraw);

  VideoRecorder(Host& host, const std::filesystem::path& file, std::ostream* progress, bool redraw);
  ~VideoRecorder() override;

  bool write(const RgbImage& picture, std::uint64_t frame, std::string& error) override;
  bool write(std::span<const float> interleaved, std::string& error) override;
  void finish() override;  // no more sound: the run's audio has ended

  // Joins the frames so far with the sound into the file, after the host's audio is finished.
  // Throws VideoError.
  void complete();

 private:
  void show(bool final);

  Host& host_;
  std::filesystem::path file_, soundFile_;
  std::unique_ptr<VideoEncoder> encoder_;
  std::optional<WavWriter> sound_;
  std::string failure_;  // why frames stopped being taken
  std::ostream* progress_;
  bool redraw_;
  std::uint64_t shownSecond_ = 0;
};

}  // namespace fc::host
