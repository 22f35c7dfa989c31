// The canvas sink: stands in for the phone's screen in a browser. Each drawn frame is put into
// the canvas's 2D context at the screen's own size (1080x1920), and the page's CSS scales the
// canvas to fit the window, its aspect kept. The browser cannot take pixels straight out of the
// shared memory of a threaded build, so they are copied once into the canvas's own image.
// Limits: one canvas; its size follows the frame's. Depends on emscripten.
#include "host/web/canvas_sink.h"

#include <emscripten.h>

namespace fc::host {
namespace {

// False when there is no such canvas or it has no 2D context.
EM_JS(int, put_frame, (const char* selector, const std::uint8_t* rgba, int width, int height), {
  const canvas = document.querySelector(UTF8ToString(selector));
  if (!canvas) return 0;
  if (canvas.width != width || canvas.height != height) {
    canvas.width = width;
    canvas.height = height;
    canvas.frameImage = null;
  }
  const context = canvas.getContext('2d', {alpha : false});
  if (!context) return 0;
  if (!canvas.frameImage) canvas.frameImage = context.createImageData(width, height);
  canvas.frameImage.data.set(new Uint8Array(wasmMemory.buffer, rgba, width * height * 4));
  context.putImageData(canvas.frameImage, 0, 0);
  return 1;
});

}  // namespace

bool CanvasSink::write(const RgbImage& picture, std::uint64_t, std::string& error) {
  const std::size_t pixels = std::size_t(picture.width) * std::size_t(picture.height);
  rgba_.resize(pixels * 4);
  const std::uint8_t* in = picture.pixels.data();
  std::uint8_t* out = rgba_.data();
  for (std::size_t i = 0; i < pixels; ++i, in += 3, out += 4) {
    out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
  }
  if (put_frame(canvas_.c_str(), rgba_.data(), picture.width, picture.height)) return true;
  error = "the page has no canvas " + canvas_ + " to show the frame on";
  return false;
}

}  // namespace fc::host
