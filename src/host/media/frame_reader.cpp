// The frame reader (frame_reader.h): the picture reader's next picture through the picture
// conversion. OpenCV's faults while decoding or converting end the source with a line saying
// which; they never leave the reader.
// Depends on the picture readers and the picture conversion (OpenCV).
#include "host/media/frame_reader.h"

#include <opencv2/core.hpp>

#include "host/media/picture_conversion.h"
#include "host/media/picture_reader.h"

namespace fc::host {

FrameReader::FrameReader(const std::string& source, bool mirror, int largestSide)
    : mirror_(mirror), largestSide_(largestSide) {
  OpenedReader opened = OpenPictureReader(source);
  reader_ = std::move(opened.reader);
  kind_ = opened.kind;
}

FrameReader::~FrameReader() = default;

std::shared_ptr<CameraFrame> FrameReader::next(SourceEnd& end) {
  cv::Mat picture;
  double seconds = 0;
  try {
    if (!reader_->next(picture, seconds, end)) return nullptr;
  } catch (const cv::Exception& e) {
    end = {std::string("a picture does not decode: ") + e.err, true};
    return nullptr;
  }
  std::shared_ptr<CameraFrame> frame;
  try {
    frame = ConvertPicture(picture, {mirror_, largestSide_});
  } catch (const cv::Exception& e) {
    end = {std::string("a picture does not convert: ") + e.err, true};
    return nullptr;
  }
  frame->index = read_++;
  frame->seconds = seconds;
  return frame;
}

}  // namespace fc::host
