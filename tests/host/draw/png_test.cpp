// The PNG writer checked by libpng and by zlib directly, and the reader on files made by
// ImageMagick in the formats images come in.
#include "host/draw/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fc::host::RgbImage;
using Bytes = std::vector<std::uint8_t>;

// Builds a test picture whose three channels each vary differently: red rises from 0 to 255
// across, green does so downwards, and blue is x + y kept to its low eight bits. The divisors are
// held to at least 1, so a picture one pixel wide or high gets 0 in that channel instead of a
// division by zero.
RgbImage Gradient(int w, int h) {
  RgbImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.at(x, y);
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1));
      p[2] = static_cast<std::uint8_t>((x + y) & 0xff);
    }
  return image;
}

// A camera-like picture: smooth light with noise on it, and a flat bar across the top.
RgbImage Photo(int w, int h, unsigned seed) {
  // The flat bar takes the first h / 10 rows, 193 of them at a height of 1931. The clamp matters
  // in large pictures: at 1083x1931 the last channel can reach 60 + 80 + 135 + 120 + 3 = 398,
  // which the cast alone would wrap round.
  RgbImage image(w, h);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-3, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        image.at(x, y)[c] =
            static_cast<std::uint8_t>(y < h / 10 ? 40 : std::clamp(60 + c * 40 + x / 8 + y / 16 + noise(rng), 0, 255));
  return image;
}

// Takes the low eight bits of each random number, which deflate can hardly shrink, so the writer
// is also tried on data that does not compress. The fixed seed gives the same bytes on each run.
RgbImage Noise(int w, int h) {
  RgbImage image(w, h);
  std::mt19937 rng(3);
  for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(rng());
  return image;
}

// Reads four bytes, highest first, as PNG stores its lengths and CRCs. The caller must make sure
// that four bytes are there. The leading bytes are widened before the shift, so one of 0x80 or
// more does not land in the sign bit of an int.
std::uint32_t BigEndian(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Walks the chunks checking each CRC with zlib; returns the IDAT data joined.
Bytes CheckedImageData(const Bytes& png) {
  const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  Bytes data;
  std::string last;
  // A chunk is 12 bytes plus its data: length, type and CRC take four each. An IHDR with its 13
  // data bytes therefore moves the position from 8 to 33.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = BigEndian(png, at);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    // A chunk's CRC covers its type and data but not its length field, hence the start at +4 and
    // the count of length + 4.
    EXPECT_EQ(BigEndian(png, at + 8 + length), crc32(0, png.data() + at + 4, length + 4)) << type;
    if (type == "IDAT") data.insert(data.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
    last = type;
  }
  EXPECT_EQ(last, "IEND");
  return data;
}

// Each case makes its image when it runs: gtest builds the cases in every process that starts
// the test program, and the photo alone is six million noisy samples.
class PngRoundTrip : public testing::TestWithParam<std::pair<std::string, RgbImage (*)()>> {};

TEST_P(PngRoundTrip, DecodesToTheWrittenPixels) {
  const RgbImage image = GetParam().second();
  const Bytes png = fc::host::encodePng(image);
  EXPECT_EQ(fc::host::decodePng(png), image);
  EXPECT_EQ(fc::host::encodePng(image, 1), png) << "the strips, not the threads, decide the bytes";

  // zlib on its own: the stream inflates (its Adler-32 checked) to one filter byte per row
  // followed by the row, and nothing more.
  const Bytes data = CheckedImageData(png);
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3 + 1;
  Bytes raw(rowBytes * image.height + 1);
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, data.data(), data.size()), Z_OK);
  EXPECT_EQ(rawSize, rowBytes * image.height);
  for (int y = 0; y < image.height; ++y) EXPECT_LE(raw[y * rowBytes], 4) << "row " << y;
}

PngRoundTrip::ParamType Case(const char* name, RgbImage (*make)()) { return {name, make}; }

INSTANTIATE_TEST_SUITE_P(Images, PngRoundTrip,
                         testing::Values(Case("one_pixel", [] { return Gradient(1, 1); }),
                                         Case("odd_7x5", [] { return Gradient(7, 5); }),
                                         Case("one_row", [] { return Gradient(301, 1); }),
                                         Case("one_column", [] { return Gradient(1, 97); }),
                                         Case("gradient", [] { return Gradient(257, 129); }),
                                         Case("noise", [] { return Noise(64, 61); }),
                                         // several strips compressed apart, rows not a multiple of anything
                                         Case("photo_strips", [] { return Photo(1083, 1931, 5); }),
                                         Case("flat_strips", [] { return RgbImage(2001, 1003); })),
                         [](const auto& info) { return info.param.first; });

TEST(PngWriter, CompressesPhotosAndFlatAreas) {
  const RgbImage photo = Photo(640, 480, 9);
  // The photo has 640 * 480 * 3 = 921600 bytes, so it must come out below 460800, and the flat
  // picture below 9216.
  EXPECT_LT(fc::host::encodePng(photo).size(), photo.pixels.size() / 2);
  const RgbImage flat(640, 480);
  EXPECT_LT(fc::host::encodePng(flat).size(), flat.pixels.size() / 100);
}

