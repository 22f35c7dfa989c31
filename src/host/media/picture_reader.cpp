// Camera picture readers: stand in for the phone's camera. A V4L2 device gives live pictures
// timed by the wall clock; a video file (anything FFmpeg reads: MP4, WebM, AVI, ...) gives its
// pictures with their own timestamps; a still image is one picture; a folder of images gives
// them in name order, 30 a second.
// Limits: pictures outside kSmallestCameraSide to kLargestSourceSide pixels on a side are
// refused, an image file by its header before it is decoded and a video by the size its stream
// declares before its first picture (and each picture again); image files above 64 MB and
// folders of more than 100,000 entries are refused. A video's timestamps come from OpenCV,
// which loses the last few (they are then taken one frame interval apart).
// Depends on the picture files (picture_file.h) and OpenCV's videoio and imgcodecs.
#include "host/media/picture_reader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "host/media/picture_file.h"

namespace fc::host {
namespace {

constexpr std::size_t kMostFolderEntries = 100000;
constexpr PictureLimits kSourceLimits{kSmallestCameraSide, kLargestSourceSide};

std::string sizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

bool outOfLimits(std::int64_t width, std::int64_t height) {
  return std::min(width, height) < kSmallestCameraSide || std::max(width, height) > kLargestSourceSide;
}

std::string limitsText() {
  return "camera pictures are " + std::to_string(kSmallestCameraSide) + " to " + std::to_string(kLargestSourceSide) +
         " pixels on a side";
}

class VideoReader : public PictureReader {
 public:
  VideoReader(cv::VideoCapture capture, bool device) : capture_(std::move(capture)), device_(device) {
    const double fps = capture_.get(cv::CAP_PROP_FPS);
    interval_ = fps > 0 && fps < 1000 ? 1 / fps : 1.0 / 30;
  }
  bool next(cv::Mat& picture, double& seconds, SourceEnd& end) override {
    if (!capture_.read(picture) || picture.empty()) {
      end = device_ ? SourceEnd{"the camera gave no more pictures", true} : fileEnd();
      return false;
    }
    if (outOfLimits(picture.cols, picture.rows)) {
      end = {"a picture of " + sizeText(picture.cols, picture.rows) + " pixels (" + limitsText() + ")", true};
      return false;
    }
    seconds = device_ ? wallSeconds() : fileSeconds();
    ++read_;
    return true;
  }

 private:
  double wallSeconds() {
    const auto now = std::chrono::steady_clock::now();
    if (read_ == 0) start_ = now;
    return std::chrono::duration<double>(now - start_).count();
  }
  // A file that ends more than a picture short of the count its header declares was cut off.
  SourceEnd fileEnd() const {
    const double declared = capture_.get(cv::CAP_PROP_FRAME_COUNT);
    if (declared > 0 && static_cast<double>(read_ + 1) < declared)
      return {"the video broke off after " + std::to_string(read_) + " of " +
                  std::to_string(static_cast<long long>(declared)) + " pictures",
              true};
    return {"the video ended", false};
  }
  // OpenCV reports 0 for the pictures the decoder still held at the end of the file.
  double fileSeconds() {
    const double reported = capture_.get(cv::CAP_PROP_POS_MSEC) / 1000;
    if (read_ == 0) first_ = reported;
    double at = reported - first_;
    if (read_ > 0 && at <= last_) at = last_ + interval_;
    last_ = at;
    return at;
  }

  cv::VideoCapture capture_;
  bool device_;
  double interval_ = 0, first_ = 0, last_ = 0;
  std::uint64_t read_ = 0;
  std::chrono::steady_clock::time_point start_;
};

class StillReader : public PictureReader {
 public:
  explicit StillReader(cv::Mat image) : image_(std::move(image)) {}
  bool next(cv::Mat& picture, double& seconds, SourceEnd& end) override {
    if (image_.empty()) {
      end = {"a still image has one picture", false};
      return false;
    }
    picture = std::move(image_);
    image_ = cv::Mat();
    seconds = 0;
    return true;
  }

