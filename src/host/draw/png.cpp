// PNG writer over zlib and reader over libpng (see png.h).
#include "host/draw/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>

#include "host/loop/worker_pool.h"

namespace fc::host {

namespace {

constexpr std::size_t kMaxPixelBytes = std::size_t{1} << 30;
constexpr std::size_t kStripBytes = 512 * 1024;  // pixels per strip compressed on its own thread
constexpr int kMaxStrips = 8;

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void patchBigEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::size_t openChunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
  std::size_t start = out.size();
  putBigEndian(out, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

// Fills in the length of the chunk opened at `start` and appends the CRC of its type and data.
void closeChunk(std::vector<std::uint8_t>& out, std::size_t start) {
  std::size_t dataSize = out.size() - start - 8;
  patchBigEndian(out, start, static_cast<std::uint32_t>(dataSize));
  putBigEndian(out, static_cast<std::uint32_t>(crc32(0, out.data() + start + 4, static_cast<uInt>(dataSize + 4))));
}

// The Adler-32 of two pieces joined, from the sums of each and the second one's length.
std::uint32_t adler32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength) {
  constexpr std::uint64_t kBase = 65521;
  const std::uint64_t rem = secondLength % kBase;
  const std::uint64_t a1 = first & 0xffff, b1 = first >> 16, a2 = second & 0xffff, b2 = second >> 16;
  const std::uint64_t a = (a1 + a2 + kBase - 1) % kBase;
  const std::uint64_t b = (b1 + b2 + rem * a1 + kBase - rem) % kBase;
  return static_cast<std::uint32_t>(b << 16 | a);
}

// A run of rows deflated on its own, ending on a byte boundary unless it is the last, so the
// pieces joined make one deflate stream.
struct Strip {
  int firstRow = 0, rows = 0;
  bool last = false;
  std::vector<std::uint8_t> deflated;
  std::uint32_t adler = 1;
};

// A whole filtered strip deflated by zlib looking only for runs (matches one byte back). A strip
// that is not the last ends on a byte boundary (a sync flush) so the pieces join into one stream.
std::vector<std::uint8_t> deflateStrip(std::span<std::uint8_t> filtered, bool last) {
  z_stream stream{};
  if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
    throw std::runtime_error("PNG: deflate failed to start");
  std::vector<std::uint8_t> out(deflateBound(&stream, filtered.size()) + 16);
  stream.next_in = filtered.data();
  stream.avail_in = static_cast<uInt>(filtered.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (rc != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0)
    throw std::runtime_error("PNG: deflate failed (" + std::to_string(rc) + ")");
  return out;
}

// Filter type byte, then each byte minus the byte above it (zero above the first row).
void upFilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t rowBytes, std::uint8_t* out) {
  out[0] = 2;
  if (!above) return void(std::copy_n(row, rowBytes, out + 1));
  for (std::size_t i = 0; i < rowBytes; ++i) out[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

void compressStrip(const RgbImage& image, Strip& strip) {
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
  std::vector<std::uint8_t> filtered((rowBytes + 1) * strip.rows);
  for (int i = 0; i < strip.rows; ++i) {
    const int y = strip.firstRow + i;
    upFilterRow(image.at(0, y), y > 0 ? image.at(0, y - 1) : nullptr, rowBytes, filtered.data() + i * (rowBytes + 1));
  }
  strip.adler = static_cast<std::uint32_t>(adler32(1, filtered.data(), static_cast<uInt>(filtered.size())));
  strip.deflated = deflateStrip(filtered, strip.last);
}

std::vector<Strip> splitIntoStrips(const RgbImage& image) {
  const std::size_t bytes = image.pixels.size();
  const std::size_t most = std::min(kMaxStrips, image.height);
  const int count = static_cast<int>(std::clamp<std::size_t>(bytes / kStripBytes, 1, most));
  std::vector<Strip> strips(count);
  for (int i = 0; i < count; ++i) {
    strips[i].firstRow = image.height * i / count;
    strips[i].rows = image.height * (i + 1) / count - strips[i].firstRow;
  }
  strips.back().last = true;
  return strips;
}

// The zlib stream of the filtered rows: header, the strips' deflate pieces, Adler-32.
void appendImageData(const RgbImage& image, int maxThreads, std::vector<std::uint8_t>& out) {
  std::vector<Strip> strips = splitIntoStrips(image);
  std::atomic<std::size_t> next{0};
  std::mutex faultMutex;
  std::exception_ptr fault;  // the first strip that failed, thrown on the caller's thread
  auto work = [&] {
    try {
      for (std::size_t i; (i = next++) < strips.size();) compressStrip(image, strips[i]);
    } catch (...) {
      const std::lock_guard lock(faultMutex);
      if (!fault) fault = std::current_exception();
      next = strips.size();
    }
  };
  // Helpers come from the shared pool, not threads of their own (a platform with a fixed set of
  // threads may have none to start). The caller works too, so a helper the busy pool has not
  // started by the time the strips are done is withdrawn rather than waited for.
  std::vector<std::shared_ptr<PoolWork>> helpers;
  for (int i = 1; i < std::min<int>(maxThreads, static_cast<int>(strips.size())); ++i)
    helpers.push_back(WorkerPool::shared().run(work));
  work();
  for (auto& helper : helpers) helper->settle();
  if (fault) std::rethrow_exception(fault);

  out.insert(out.end(), {0x78, 0x01});  // deflate, 32 KiB window at most, no dictionary
  std::uint32_t adler = 1;
  const std::size_t filteredRow = static_cast<std::size_t>(image.width) * 3 + 1;
  for (const Strip& strip : strips) {
    out.insert(out.end(), strip.deflated.begin(), strip.deflated.end());
    adler = adler32Combine(adler, strip.adler, filteredRow * strip.rows);
  }
  putBigEndian(out, adler);
}

void checkEncodable(const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("PNG: the image is empty");
  std::size_t bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
  if (bytes > kMaxPixelBytes) throw std::invalid_argument("PNG: the image is too large to encode");
  if (image.pixels.size() != bytes) throw std::invalid_argument("PNG: the pixel buffer does not match the image size");
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbImage& image, int maxThreads) {
  checkEncodable(image);
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::size_t ihdr = openChunk(out, "IHDR");
  putBigEndian(out, static_cast<std::uint32_t>(image.width));
  putBigEndian(out, static_cast<std::uint32_t>(image.height));
  out.insert(out.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filtering, no interlace
  closeChunk(out, ihdr);
  std::size_t idat = openChunk(out, "IDAT");
  appendImageData(image, maxThreads, out);
  closeChunk(out, idat);
  closeChunk(out, openChunk(out, "IEND"));
  return out;
}

RgbImage decodePng(std::span<const std::uint8_t> bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    throw std::runtime_error(std::string("PNG: ") + png.message);
  png.format = PNG_FORMAT_RGB;
  png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  if (static_cast<std::size_t>(png.width) * png.height * 3 > kMaxPixelBytes) {
    png_image_free(&png);
    throw std::runtime_error("PNG: the image is too large to read");
  }
  RgbImage image(static_cast<int>(png.width), static_cast<int>(png.height));
  const png_color black{0, 0, 0};
  if (!png_image_finish_read(&png, &black, image.pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("PNG: ") + png.message);
  return image;
}

RgbImage readPngFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("PNG: cannot open " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  try {
    return decodePng(bytes);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string(e.what()) + " (" + path.string() + ")");
  }
}

}  // namespace fc::host
