// Camera picture conversion (picture_conversion.h). The grey is made from the decoder's pixels,
// not from the shown RGB: one conversion each, and the same bytes either way, since both use
// one set of weights on the same channels.
// Depends on OpenCV's imgproc.
#include "host/media/picture_conversion.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace fc::host {
namespace {

cv::Mat fitted(const cv::Mat& picture, int largestSide) {
  const int side = std::max(picture.cols, picture.rows);
  if (side <= largestSide) return picture;
  const double scale = static_cast<double>(largestSide) / side;
  cv::Mat smaller;
  const cv::Size size(std::max(kSmallestCameraSide, static_cast<int>(std::lround(picture.cols * scale))),
                      std::max(kSmallestCameraSide, static_cast<int>(std::lround(picture.rows * scale))));
  cv::resize(picture, smaller, size, 0, 0, cv::INTER_AREA);
  return smaller;
}

int toRgb(int channels) {
  return channels == 1 ? cv::COLOR_GRAY2RGB : channels == 4 ? cv::COLOR_BGRA2RGB : cv::COLOR_BGR2RGB;
}

// `grey` is of the picture's size, so OpenCV writes into its pixels.
void makeGrey(const cv::Mat& picture, cv::Mat& grey) {
  if (picture.channels() == 1)
    picture.copyTo(grey);
  else
    cv::cvtColor(picture, grey, picture.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
}

}  // namespace

std::shared_ptr<CameraFrame> ConvertPicture(const cv::Mat& picture, const PictureConversion& conversion) {
  const cv::Mat small = fitted(picture, conversion.largestSide);
  auto frame = std::make_shared<CameraFrame>();
  frame->image = RgbImage(small.cols, small.rows);
  frame->grey = GreyImage(small.cols, small.rows);
  cv::Mat rgb(small.rows, small.cols, CV_8UC3, frame->image.pixels.data());  // converted straight into the frame
  cv::Mat grey(small.rows, small.cols, CV_8UC1, frame->grey.pixels.data());
  cv::cvtColor(small, rgb, toRgb(small.channels()));
  makeGrey(small, grey);
  if (conversion.mirror) cv::flip(rgb, rgb, 1);
  frame->mirrored = conversion.mirror;
  return frame;
}

}  // namespace fc::host
