// Capture of a phone-sized frame and its PNG encoding: our writer beside libpng at its default
// settings, libpng tuned for speed, and ImageMagick's convert writing the same pixels, in one run.
// The frame looks like a camera picture with UI over it: a room with soft light, a wood-grain
// table and sensor noise, lit shapes through a perspective camera, then buttons and a bar.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "bench_table.h"
#include "host/draw/png.h"
#include "host/draw/raster.h"

namespace {

using fc::host::RgbImage;
using Bytes = std::vector<std::uint8_t>;
// An odd kRuns gives the median a true middle: of 7 sorted times, index 7 / 2 = 3 has three on
// either side.
constexpr int kWidth = 1080, kHeight = 1920, kRuns = 7;

// Rounds first, then clamps, so light or noise that pushes a channel past 255 or below 0 saturates
// instead of wrapping round.
std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Wall above, table below, a window's light falling off, grain and noise like a phone camera's.
RgbImage cameraPicture(int width, int height) {
  RgbImage picture(width, height);
  // The fixed seed repeats the same noise on each run with the same standard library. The
  // generator's state runs on from pixel to pixel, so changing the loop order or the number of
  // draws changes the picture, and with it the compressed sizes.
  std::mt19937 noise(7);
  std::normal_distribution<double> sensor(0, 1.6);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      // Brightest at (0.2, 0.25), where the factor is 1.15; at the far corner (1, 1) the distance
      // is about 1.10 and the factor falls to about 0.55.
      const double light = 1.15 - 0.55 * std::hypot(u - 0.2, v - 0.25);
      double r, g, b;
      // The wall's edge is a shallow curve: v runs between 0.45 and 0.48 across the width, about
      // rows 864 to 922 of 1920.
      if (v < 0.45 + 0.03 * std::sin(u * 3)) {
        r = 196 - 40 * v, g = 190 - 30 * v, b = 178 - 10 * v;
      } else {
        // The inner sine bends the stripes as v changes, and the last step maps the wave from
        // -1..1 to 0..1, so red on the table runs from 150 to 188 before the light.
        const double grain = std::sin((u * 9 + std::sin(v * 23 + u * 4) * 0.35) * 20) * 0.5 + 0.5;
        r = 150 + 38 * grain, g = 102 + 26 * grain, b = 60 + 14 * grain;
      }
      std::uint8_t* p = picture.at(x, y);
      // Noise is added after the light, so it is as strong in dark corners as in bright ones, and
      // each channel draws its own value.
      p[0] = toByte(r * light + sensor(noise));
      p[1] = toByte(g * light + sensor(noise));
      p[2] = toByte(b * light + sensor(noise));
    }
  }
  return picture;
}

RgbImage buttonIcon(int size, fc::host::Rgb colour) {
  RgbImage icon(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance from the centre in half-widths: 0 in the middle, 1 at the middle of a side, about
      // 1.41 in a corner.
      const double d = std::hypot(x - size / 2.0, y - size / 2.0) / (size / 2.0);
      // The disc darkens from 1.0 to 0.76 at d = 0.8, then drops at once to 0.35, which gives the
      // icon a hard edge.
      const double shade = d < 0.8 ? 1.0 - 0.3 * d : 0.35;
      std::uint8_t* p = icon.at(x, y);
      p[0] = toByte(colour.r * shade), p[1] = toByte(colour.g * shade), p[2] = toByte(colour.b * shade);
    }
  return icon;
}

// Built once before any timing, so the cost of making the pictures and meshes stays out of the
// draw and capture figures.
struct Scene {
  RgbImage camera = cameraPicture(kWidth, kHeight);
  RgbImage icon = buttonIcon(96, {70, 160, 230});
  fc::host::Mesh box = fc::host::boxMesh(), sphere = fc::host::sphereMesh(), quad = fc::host::quadMesh();
};

