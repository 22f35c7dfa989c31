#pragma once
// The camera model the recogniser turns a card's corners into a pose with: focal lengths and
// principal point in pixels of the camera picture, and lens distortion. Made from the AR
// camera's field of view, or read from a calibration file:
//
//   {"width": 640, "height": 480, "fx": 554.3, "fy": 554.3, "cx": 320, "cy": 240,
//    "distortion": [k1, k2, p1, p2, k3]}        (distortion optional; zeros when left out)
//
// A calibration made at one picture size is scaled to the size of the pictures it is used on.
#include <array>
#include <stdexcept>
#include <string>

namespace fc::host {

class CalibrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CameraIntrinsics {
  int width = 0, height = 0;  // the picture size these hold for
  double fx = 0, fy = 0, cx = 0, cy = 0;
  std::array<double, 5> distortion{};

  CameraIntrinsics scaledTo(int pictureWidth, int pictureHeight) const;
};

// Throws CalibrationError naming `source` and what is wrong.
CameraIntrinsics ParseCalibration(const std::string& text, const std::string& source);
CameraIntrinsics ReadCalibrationFile(const std::string& path);

// The intrinsics under which a picture of pictureWidth x pictureHeight, scaled to fill a screen of
// screenWidth x screenHeight and centred (as the camera background is drawn), lines up with a
// perspective camera of vertical field of view `fovYDegrees` drawing that screen.
CameraIntrinsics IntrinsicsFromFieldOfView(double fovYDegrees, int pictureWidth, int pictureHeight, int screenWidth,
                                           int screenHeight);

}  // namespace fc::host
