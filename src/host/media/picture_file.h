#pragma once
// Picture files from outside (camera stills, folders of pictures, card images), read whole with
// a limit on the file's size and on the picture's sides, which are checked in the file's header
// before anything is decoded: a small file that claims a huge picture costs only its bytes.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <opencv2/core/mat.hpp>

#include "host/media/picture_header.h"

namespace fc::host {

// A picture file refused: the text says why (its format and size when the header gave them),
// without the file's name, which the caller knows best how to put.
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PictureLimits {
  int smallestSide = 1;
  int largestSide = 8192;
};

inline constexpr std::uint64_t kLargestPictureFile = 64u << 20;

struct PictureFile {
  std::string bytes;  // the file as read
  cv::Mat picture;    // 8-bit, decoded with the caller's OpenCV flags
};

// Reads and decodes `file` (IMREAD_COLOR, IMREAD_GRAYSCALE, ...). Throws PictureError when the
// file cannot be read, is above kLargestPictureFile, is in no format whose header is read here,
// or its picture is outside `limits` on a side, by its header or as decoded.
PictureFile ReadPicture(const std::filesystem::path& file, PictureLimits limits, int imreadFlags);
// The same checks but the decoding: the file's bytes, and in `header` the size its header gives.
std::string ReadPictureBytes(const std::filesystem::path& file, PictureLimits limits, PictureHeader& header);

}  // namespace fc::host
