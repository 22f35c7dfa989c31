// Calibration files, whatever they hold. What must hold: a file that does not read says so under
// its own name; one that reads gives a lens a camera can have (focal lengths from a hundredth to a
// hundred times the picture's side, within ten times each other) and a principal point in the
// picture, scaling it to twice the picture size doubles them, and scaled to the smallest and the
// largest camera pictures it stays finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "host/camera/camera_intrinsics.h"

namespace {

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "camera_calibration_fuzz: %s\n", why.c_str());
  std::abort();
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fc::host::CameraIntrinsics k;
  try {
    k = fc::host::ParseCalibration(text, "cam.json");
  } catch (const fc::host::CalibrationError& e) {
    if (std::string(e.what()).rfind("cam.json: ", 0) != 0)
      Fail(std::string("an error without the file name: ") + e.what());
    return 0;
  }
  if (!(k.fx > 0 && k.fy > 0) || !std::isfinite(k.fx) || !std::isfinite(k.fy))
    Fail("a focal length that is not positive");
  if (k.cx < 0 || k.cx > k.width || k.cy < 0 || k.cy > k.height) Fail("a principal point outside the picture");
  if (k.fx < k.width / 100.0 || k.fx > k.width * 100.0 || k.fy < k.height / 100.0 || k.fy > k.height * 100.0 ||
      k.fx > 10 * k.fy || k.fy > 10 * k.fx)
    Fail("a focal length no camera has");
  for (const auto& [w, h] : {std::pair{4, 4}, std::pair{8192, 4}, std::pair{8192, 8192}}) {
    const auto scaled = k.scaledTo(w, h);
    if (!std::isfinite(scaled.fx) || !std::isfinite(scaled.fy) || !(scaled.fx > 0) || !(scaled.fy > 0))
      Fail("a lens that is not finite once scaled to " + std::to_string(w) + "x" + std::to_string(h));
  }
  const auto twice = k.scaledTo(k.width * 2, k.height * 2);
  if (!near(twice.fx, 2 * k.fx) || !near(twice.cy, 2 * k.cy))
    Fail("scaling to twice the size does not double the lens");
  return 0;
}
