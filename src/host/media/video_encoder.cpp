// The video encoder: stands in for a screen recording of the phone. Frames are made smaller by
// a whole factor (each video pixel the mean of the frame pixels it covers) and piped raw to the
// ffmpeg program, which encodes them as H.264 (yuv420p, the form every browser plays) into a
// temporary MP4 beside the output while the run goes on; at the end a second ffmpeg copies
// that picture stream and encodes the sound as AAC into the output, its index at the front.
// Limits: needs the ffmpeg program with libx264 (Debian's ffmpeg package); sizes are made even.
// The output path reaches ffmpeg as one argument with the file: protocol, never through a shell.
// Depends on POSIX spawn and pipes, OpenCV's imgproc for the scaling.
#include "host/media/video_encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "host/formats/output_file.h"
#include "host/phone/temp_names.h"

extern char** environ;

namespace fc::host {
namespace {

std::string protocolPath(const std::filesystem::path& file) {
  return "file:" + std::filesystem::absolute(file).string();
}

// Starts `args` with `input` (or nothing) as its standard input and its errors into `errors`.
pid_t spawn(const std::filesystem::path& program, std::vector<std::string> args, int input,
            const std::filesystem::path& errors) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input >= 0)
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

bool succeeded(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string lastLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

// Each pixel of `out` is the mean of the pixels of `in` that it covers.
void shrink(const RgbImage& in, RgbImage& out) {
  const cv::Mat from(in.height, in.width, CV_8UC3, const_cast<std::uint8_t*>(in.pixels.data()));
  cv::Mat to(out.height, out.width, CV_8UC3, out.pixels.data());
  cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
}

}  // namespace

std::filesystem::path FindFfmpeg() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / "ffmpeg";
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

std::string VideoOutputFault(const std::filesystem::path& out) {
  if (FindFfmpeg().empty())
    return "a video needs the ffmpeg program (Debian's ffmpeg package), and there is none on the PATH";
  if (const std::string fault = OutputFault(out); !fault.empty())
    return "cannot write the video " + out.string() + ": " + fault;
  return "";
}

VideoEncoder::VideoEncoder(std::filesystem::path out, VideoFormat format) : out_(std::move(out)), format_(format) {
  // Written by the last step only, so a broken run leaves an earlier video as it was.
  if (const std::string fault = VideoOutputFault(out_); !fault.empty()) throw VideoError(fault);
  const std::filesystem::path ffmpeg = FindFfmpeg();
  pictures_ = out_.string() + ".pictures.mp4";
  errors_ = out_.string() + ".ffmpeg.txt";
  const int side = std::max(format.width, format.height);
  const int factor = std::max(1, (side + format.largestSide - 1) / format.largestSide);
  width_ = std::max(2, format.width / factor & ~1);
  height_ = std::max(2, format.height / factor & ~1);
  small_ = RgbImage(width_, height_);
  std::signal(SIGPIPE, SIG_IGN);  // a write to an ffmpeg that stopped fails instead of ending the run
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw VideoError("cannot make a pipe to ffmpeg: " + std::string(std::strerror(errno)));
  const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
  pid_ = spawn(ffmpeg,
               {"ffmpeg",
                "-hide_banner",
                "-loglevel",
                "error",
                "-y",
                "-f",
                "rawvideo",
                "-pix_fmt",
                "rgb24",
                "-video_size",
                size,
                "-framerate",
                std::to_string(format.fps),
                "-i",
                "pipe:0",
                "-c:v",
                "libx264",
                "-preset",
                "superfast",
                "-crf",
                "23",
                "-pix_fmt",
                "yuv420p",
                "-f",
                "mp4",
                protocolPath(pictures_)},
               ends[0], errors_);
  close(ends[0]);
  pipe_ = ends[1];
  if (pid_ < 0) {
    stop();
    throw VideoError("cannot start " + ffmpeg.string());
  }
}

VideoEncoder::~VideoEncoder() {
  if (done_) return;
  stop();
  std::error_code ec;
  std::filesystem::remove(out_, ec);
}

void VideoEncoder::stop() {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    succeeded(pid_);
  }
  pid_ = -1;
  std::error_code ec;
  std::filesystem::remove(pictures_, ec);
  std::filesystem::remove(errors_, ec);
}

std::string VideoEncoder::failure(const std::string& what) const {
  const std::string said = lastLine(errors_);
  return "the video " + out_.string() + " could not be made: ffmpeg failed " + what + (said.empty() ? "" : ": " + said);
}

void VideoEncoder::write(const RgbImage& frame) {
  if (pipe_ < 0) throw VideoError("the video " + out_.string() + " takes no more frames");
  if (frame.width != format_.width || frame.height != format_.height)
    throw VideoError("a frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                     " pixels for a video of " + std::to_string(format_.width) + "x" + std::to_string(format_.height));
  const RgbImage* send = &frame;
  if (frame.width != width_ || frame.height != height_) {
    shrink(frame, small_);
    send = &small_;
  }
  const std::uint8_t* bytes = send->pixels.data();
  std::size_t left = send->pixels.size();
  while (left > 0) {
    const ssize_t n = ::write(pipe_, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(pipe_);
      pipe_ = -1;
      succeeded(pid_);
      pid_ = -1;
      const std::string why = failure("while encoding frame " + std::to_string(frames_ + 1));
      stop();
      throw VideoError(why);
    }
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  ++frames_;
}

void VideoEncoder::finish(const std::filesystem::path& wav) {
  if (pipe_ < 0) throw VideoError("the video " + out_.string() + " was already given up");
  close(pipe_);
  pipe_ = -1;
  const bool encoded = succeeded(pid_);
  pid_ = -1;
  if (!encoded) throw VideoError(failure("encoding the pictures"));
  // Joined at a temporary name and renamed when whole, so a full disk leaves no half a video.
  const std::filesystem::path joinedAt = TempNameBeside(out_.string());
  pid_ = spawn(FindFfmpeg(),
               {"ffmpeg",
                "-hide_banner",
                "-loglevel",
                "error",
                "-y",
                "-i",
                protocolPath(pictures_),
                "-i",
                protocolPath(wav),
                "-map",
                "0:v:0",
                "-map",
                "1:a:0",
                "-c:v",
                "copy",
                "-c:a",
                "aac",
                "-b:a",
                "128k",
                "-movflags",
                "+faststart",
                "-f",
                "mp4",
                protocolPath(joinedAt)},
               -1, errors_);
  const bool joined = pid_ > 0 && succeeded(pid_);
  pid_ = -1;
  std::string why = joined ? "" : failure("joining the sound");
  std::error_code ec;
  if (joined) std::filesystem::rename(joinedAt, out_, ec);
  if (ec) why = "cannot write the video " + out_.string() + ": " + ec.message();
  std::filesystem::remove(joinedAt, ec);
  stop();
  if (!why.empty()) throw VideoError(why);
  done_ = true;
}

}  // namespace fc::host