TEST(PngWriter, RefusesImagesItCannotWrite) {
  // A 4x4 picture needs 48 bytes and this one is left with 47, so its size no longer agrees with
  // its width and height.
  RgbImage mismatched(4, 4);
  mismatched.pixels.pop_back();
  RgbImage negative;
  negative.width = -2, negative.height = 3;
  for (const RgbImage& bad : {RgbImage(), RgbImage(0, 5), negative, mismatched})
    EXPECT_THROW(fc::host::encodePng(bad), std::invalid_argument) << bad.width << "x" << bad.height;
}

TEST(PngReader, NamesWhatIsWrongWithBadInput) {
  Bytes png = fc::host::encodePng(Gradient(20, 10));
  // The first half keeps the signature but loses the closing chunk, so the reader gets past the
  // first check before it runs out of data.
  Bytes truncated(png.begin(), png.begin() + png.size() / 2);
  Bytes corrupted = png;
  corrupted[png.size() / 2] ^= 0x40;  // inside the image data: its CRC no longer holds
  for (const Bytes& bad : {Bytes{}, Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'}, truncated, corrupted})
    EXPECT_THROW(fc::host::decodePng(bad), std::runtime_error);
  // Caught by hand, not with EXPECT_THROW, because the message must name the file. Without the
  // ADD_FAILURE a call that returned normally would pass unnoticed.
  try {
    fc::host::readPngFile("/nonexistent/picture.png");
    ADD_FAILURE() << "a missing file was read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/picture.png"), std::string::npos) << e.what();
  }
}

class PngReaderFormats : public testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes running side by side out of each other's folders.
    dir_ = fs::temp_directory_path() / ("png_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Converts `image` (through a PPM) with ImageMagick to `format`, then reads it back.
  RgbImage ThroughImageMagick(const RgbImage& image, const std::string& format, const std::string& options = "") {
    {
      // The inner block closes the stream, so the whole PPM is on disk before the converter
      // starts.
      std::ofstream ppm(dir_ / "in.ppm", std::ios::binary);
      ppm << "P6\n" << image.width << ' ' << image.height << "\n255\n";
      ppm.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    }
    const fs::path out = dir_ / "out.png";
    // The prefix before the output path, such as PNG48:, picks the kind of PNG. The options go in
    // unquoted so that the shell splits them into separate arguments.
    const std::string command =
        "convert '" + (dir_ / "in.ppm").string() + "' " + options + " " + format + ":'" + out.string() + "'";
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed conversion is
    // recorded and the read is still tried.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return fc::host::readPngFile(out);
  }

  fs::path dir_;
};

TEST_F(PngReaderFormats, ReadsEveryKindAsRgb) {
  // Each of the 15 pixels gets its own value in one channel: pixel 4 has 50 + 40 = 90 in channel
  // 1. That makes 15 colours, well within a palette's 256.
  RgbImage few(5, 3);  // few colours, so the palette form holds them exactly
  for (int i = 0; i < 15; ++i) few.pixels[i * 3 + (i % 3)] = static_cast<std::uint8_t>(50 + 10 * i);
  RgbImage grey = Gradient(9, 4);
  for (int i = 0; i < 36; ++i) grey.pixels[i * 3 + 1] = grey.pixels[i * 3 + 2] = grey.pixels[i * 3];
  const RgbImage colour = Gradient(9, 4);
  EXPECT_EQ(ThroughImageMagick(colour, "PNG24"), colour);
  // Sixteen-bit samples repeat the eight-bit value in both bytes, 200 becoming 0xC8C8, so bringing
  // them back to eight bits loses nothing.
  EXPECT_EQ(ThroughImageMagick(colour, "PNG48"), colour);
  EXPECT_EQ(ThroughImageMagick(colour, "PNG32", "-alpha opaque"), colour);
  EXPECT_EQ(ThroughImageMagick(few, "PNG8"), few);
  EXPECT_EQ(ThroughImageMagick(grey, "PNG", "-colorspace Gray -define png:color-type=0"), grey);
}

TEST_F(PngReaderFormats, PutsTransparentPartsOnBlack) {
  RgbImage image(2, 1);
  // The fx expression i is the column number, so alpha is 0 in column 0 and full in column 1.
  // Blending over black then takes 200, 100, 50 to zeros and leaves 10, 220, 30 alone.
  image.pixels = {200, 100, 50, 10, 220, 30};
  // the left pixel fully transparent, the right one opaque
  const RgbImage read = ThroughImageMagick(image, "PNG32", "-alpha set -channel A -fx 'i' +channel");
  EXPECT_EQ(read.pixels, (std::vector<std::uint8_t>{0, 0, 0, 10, 220, 30}));
}

}  // namespace
