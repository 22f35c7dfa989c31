// Camera picture readers: stand in for the phone's camera. A V4L2 device gives live pictures
// timed by the wall clock; a video file (anything FFmpeg reads: MP4, WebM, AVI, ...) gives its
// pictures with their own timestamps; a still image is one picture; a folder of images gives
// them in name order, 30 a second.
// Limits: pictures above 8192 pixels on a side, image files above 64 MB and folders of more
// than 100,000 entries are refused; a video's timestamps come from OpenCV, which loses the last
// few (they are then taken one frame interval apart).
// Depends on OpenCV's videoio (its FFmpeg and V4L2 back ends) and imgcodecs.
#include "host/media/picture_reader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include <opencv2/core/mat.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

namespace fc::host {
namespace {

constexpr std::uintmax_t kLargestImageFile = 64u << 20;
constexpr std::size_t kMostFolderEntries = 100000;

std::string sizeText(const cv::Mat& m) { return std::to_string(m.cols) + "x" + std::to_string(m.rows); }

bool tooLarge(const cv::Mat& m) { return m.cols > kLargestSourceSide || m.rows > kLargestSourceSide; }

// Empty when `file` is not a usable image, with `why` set.
cv::Mat readImage(const std::filesystem::path& file, std::string& why) {
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(file, ec);
  if (ec || bytes > kLargestImageFile) {
    why = ec ? ec.message() : "larger than 64 MB";
    return {};
  }
  cv::Mat image = cv::imread(file.string(), cv::IMREAD_COLOR);
  if (image.empty())
    why = "not an image OpenCV decodes";
  else if (tooLarge(image))
    why = sizeText(image) + " pixels, above 8192 on a side";
  else
    return image;
  return {};
}

class VideoReader : public PictureReader {
 public:
  VideoReader(cv::VideoCapture capture, bool device) : capture_(std::move(capture)), device_(device) {
    const double fps = capture_.get(cv::CAP_PROP_FPS);
    interval_ = fps > 0 && fps < 1000 ? 1 / fps : 1.0 / 30;
  }
  bool next(cv::Mat& picture, double& seconds, SourceEnd& end) override {
    if (!capture_.read(picture) || picture.empty()) {
      end = device_ ? SourceEnd{"the camera gave no more pictures", true} : SourceEnd{"the video ended", false};
      return false;
    }
    if (tooLarge(picture)) {
      end = {"a picture of " + sizeText(picture) + " pixels, above 8192 on a side", true};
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
    std::string why;
    picture = readImage(file, why);
    if (picture.empty()) {
      end = {file.filename().string() + ": " + why, true};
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

OpenedReader openDevice(const std::string& source) {
  cv::VideoCapture capture;
  if (!capture.open(source, cv::CAP_V4L2) || !capture.isOpened())
    throw CameraError("cannot open the camera device " + source + " through V4L2 (is it a camera, and not in use?)");
  return {std::make_unique<VideoReader>(std::move(capture), true), SourceKind::Device};
}

// A file is tried as an image when OpenCV knows its signature, else as a video.
OpenedReader openFile(const std::string& source) {
  std::string imageWhy = "not an image OpenCV decodes";
  if (cv::haveImageReader(source)) {
    cv::Mat image = readImage(source, imageWhy);
    if (!image.empty()) return {std::make_unique<StillReader>(std::move(image)), SourceKind::StillImage};
  }
  cv::VideoCapture capture;
  if (capture.open(source, cv::CAP_FFMPEG) && capture.isOpened())
    return {std::make_unique<VideoReader>(std::move(capture), false), SourceKind::VideoFile};
  throw CameraError("cannot open the camera source " + source + ": tried it as an image (" + imageWhy +
                    ") and as a video file (OpenCV's FFmpeg reader cannot open it)");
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
