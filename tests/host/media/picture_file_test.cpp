// Picture files read by their header first: real pictures of every format read here (made by
// ImageMagick) give their format and size; files that claim pictures too large or too small
// (raw headers written by Python) are refused by the header, before anything is decoded, with
// the format and the size in the message.
#include "host/media/picture_file.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "host/media/picture_header.h"
#include "support/media_files.h"
#include "support/test_host.h"

namespace fc {
namespace {

using host::PictureError;
using host::PictureLimits;
using host::ReadPicture;

std::optional<host::PictureHeader> HeaderOf(const std::filesystem::path& file) {
  const Bytes bytes = testing::ReadBytes(file);
  return host::ReadPictureHeader({bytes.data(), bytes.size()});
}

TEST(PictureFile, RealPicturesOfEveryFormatGiveTheirSizeByTheHeaderAndDecodeToIt) {
  testing::TempDir dir;
  const struct {
    const char* file;
    const char* options;
    const char* format;
  } cases[] = {
      {"a.png", "", "PNG"},           {"a.jpg", "", "JPEG"},
      {"a-exif.jpg", "-set comment 'a comment before the frame'", "JPEG"},
      {"a.bmp", "", "BMP"},           {"a-core.bmp", "-define bmp:format=bmp2", "BMP"},
      {"a-lossy.webp", "", "WebP"},   {"a-lossless.webp", "-define webp:lossless=true", "WebP"},
      {"a.tif", "", "TIFF"},          {"a-msb.tif", "-endian MSB", "TIFF"},
      {"a.pgm", "", "PNM"},           {"a.ppm", "-compress none", "PNM"},
      {"a.pbm", "", "PNM"},
  };
  std::string commands;
  for (const auto& c : cases)
    commands += std::string("convert -seed 1 -size 37x23 plasma:fractal ") + c.options + " " + c.file + " && ";
  testing::RunTool(dir.path(), commands + "true", dir / "unused");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto header = HeaderOf(dir / c.file);
    ASSERT_TRUE(header);
    EXPECT_STREQ(header->format, c.format);
    EXPECT_EQ(header->fault, "");
    EXPECT_EQ(header->width, 37);
    EXPECT_EQ(header->height, 23);
    const cv::Mat picture = ReadPicture(dir / c.file, {}, cv::IMREAD_COLOR).picture;
    EXPECT_EQ(picture.cols, 37);
    EXPECT_EQ(picture.rows, 23);
  }
}

// Python writes the pictures' headers by hand: a PNG's IHDR with a tiny IDAT behind it, a JPEG
// frame header after an APP0 segment, a BMP info header, each claiming the size given.
constexpr const char* kRawHeaders = R"(
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
def png(w, h):
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(b'\0' * 16)) + chunk(b'IEND', b''))
def jpeg(w, h):
    app0 = b'JFIF\0\1\1\0\0\1\0\1\0\0'
    return (b'\xff\xd8' + b'\xff\xe0' + struct.pack('>H', len(app0) + 2) + app0
            + b'\xff\xc0' + struct.pack('>HBHHB', 11, 8, h, w, 1) + b'\1\x11\0' + b'\xff\xd9')
def tiff(*entries):  # entries: (tag, type, value), held in the entry, one each
    ifd = struct.pack('<H', len(entries)) + b''.join(struct.pack('<HHII', t, k, 1, v) for t, k, v in entries)
    return b'II*\0' + struct.pack('<I', 8) + ifd + b'\0' * 4
def bmp(w, h):
    return b'BM' + struct.pack('<IHHI', 54, 0, 0, 54) + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
for name, data in [('png-100000.png', png(100000, 100000)), ('png-30000.png', png(30000, 30000)),
                   ('png-9000x10.png', png(9000, 10)), ('png-1x1.png', png(1, 1)), ('png-64x1.png', png(64, 1)),
                   ('png-0x5.png', png(0, 5)), ('png-cut.png', png(8, 8)[:20]),
                   ('jpeg-60000.jpg', jpeg(60000, 60000)), ('jpeg-no-frame.jpg', b'\xff\xd8\xff\xd9'),
                   ('bmp-20000.bmp', bmp(20000, -20000)),
                   ('tiff-second-width.tif', tiff((256, 3, 20000), (256, 3, 20), (257, 3, 20))),
                   ('tiff-float-width.tif', tiff((256, 11, 0x41a00000), (257, 3, 20))),
                   ('pnm-comment.ppm', b'P6\n2#6\n9 255\n' + b'\0' * 108),
                   ('bmp-dicom.bmp', (bmp(8, 8) + b'\0' * 200)[:128] + b'DICM' + b'\0' * 64)]:
    open(name, 'wb').write(data)
)";

TEST(PictureFile, PicturesOutsideTheLimitsAreRefusedByTheirHeaderNamingFormatAndSize) {
  testing::TempDir dir;
  testing::WriteFile(dir / "headers.py", kRawHeaders);
  testing::RunTool(dir.path(), "python3 headers.py", dir / "unused");
  testing::WriteFile(dir / "notes.txt", "not a picture at all");
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"png-100000.png", "a PNG of 100000x100000 pixels, above 8192 on a side"},
      {"png-30000.png", "a PNG of 30000x30000 pixels, above 8192 on a side"},
      {"png-9000x10.png", "a PNG of 9000x10 pixels, above 8192 on a side"},
      {"png-1x1.png", "a PNG of 1x1 pixels, below 4 on a side"},
      {"png-64x1.png", "a PNG of 64x1 pixels, below 4 on a side"},
      {"png-0x5.png", "a PNG: its header gives no size"},
      {"png-cut.png", "a PNG: its header is cut short"},
      {"jpeg-60000.jpg", "a JPEG of 60000x60000 pixels, above 8192 on a side"},
      {"jpeg-no-frame.jpg", "a JPEG: it has no frame header before its image data"},
      {"bmp-20000.bmp", "a BMP of 20000x20000 pixels, above 8192 on a side"},
      // A decoder takes a tag's first entry: a second, smaller width must not hide the first.
      {"tiff-second-width.tif", "a TIFF of 20000x20 pixels, above 8192 on a side"},
      {"tiff-float-width.tif", "a TIFF: its size is not one whole number"},
      // As OpenCV reads it: the byte after a number ends it, so the comment's 6 is the height.
      {"pnm-comment.ppm", "a PNM of 2x6 pixels, below 4 on a side"},
      {"bmp-dicom.bmp", "a BMP: it also bears DICOM's mark, and DICOM files are not read"},
      {"notes.txt", "not a picture whose size can be read before decoding (PNG, JPEG"},
      {"missing.png", "unreadable: no such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      ReadPicture(dir / c.file, PictureLimits{4, 8192}, cv::IMREAD_COLOR);
      ADD_FAILURE() << c.file << " was read";
    } catch (const PictureError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.says, 0), 0u) << c.file << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace fc