// The order is the layering: the camera picture replaces the last frame, the meshes go over it,
// and the bar and icons come last, on top.
void drawFrame(fc::host::Raster& raster, const Scene& scene) {
  using namespace fc::host;
  const glm::mat4 view = glm::lookAtLH(glm::vec3(0, 1.2f, -3.0f), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
  const glm::mat4 viewProjection =
      glm::perspectiveLH_NO(glm::radians(60.0f), float(kWidth) / kHeight, 0.1f, 100.0f) * view;
  raster.clear(scene.camera);
  // The scale acts first, on the quad's own x and y; the quarter turn about x then carries its y
  // axis onto z.
  const glm::mat4 card =
      glm::scale(glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(1, 0, 0)), glm::vec3(1.4f, 2, 1));
  raster.drawMesh(scene.quad, card, viewProjection, {236, 236, 228}, Shading::Lit);
  // Holds only place and turn. The 0.7 scale is multiplied in on the right below, so it shrinks
  // the box without moving it.
  const glm::mat4 prop =
      glm::rotate(glm::translate(glm::mat4(1), glm::vec3(-0.2f, 0.35f, 0.1f)), 0.6f, glm::vec3(0, 1, 0));
  raster.drawMesh(scene.box, glm::scale(prop, glm::vec3(0.7f)), viewProjection, {210, 60, 50}, Shading::Lit);
  raster.drawMesh(
      scene.sphere,
      glm::translate(glm::mat4(1), glm::vec3(0.45f, 0.3f, -0.3f)) * glm::scale(glm::mat4(1), glm::vec3(0.6f)),
      viewProjection, {60, 170, 80}, Shading::Lit);
  raster.fillRect({0, kHeight - 140.0f, float(kWidth), 140}, {30, 30, 36});
  raster.fillRect({40, kHeight - 100.0f, 420, 60}, {240, 240, 240});
  // Left edges fall at 60, 310, 560 and 810, so the last icon ends at 990, inside the 1080 width.
  for (int i = 0; i < 4; ++i) raster.drawImage({60.0f + i * 250, 80, 180, 180}, scene.icon);
}

// Elapsed time, not CPU time, so an encoder's threads count by how long they take together, and
// convert's child process is counted too.
double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median over a few runs of `run`, which leaves its output in `out`.
double medianMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(msSince(start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// libpng left at its defaults unless `fast`: then level 1, the SUB filter and run-length matches.
Bytes libpngEncode(const RgbImage& image, bool fast) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler of our own, libpng reports an error by jumping back here with a non-zero
  // value. This has to come before the calls below that can fail; the exit keeps a broken encoding
  // out of the table.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fprintf(stderr, "libpng failed\n");
    std::exit(1);
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // These have to be set before the first row is written, as libpng compresses from then on with
  // what it has.
  if (fast) {
    png_set_compression_level(png, 1);
    // One fixed filter spares libpng from trying several on each row and choosing between them.
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_compression_strategy(png, 3 /* Z_RLE */);
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, image.at(0, y));
  // Flushes the remaining compressed data and writes the closing chunk; `out` is not a whole PNG
  // before this.
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Row {
  std::string name;
  double ms;
  std::size_t bytes;
};

Row convertRow(const RgbImage& image) {
  namespace fs = std::filesystem;
  // The process id keeps two benches running at once out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("png_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The inner block closes the stream, so the whole picture is on disk before convert opens it.
    std::ofstream ppm(dir / "frame.ppm", std::ios::binary);
    ppm << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    ppm.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  }
  const std::string command = "convert '" + (dir / "frame.ppm").string() + "' '" + (dir / "frame.png").string() + "'";
  bool ok = true;
  // A failure sticks: after it the && skips the command, the remaining runs time nothing, and the
  // row is labelled FAILED. A good time includes starting the shell and convert, and the file
  // reading and writing.
  double ms = medianMs([&] { ok = ok && std::system(command.c_str()) == 0; });
  std::size_t bytes = ok && fs::exists(dir / "frame.png") ? fs::file_size(dir / "frame.png") : 0;
  if (ok && fc::host::readPngFile(dir / "frame.png") != image)
    std::fprintf(stderr, "convert's file holds other pixels\n");
  fs::remove_all(dir);
  return {ok ? "convert (process, reads PPM)" : "convert (FAILED)", ms, bytes};
}

}  // namespace

