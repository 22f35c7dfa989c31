// Picture files (picture_file.h): the file read whole through ReadRegularFile, its header read
// by ReadPictureHeader and checked against the limits, and only then decoded by OpenCV, whose
// own exceptions become PictureError here.
// Depends on OpenCV's imgcodecs.
#include "host/media/picture_file.h"

#include <opencv2/imgcodecs.hpp>

#include "host/formats/regular_file.h"
#include "host/media/picture_header.h"

namespace fc::host {
namespace {

std::string sizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height) + " pixels";
}

// Why a picture of this size is refused; "" when it is not.
std::string sizeFault(std::int64_t width, std::int64_t height, PictureLimits limits) {
  // Both bounds are inclusive: with limits of 1 to 8192, a side of 8192 passes and 8193 is
  // refused. The texts open with a comma because callers append them to a size.
  if (width > limits.largestSide || height > limits.largestSide)
    return ", above " + std::to_string(limits.largestSide) + " on a side";
  if (width < limits.smallestSide || height < limits.smallestSide)
    return ", below " + std::to_string(limits.smallestSide) + " on a side";
  return "";
}

PictureHeader checkedHeader(const std::string& bytes, PictureLimits limits) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::optional<PictureHeader> header = ReadPictureHeader({data, bytes.size()});
  if (!header)
    throw PictureError(std::string("not a picture whose size can be read before decoding (") + kHeaderFormats + ")");
  // Must come before the size check: a header cut short carries 0x0, which would otherwise be
  // reported as a picture below the smallest side.
  if (!header->fault.empty()) throw PictureError(std::string("a ") + header->format + ": " + header->fault);
  if (std::string fault = sizeFault(header->width, header->height, limits); !fault.empty())
    throw PictureError(std::string("a ") + header->format + " of " + sizeText(header->width, header->height) + fault);
  return *header;
}

}  // namespace

std::string ReadPictureBytes(const std::filesystem::path& file, PictureLimits limits, PictureHeader& header) {
  std::string bytes, why;
  if (!ReadRegularFile(file, kLargestPictureFile, bytes, why)) throw PictureError("unreadable: " + why);
  // Assigned only once every check has passed, so the caller's header keeps its old value when
  // this throws.
  header = checkedHeader(bytes, limits);
  return bytes;
}

PictureFile ReadPicture(const std::filesystem::path& file, PictureLimits limits, int imreadFlags) {
  PictureFile out;
  PictureHeader header;
  out.bytes = ReadPictureBytes(file, limits, header);
  try {
    // The one-row Mat borrows the bytes without copying them, and lives only for this call. The
    // cast to int holds because the file limit, 64 << 20 = 67108864 bytes, is far below the
    // largest int.
    out.picture = cv::imdecode(cv::Mat(1, static_cast<int>(out.bytes.size()), CV_8U, out.bytes.data()), imreadFlags);
  } catch (const cv::Exception& e) {
    throw PictureError(std::string("a ") + header.format + " of " + sizeText(header.width, header.height) +
                       " that does not decode: " + e.err);
  }
  // imdecode reports most undecodable data by returning an empty Mat, not by throwing, so both
  // outcomes need handling.
  if (out.picture.empty())
    throw PictureError(std::string("a ") + header.format + " of " + sizeText(header.width, header.height) +
                       " that does not decode");
  // The decoded size can differ from the header's: with a flag such as IMREAD_REDUCED_COLOR_2, a
  // 40x40 picture comes out 20x20 and fails a smallest side of 32.
  const std::string fault = sizeFault(out.picture.cols, out.picture.rows, limits);
  if (!fault.empty())
    throw PictureError(std::string("a ") + header.format + " that decodes to " +
                       sizeText(out.picture.cols, out.picture.rows) + fault);
  return out;
}

}  // namespace fc::host
