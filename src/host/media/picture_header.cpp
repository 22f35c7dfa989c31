// Picture headers (picture_header.h): the size fields of PNG (IHDR), JPEG (the first frame
// header, SOFn), BMP (the info header), WebP (VP8, VP8L or VP8X), classic TIFF (the first
// directory's ImageWidth and ImageLength) and binary or plain PBM, PGM and PPM, read by hand
// with every offset checked against the bytes there are. Formats beyond these are not
// recognised, so a reader can refuse what it cannot size before decoding.
#include "host/media/picture_header.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace fc::host {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool startsWith(Bytes bytes, const char* text) {
  const std::size_t n = std::strlen(text);
  return bytes.size() >= n && std::memcmp(bytes.data(), text, n) == 0;
}

std::uint32_t be(Bytes b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
  return v;
}

std::uint32_t le(Bytes b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

PictureHeader sized(const char* format, std::int64_t width, std::int64_t height) {
  PictureHeader h{format, width, height, ""};
  if (width <= 0 || height <= 0) h.fault = "its header gives no size";
  return h;
}

PictureHeader cutShort(const char* format) { return {format, 0, 0, "its header is cut short"}; }

PictureHeader png(Bytes b) {
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return cutShort("PNG");
  return sized("PNG", be(b, 16, 4), be(b, 20, 4));
}

// Markers without a length: the start of the image, the restart markers and TEM.
bool standalone(std::uint8_t marker) { return marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }
// The frame headers: C0 to CF but for DHT (C4), JPG (C8) and DAC (CC).
bool frameHeader(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

PictureHeader jpeg(Bytes b) {
  std::size_t at = 2;
  for (;;) {
    if (at >= b.size()) return cutShort("JPEG");
    if (b[at] != 0xFF) return {"JPEG", 0, 0, "its segments are not in order"};
    while (at < b.size() && b[at] == 0xFF) ++at;  // fill bytes
    if (at >= b.size()) return cutShort("JPEG");
    const std::uint8_t marker = b[at++];
    if (standalone(marker)) continue;
    if (marker == 0xD9 || marker == 0xDA) return {"JPEG", 0, 0, "it has no frame header before its image data"};
    if (at + 2 > b.size()) return cutShort("JPEG");
    const std::uint32_t length = be(b, at, 2);
    if (length < 2) return {"JPEG", 0, 0, "a segment has a length below 2"};
    if (frameHeader(marker)) {
      if (length < 7 || at + 7 > b.size()) return cutShort("JPEG");
      return sized("JPEG", be(b, at + 5, 2), be(b, at + 3, 2));
    }
    at += length;
  }
}

PictureHeader bmp(Bytes b) {
  if (b.size() < 22) return cutShort("BMP");
  if (le(b, 14, 4) == 12) return sized("BMP", le(b, 18, 2), le(b, 20, 2));  // the old core header
  if (b.size() < 26) return cutShort("BMP");
  const auto width = static_cast<std::int32_t>(le(b, 18, 4));
  const auto height = static_cast<std::int32_t>(le(b, 22, 4));  // negative: rows from the top
  return sized("BMP", width, height < 0 ? -static_cast<std::int64_t>(height) : height);
}

PictureHeader webp(Bytes b) {
  if (b.size() < 16) return cutShort("WebP");
  if (std::memcmp(b.data() + 12, "VP8 ", 4) == 0) {
    if (b.size() < 30) return cutShort("WebP");
    if (be(b, 23, 3) != 0x9D012A) return {"WebP", 0, 0, "its frame has no start code"};
    return sized("WebP", le(b, 26, 2) & 0x3FFF, le(b, 28, 2) & 0x3FFF);
  }
  if (std::memcmp(b.data() + 12, "VP8L", 4) == 0) {
    if (b.size() < 25) return cutShort("WebP");
    if (b[20] != 0x2F) return {"WebP", 0, 0, "its lossless stream has no signature"};
    const std::uint32_t bits = le(b, 21, 4);
    return sized("WebP", (bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
  }
  if (std::memcmp(b.data() + 12, "VP8X", 4) == 0) {
    if (b.size() < 30) return cutShort("WebP");
    return sized("WebP", std::int64_t{le(b, 24, 3)} + 1, std::int64_t{le(b, 27, 3)} + 1);
  }
  return {"WebP", 0, 0, "its first chunk is none of VP8, VP8L or VP8X"};
}

// A directory entry's value as a TIFF decoder reads ImageWidth and ImageLength: one unsigned or
// signed byte, short or long held in the entry itself. Anything else (a count other than one, a
// negative or fractional value) gives nothing, which refuses the picture.
std::optional<std::int64_t> tiffSize(Bytes b, std::size_t at, bool big) {
  auto read = [&](std::size_t from, int n) { return big ? be(b, from, n) : le(b, from, n); };
  if (read(at + 4, 4) != 1) return std::nullopt;
  switch (read(at + 2, 2)) {
    case 1: return b[at + 8];
    case 3: return read(at + 8, 2);
    case 4: return read(at + 8, 4);
    case 6: return static_cast<std::int8_t>(b[at + 8]);
    case 8: return static_cast<std::int16_t>(read(at + 8, 2));
    case 9: return static_cast<std::int32_t>(read(at + 8, 4));
    default: return std::nullopt;
  }
}

// The first entry of a tag counts and later ones are ignored, as the decoder does: reading the
// last instead let a picture claim a smaller size than it decodes to.
PictureHeader tiff(Bytes b) {
  const bool big = b[0] == 'M';
  auto read = [&](std::size_t at, int n) { return big ? be(b, at, n) : le(b, at, n); };
  if (b.size() < 8) return cutShort("TIFF");
  const std::size_t directory = read(4, 4);
  if (directory > b.size() || b.size() - directory < 2) return cutShort("TIFF");
  const std::size_t entries = read(directory, 2);
  std::optional<std::int64_t> width, height;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = directory + 2 + i * 12;
    if (at + 12 > b.size()) return cutShort("TIFF");
    const std::uint32_t tag = read(at, 2);
    if (tag != 256 && tag != 257) continue;
    auto& size = tag == 256 ? width : height;
    if (size) continue;
    size = tiffSize(b, at, big);
    if (!size) return {"TIFF", 0, 0, "its size is not one whole number"};
  }
  return sized("TIFF", width.value_or(0), height.value_or(0));
}

// PBM, PGM and PPM: "P1" to "P6", then the width and height in decimal, with blanks and
// comments (from '#' to the end of the line) before each. Read as OpenCV's decoder reads them:
// the one byte after a number's digits ends it whatever it is, so "1#6" is 1 and then 6.
PictureHeader pnm(Bytes b) {
  std::size_t at = 2;
  auto isBlank = [](std::uint8_t c) { return c != 0 && std::strchr(" \t\r\n\v\f", c); };
  auto number = [&]() -> std::int64_t {
    while (at < b.size() && (b[at] == '#' || isBlank(b[at]))) {
      if (b[at] != '#') {
        ++at;
        continue;
      }
      while (at < b.size() && b[at] != '\n' && b[at] != '\r') ++at;
      ++at;  // the end of the comment's line
    }
    std::int64_t value = -1;
    for (; at < b.size() && b[at] >= '0' && b[at] <= '9'; ++at)  // held at a trillion, beyond any limit
      value = std::min<std::int64_t>((value < 0 ? 0 : value * 10) + (b[at] - '0'), 1000000000000);
    ++at;  // the byte that ended the number
    return value;
  };
  const std::int64_t width = number(), height = number();
  if (width < 0 || height < 0) return {"PNM", 0, 0, "its header gives no size"};
  return sized("PNM", width, height);
}

std::optional<PictureHeader> knownHeader(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, "\x89PNG\r\n\x1A\n")) return png(bytes);
  if (startsWith(bytes, "\xFF\xD8\xFF")) return jpeg(bytes);
  if (startsWith(bytes, "BM")) return bmp(bytes);
  if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
    return webp(bytes);
  if (startsWith(bytes, "II*") || startsWith(bytes, "MM")) {
    if (bytes.size() >= 4 && (bytes[0] == 'I' ? bytes[3] == 0 : bytes[2] == 0 && bytes[3] == '*')) return tiff(bytes);
    return std::nullopt;
  }
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') return pnm(bytes);
  return std::nullopt;
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(std::span<const std::uint8_t> bytes) {
  std::optional<PictureHeader> header = knownHeader(bytes);
  // OpenCV takes a file with DICOM's mark at byte 128 for DICOM whatever it starts with, and its
  // DICOM reader aborts the process on a broken one.
  if (header && bytes.size() >= 132 && std::memcmp(bytes.data() + 128, "DICM", 4) == 0)
    header->fault = "it also bears DICOM's mark, and DICOM files are not read";
  return header;
}

}  // namespace fc::host
