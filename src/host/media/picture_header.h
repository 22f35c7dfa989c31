#pragma once
// The format and size of a picture file as its header gives them, read before anything is
// decoded, so a file that claims more pixels than a reader takes is refused at the cost of a
// few bytes (see picture_header.cpp for the formats).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fc::host {

struct PictureHeader {
  const char* format = "";  // "PNG", "JPEG", ...
  std::int64_t width = 0, height = 0;
  std::string fault;  // a header of a known format that gives no size: what is wrong with it
};

// Nothing when the bytes start no format read here; else the header, with `fault` set when it is
// cut short or gives no size (a width or height of 0 counts as none).
std::optional<PictureHeader> ReadPictureHeader(std::span<const std::uint8_t> bytes);

inline constexpr const char* kHeaderFormats = "PNG, JPEG, BMP, WebP, TIFF, PBM, PGM or PPM";

}  // namespace fc::host
