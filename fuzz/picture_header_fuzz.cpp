// Camera pictures and card images by their header, whatever the bytes. What must hold: the
// header reader never reads past the bytes; a header it reads without fault gives a positive
// size; and where it gives a size small enough to decode, what OpenCV decodes from the same
// bytes is no larger than that, so the size checked before decoding bounds what decoding costs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "host/media/picture_header.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "picture_header_fuzz: %s\n", why.c_str());
  std::abort();
}

constexpr std::int64_t kDecodedSide = 256;  // larger claims are not decoded here: decoding them is the cost checked

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto header = fc::host::ReadPictureHeader({data, size});
  if (!header || !header->fault.empty()) return 0;
  if (header->width <= 0 || header->height <= 0) Fail(std::string("a ") + header->format + " of no size without a fault");
  if (header->width > kDecodedSide || header->height > kDecodedSide) return 0;
  cv::Mat picture;
  try {
    picture = cv::imdecode(cv::Mat(1, static_cast<int>(size), CV_8U, const_cast<std::uint8_t*>(data)),
                           cv::IMREAD_UNCHANGED | cv::IMREAD_IGNORE_ORIENTATION);
  } catch (const cv::Exception&) {
    return 0;
  }
  if (!picture.empty() && static_cast<std::int64_t>(picture.cols) * picture.rows > header->width * header->height)
    Fail(std::string("a ") + header->format + " whose header says " + std::to_string(header->width) + "x" +
         std::to_string(header->height) + " decodes to " + std::to_string(picture.cols) + "x" +
         std::to_string(picture.rows));
  return 0;
}