int main() {
  fc::bench::Table table;
  Scene scene;
  fc::host::Raster raster(kWidth, kHeight);
  double drawMs = medianMs([&] { drawFrame(raster, scene); });
  // The encoders below all get this one copy, so their times and sizes compare on the same pixels.
  const RgbImage frame = raster.image();
  Bytes ours, oursOneThread, libpngDefault, libpngFast;
  double captureMs = medianMs([&] {
    drawFrame(raster, scene);
    RgbImage read = raster.image();
    ours = fc::host::encodePng(read);
  });
  // Braced initialisers are evaluated left to right, so each medianMs has filled its buffer before
  // size() reads it. Rows 0 and 2 are picked out by index below, so new rows belong at the end.
  std::vector<Row> rows{
      {"ours (zlib runs, UP, 8 threads)", medianMs([&] { ours = fc::host::encodePng(frame); }), ours.size()},
      {"ours on one thread", medianMs([&] { oursOneThread = fc::host::encodePng(frame, 1); }), oursOneThread.size()},
      {"libpng default", medianMs([&] { libpngDefault = libpngEncode(frame, false); }), libpngDefault.size()},
      {"libpng level 1, SUB, RLE", medianMs([&] { libpngFast = libpngEncode(frame, true); }), libpngFast.size()},
  };
  rows.push_back(convertRow(frame));
  // Checks the bytes left by the last default-thread run; a mismatch is only printed and does not
  // change the exit code.
  if (fc::host::decodePng(ours) != frame) std::fprintf(stderr, "our PNG does not decode to the frame\n");

  const double raw = static_cast<double>(frame.pixels.size());
  // Taken after the push_back above, which may move the rows and would leave an earlier reference
  // dangling.
  const Row& base = rows[2];
  std::printf("PNG encoding of a %dx%d capture (%.0f bytes raw), median of %d runs\n\n", kWidth, kHeight, raw, kRuns);
  std::printf("%-36s %10s %12s %8s %12s %12s\n", "encoder", "ms", "bytes", "% raw", "x lib time", "x lib size");
  for (const Row& row : rows)
    std::printf("%-36s %10.1f %12zu %7.1f%% %12.3f %12.3f\n", row.name.c_str(), row.ms, row.bytes,
                100 * row.bytes / raw, row.ms / base.ms, double(row.bytes) / double(base.bytes));
  const double timeRatio = rows[0].ms / base.ms, sizeRatio = double(rows[0].bytes) / double(base.bytes);
  std::printf("\ndrawing the frame: %.1f ms; whole capture (draw, read, encode): %.1f ms\n", drawMs, captureMs);
  // The verdict uses the unrounded ratio, so 0.1004 prints as 0.100x and is still NOT MET.
  std::printf("goal: ours <= 0.1x libpng default's time: %.3fx %s\n", timeRatio, timeRatio <= 0.1 ? "met" : "NOT MET");
  std::printf("goal: ours <= 1.15x libpng default's size: %.3fx %s\n", sizeRatio,
              sizeRatio <= 1.15 ? "met" : "NOT MET");
  std::printf("goal: whole capture <= 33 ms: %.1f ms %s\n", captureMs, captureMs <= 33 ? "met" : "NOT MET");
  using fc::bench::Figure;
  table.row("PNG encoding of a 1080x1920 capture", Figure("%.1f ms", rows[0].ms),
            Figure("%.1f ms (libpng default)", base.ms), "<= 0.1x the peer's time", timeRatio <= 0.1);
  table.row("PNG size of that capture", Figure("%zu bytes", rows[0].bytes),
            Figure("%zu bytes (libpng default)", base.bytes), "<= 1.15x the peer's size", sizeRatio <= 1.15);
  table.row("whole capture: draw, read, encode", Figure("%.1f ms", captureMs), "-", "<= 33 ms", captureMs <= 33);
  return 0;
}
