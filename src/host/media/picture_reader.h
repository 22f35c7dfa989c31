#pragma once
// Where camera pictures are read from (see picture_reader.cpp): a camera device, a video file,
// a still image or a folder of images, each decoded by OpenCV into BGR pictures with their
// times. Used by CameraSource on its worker; nothing here is shared between threads.
#include <memory>
#include <string>

#include "host/camera/camera_feed.h"
#include "host/media/source_kind.h"

namespace cv {
class Mat;
}

namespace fc::host {

class PictureReader {
 public:
  virtual ~PictureReader() = default;
  // The next picture (8-bit BGR or gray) and its time from the first picture; false at the
  // end, with `end` saying how it ended.
  virtual bool next(cv::Mat& picture, double& seconds, SourceEnd& end) = 0;
};

struct OpenedReader {
  std::unique_ptr<PictureReader> reader;
  SourceKind kind;
};

// Opens `source` by what it is; throws CameraError naming it and what was tried.
OpenedReader OpenPictureReader(const std::string& source);

inline constexpr double kFolderPicturesPerSecond = 30;  // the pace of a folder of images
inline constexpr int kLargestSourceSide = 8192;         // pictures larger than this are refused

}  // namespace fc::host