 private:
  cv::Mat image_;
};

class FolderReader : public PictureReader {
 public:
  explicit FolderReader(std::vector<std::filesystem::path> files) : files_(std::move(files)) {}
  bool next(cv::Mat& picture, double& seconds, SourceEnd& end) override {
    if (at_ == files_.size()) {
      end = {"the folder's last image was shown", false};
      return false;
    }
    const auto& file = files_[at_];
    try {
      picture = ReadPicture(file, kSourceLimits, cv::IMREAD_COLOR).picture;
    } catch (const PictureError& e) {
      end = {file.filename().string() + ": " + e.what(), true};
      return false;
    }
    seconds = static_cast<double>(at_++) / kFolderPicturesPerSecond;
    return true;
  }

 private:
  std::vector<std::filesystem::path> files_;
  std::size_t at_ = 0;
};

OpenedReader openFolder(const std::string& source) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  std::size_t entries = 0;
  for (auto it = std::filesystem::directory_iterator(source, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (++entries > kMostFolderEntries)
      throw CameraError("the camera folder " + source + " holds more than 100000 entries");
    if (it->is_regular_file(ec) && cv::haveImageReader(it->path().string())) files.push_back(it->path());
  }
  if (ec) throw CameraError("cannot read the camera folder " + source + ": " + ec.message());
  if (files.empty())
    throw CameraError("the camera folder " + source + " holds no image OpenCV decodes (PNG, JPEG, ...)");
  std::sort(files.begin(), files.end());
  return {std::make_unique<FolderReader>(std::move(files)), SourceKind::ImageFolder};
}

// The size a video stream declares, checked before its first picture is decoded.
void checkDeclaredSize(const cv::VideoCapture& capture, const std::string& source, const char* kind) {
  const auto width = static_cast<std::int64_t>(capture.get(cv::CAP_PROP_FRAME_WIDTH));
  const auto height = static_cast<std::int64_t>(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
  if ((width != 0 || height != 0) && outOfLimits(width, height))
    throw CameraError("the camera source " + source + " is a " + kind + " of " + sizeText(width, height) +
                      " pixels (" + limitsText() + ")");
}

OpenedReader openDevice(const std::string& source) {
  cv::VideoCapture capture;
  if (!capture.open(source, cv::CAP_V4L2) || !capture.isOpened())
    throw CameraError("cannot open the camera device " + source + " through V4L2 (is it a camera, and not in use?)");
  checkDeclaredSize(capture, source, "camera device");
  return {std::make_unique<VideoReader>(std::move(capture), true), SourceKind::Device};
}

// A file whose signature OpenCV knows as a picture's is read as one, else tried as a video.
OpenedReader openFile(const std::string& source) {
  if (cv::haveImageReader(source)) {
    try {
      cv::Mat image = ReadPicture(source, kSourceLimits, cv::IMREAD_COLOR).picture;
      return {std::make_unique<StillReader>(std::move(image)), SourceKind::StillImage};
    } catch (const PictureError& e) {
      throw CameraError("the camera source " + source + " is " + e.what());
    }
  }
  cv::VideoCapture capture;
  if (capture.open(source, cv::CAP_FFMPEG) && capture.isOpened()) {
    checkDeclaredSize(capture, source, "video");
    return {std::make_unique<VideoReader>(std::move(capture), false), SourceKind::VideoFile};
  }
  throw CameraError("cannot open the camera source " + source +
                    ": tried it as an image (not an image OpenCV decodes) and as a video file (OpenCV's FFmpeg "
                    "reader cannot open it)");
}

}  // namespace

const char* KindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::Device:
      return "camera device";
    case SourceKind::VideoFile:
      return "video file";
    case SourceKind::StillImage:
      return "still image";
    case SourceKind::ImageFolder:
      return "folder of images";
  }
  return "camera source";
}

OpenedReader OpenPictureReader(const std::string& source) {
  std::error_code ec;
  const auto status = std::filesystem::status(source, ec);
  if (ec || !std::filesystem::exists(status))
    throw CameraError("no camera source at " + source +
                      " (expected a camera device such as /dev/video0, a video file, an image or a folder of images)");
  if (std::filesystem::is_directory(status)) return openFolder(source);
  if (std::filesystem::is_character_file(status)) return openDevice(source);
  if (std::filesystem::is_regular_file(status)) return openFile(source);
  throw CameraError("the camera source " + source + " is neither a camera device, a file nor a folder");
}

}  // namespace fc::host
