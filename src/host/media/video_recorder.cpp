// The session recorder: stands in for recording the phone's screen with its sound. As a frame
// sink it is handed every drawn frame after the frame, one video frame per frame of the virtual
// clock, so the video plays the session at its own pace whatever the machine's speed; as an
// audio sink it keeps each frame's mix in a WAV file beside the video, joined in at the end.
// A progress line shows the seconds encoded.
// Limits: what the drawing service draws; the sound is joined only when the run completes.
// Depends on the frame output and sound service seams, the video encoder (the ffmpeg program),
// the WAV writer.
#include "host/media/video_recorder.h"

#include <cstdio>
#include <ostream>

#include "host/audio/audio_mixer.h"
#include "host/audio/audio_system.h"
#include "host/draw/frame_output.h"
#include "host/loop/host.h"

namespace fc::host {
namespace {

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

}  // namespace

std::shared_ptr<VideoRecorder> VideoRecorder::Attach(Host& host, const std::filesystem::path& file,
                                                     std::ostream* progress, bool redraw) {
  auto recorder = std::make_shared<VideoRecorder>(host, file, progress, redraw);
  host.service<FrameOutput>().addSink(recorder);
  host.service<AudioSystem>().addSink(recorder);
  return recorder;
}

VideoRecorder::VideoRecorder(Host& host, const std::filesystem::path& file, std::ostream* progress, bool redraw)
    : host_(host), file_(file), soundFile_(file.string() + ".sound.wav"), progress_(progress), redraw_(redraw) {
  VideoFormat format;
  format.width = host.config().screenWidth;
  format.height = host.config().screenHeight;
  format.fps = host.config().fps;
  encoder_ = std::make_unique<VideoEncoder>(file, format);
  try {
    sound_.emplace(soundFile_, Mixer::kRate, Mixer::kChannels);
  } catch (const std::runtime_error& e) {
    throw VideoError(e.what());
  }
}

VideoRecorder::~VideoRecorder() {
  sound_.reset();
  std::error_code ec;
  std::filesystem::remove(soundFile_, ec);
}

bool VideoRecorder::write(const RgbImage& picture, std::uint64_t, std::string& error) {
  if (!encoder_) return false;
  try {
    encoder_->write(picture);
  } catch (const VideoError& e) {
    failure_ = e.what();
    error = failure_ + "; no more frames are recorded";
    encoder_.reset();
    return false;
  }
  show(false);
  return true;
}

bool VideoRecorder::write(std::span<const float> interleaved, std::string& error) {
  return sound_ && sound_->write(interleaved, error);
}

void VideoRecorder::finish() {
  if (sound_) sound_->close();
}

// On a terminal the line is redrawn each second of video; elsewhere a line every ten seconds.
void VideoRecorder::show(bool final) {
  if (!progress_) return;
  const std::uint64_t second = encoder_->frames() / static_cast<std::uint64_t>(host_.config().fps);
  if (!final && (second == shownSecond_ || (!redraw_ && second % 10 != 0))) return;
  shownSecond_ = second;
  const double encoded = static_cast<double>(encoder_->frames()) / host_.config().fps;
  if (redraw_) *progress_ << "\r\033[K";
  *progress_ << "video: " << seconds(encoded) << " encoded (" << encoder_->frames() << " frames)";
  if (final) *progress_ << ", joining the sound";
  *progress_ << (redraw_ && !final ? "" : "\n");
  progress_->flush();
}

void VideoRecorder::complete() {
  if (!encoder_)
    throw VideoError(failure_.empty() ? "the video " + file_.string() + " was already completed" : failure_);
  finish();
  show(true);
  std::unique_ptr<VideoEncoder> encoder = std::move(encoder_);
  encoder->finish(soundFile_);
  if (progress_)
    *progress_ << "video: " << file_.string() << ", " << encoder->frames() << " frames at " << host_.config().fps
               << " a second, " << encoder->width() << "x" << encoder->height() << ", H.264 and AAC\n";
}

}  // namespace fc::host
