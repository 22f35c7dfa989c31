// The whole photo capture as the app makes it, on the photo demo scene at 1080 x 1920: the frame
// in which the photo button's task draws the scene without the controls, reads the frame, encodes
// the PNG, shows the preview and writes the file into the gallery. Beside it, in the same run,
// libpng at its default settings encoding the same pixels (encoding alone).
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_table.h"
#include "host/draw/drawing.h"
#include "host/draw/png.h"
#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "host/world/world.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "screens/take_photo.h"
#include "system/components.h"

namespace {

// Times a photo's frame against a plain frame, a bare draw and libpng, each as the median of
// several runs. The order matters: the captures leave the file that is then read back, and its
// decoded pixels are what libpng is given. The report goes to standard output and the one goal
// also to the benchmark table. A missed goal does not change the exit code; only a missing photo
// does.
constexpr int kRuns = 7;

// Calls `run` seven times, so its side effects happen seven times too: the capture closure clicks
// the button once per run.
double medianMs(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // Index 3 of the seven sorted times, with three on either side, so a single slow run cannot move
  // the result far.
  return times[times.size() / 2];
}

std::size_t libpngDefault(const fc::host::RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) return 0;
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr)) return 0;
  return size;
}

}  // namespace

int main() {
  fc::bench::Table table;
  fc::host::HostConfig config;
  config.assetsDir = FLASHCARDS_ASSETS_DIR;
  config.logToStderr = false;
  fc::RegisterSystemComponents();
  fc::host::Host host(config);
  host.scenes().loadNow("Photo");
  // These frames run before any timing, so work the scene does only at its start stays out of the
  // medians.
  host.run(2);
  auto& drawing = host.service<fc::host::Drawing>();
  const double drawMs = medianMs([&] { drawing.draw(); });

  // The capture closure keeps this bare pointer for all its runs, so the scene has to stay loaded
  // until they are done.
  fc::Button* button = fc::FindObject("PhotoButton").getComponent<fc::Button>();
  const double captureMs = medianMs([&] {
    // Queued rather than clicked here, so the click is handled within the step being timed.
    host.queueAction([button] { button->Click(); });
    host.step();
  });
  // The same step without a click; the gap between this and captureMs is what the photo adds to a
  // frame.
  const double frameMs = medianMs([&] { host.step(); });

  fc::Bytes saved;
  // Leaving here writes no row, though the table's file, if one is named, has already been opened
  // and emptied.
  if (!fc::ReadFile(fc::TakePhoto::Path_save, saved)) {
    std::fprintf(stderr, "no photo was saved\n");
    return 1;
  }
  const fc::host::RgbImage photo = fc::host::decodePng(saved);
  std::size_t libpngBytes = 0;
  const double libpngMs = medianMs([&] { libpngBytes = libpngDefault(photo); });

  std::printf("photo capture of the Photo scene at %dx%d, median of %d runs\n\n", photo.width, photo.height, kRuns);
  std::printf("%-58s %8.1f ms\n", "drawing the frame alone", drawMs);
  std::printf("%-58s %8.1f ms\n", "a frame without a photo", frameMs);
  std::printf("%-58s %8.1f ms  %9zu bytes\n", "the frame of a photo (draw, read, encode, preview, write)", captureMs,
              saved.size());
  std::printf("%-58s %8.1f ms  %9zu bytes\n", "libpng default, encoding the same pixels alone", libpngMs, libpngBytes);
  // The goal is tested on the unrounded time: 33.04 ms prints as 33.0 ms and still counts as NOT
  // MET.
  std::printf("\ngoal: the photo's frame <= 33 ms (one frame at 30 fps): %.1f ms %s\n", captureMs,
              captureMs <= 33 ? "met" : "NOT MET");
  std::printf("the photo's whole frame against libpng's encoding alone: %.3fx the time, %.3fx the size\n",
              captureMs / libpngMs, double(saved.size()) / double(libpngBytes));
  table.row("the frame of a photo (draw, read, encode, write)", fc::bench::Figure("%.1f ms", captureMs),
            fc::bench::Figure("%.1f ms (libpng default, encoding alone)", libpngMs), "<= 33 ms", captureMs <= 33);
  return 0;
}
