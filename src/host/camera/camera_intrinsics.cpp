// Camera intrinsics from a field of view or a calibration file (format in camera_intrinsics.h).
// Limits: files of at most 64 KiB, regular files only (a named pipe is refused, never waited on);
// focal lengths from a hundredth to a hundred times the picture's side (fields of view from
// about 0.6 to 176 degrees), the two within ten times each other. Depends on nlohmann-json.
#include "host/camera/camera_intrinsics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "host/formats/regular_file.h"

namespace fc::host {
namespace {

constexpr std::size_t kLargestFile = 64 * 1024;
// What a camera's lens can be: focal lengths in pixels against the picture's side, and the
// pixels' shape (fx against fy). Beyond these a pose holds infinities or is no camera's.
constexpr double kFocalPerSide = 100, kMostPixelAspect = 10;

double number(const nlohmann::json& doc, const char* key, const std::string& source) {
  if (!doc.contains(key)) throw CalibrationError(source + ": no \"" + key + "\"");
  const auto& value = doc[key];
  if (!value.is_number() || !std::isfinite(value.get<double>()))
    throw CalibrationError(source + ": \"" + key + "\" is not a number");
  return value.get<double>();
}

int pixels(const nlohmann::json& doc, const char* key, const std::string& source) {
  const double value = number(doc, key, source);
  if (value != std::floor(value) || value < 1 || value > 16384)
    throw CalibrationError(source + ": \"" + key + "\" must be a whole number of pixels from 1 to 16384");
  return static_cast<int>(value);
}

void checkLens(const CameraIntrinsics& k, const std::string& source) {
  const auto within = [](double focal, int side) { return focal >= side / kFocalPerSide && focal <= side * kFocalPerSide; };
  if (!within(k.fx, k.width) || !within(k.fy, k.height))
    throw CalibrationError(source +
                           ": the focal lengths fx and fy must be from a hundredth to a hundred times the width and "
                           "the height (fields of view from about 0.6 to 176 degrees)");
  if (k.fx > k.fy * kMostPixelAspect || k.fy > k.fx * kMostPixelAspect)
    throw CalibrationError(source + ": the focal lengths fx and fy must be within ten times each other");
}

}  // namespace

CameraIntrinsics CameraIntrinsics::scaledTo(int pictureWidth, int pictureHeight) const {
  if (pictureWidth == width && pictureHeight == height) return *this;
  CameraIntrinsics out = *this;
  const double sx = static_cast<double>(pictureWidth) / width, sy = static_cast<double>(pictureHeight) / height;
  out.width = pictureWidth;
  out.height = pictureHeight;
  out.fx *= sx;
  out.cx *= sx;
  out.fy *= sy;
  out.cy *= sy;
  return out;
}

CameraIntrinsics ParseCalibration(const std::string& text, const std::string& source) {
  if (text.size() > kLargestFile) throw CalibrationError(source + ": larger than 64 KiB; not a calibration file");
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw CalibrationError(source + ": not valid JSON");
  if (!doc.is_object()) throw CalibrationError(source + ": expected an object with width, height, fx, fy, cx, cy");
  CameraIntrinsics out;
  out.width = pixels(doc, "width", source);
  out.height = pixels(doc, "height", source);
  out.fx = number(doc, "fx", source);
  out.fy = number(doc, "fy", source);
  out.cx = number(doc, "cx", source);
  out.cy = number(doc, "cy", source);
  if (out.fx <= 0 || out.fy <= 0) throw CalibrationError(source + ": the focal lengths fx and fy must be positive");
  if (out.cx < 0 || out.cx > out.width || out.cy < 0 || out.cy > out.height)
    throw CalibrationError(source + ": the principal point (cx, cy) must lie inside the picture");
  if (doc.contains("distortion")) {
    const auto& d = doc["distortion"];
    if (!d.is_array() || d.size() > 5) throw CalibrationError(source + ": \"distortion\" must list at most 5 numbers");
    for (std::size_t i = 0; i < d.size(); ++i) {
      if (!d[i].is_number() || !std::isfinite(d[i].get<double>()) || std::abs(d[i].get<double>()) > 100)
        throw CalibrationError(source + ": \"distortion\" must list numbers between -100 and 100");
      out.distortion[i] = d[i].get<double>();
    }
  }
  checkLens(out, source);
  return out;
}

CameraIntrinsics ReadCalibrationFile(const std::string& path) {
  std::string text, why;
  if (!ReadRegularFile(path, kLargestFile, text, why))
    throw CalibrationError("cannot read the calibration file " + path + ": " + why);
  return ParseCalibration(text, path);
}

CameraIntrinsics IntrinsicsFromFieldOfView(double fovYDegrees, int pictureWidth, int pictureHeight, int screenWidth,
                                           int screenHeight) {
  // The picture is scaled by `fill`; the screen's height then spans screenHeight / fill picture rows.
  const double fill =
      std::max(static_cast<double>(screenWidth) / pictureWidth, static_cast<double>(screenHeight) / pictureHeight);
  const double visibleRows = screenHeight / fill;
  CameraIntrinsics out;
  out.width = pictureWidth;
  out.height = pictureHeight;
  out.fx = out.fy = visibleRows / 2 / std::tan(fovYDegrees * std::numbers::pi / 360);
  out.cx = pictureWidth / 2.0;
  out.cy = pictureHeight / 2.0;
  return out;
}

}  // namespace fc::host
