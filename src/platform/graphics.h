#pragma once
// Drawing and screen capture as the system sees them.
//
//   Shape             a box, sphere or quad in one colour on its object, seen through the main camera
//   CameraBackground  what stands behind everything: the camera picture (an image) or a colour
//   Texture2D         an 8-bit RGB picture: the drawn frame read into it, PNG bytes made from it
//   Material          a shared material named by its resource path, whose main texture can be set
//
// A frame is drawn only when something needs it: a task that waits for the end of the frame, or
// an output that asks for the frame (frames written for a person to look at). The frame holds
// the background, the shown shapes through the main camera with a depth test, then the shown,
// enabled image controls and the shown text labels in the order they were attached (the last on
// top); a label on an object with an image control is its caption, off while the control is off.
// Every call here is made on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/files.h"

namespace fc {

struct Rect;

// Scene files write a colour as [r, g, b], whole numbers from 0 to 255.
struct Colour {
  std::uint8_t r = 255, g = 255, b = 255;
  bool operator==(const Colour&) const = default;
};

enum class ShapeKind { Box, Sphere, Quad };

// Of size 1 and centred on the object, so its scale sizes it: the box from -0.5 to 0.5 on each
// axis, the sphere of diameter 1, the quad 1 x 1 in the object's x-y plane.
class Shape : public Component {
 public:
  ShapeKind kind() const { return kind_; }
  Colour colour() const { return colour_; }
  bool lit() const { return lit_; }  // shaded by a fixed light; else the flat colour
  void setColour(Colour colour) { colour_ = colour; }
  void OnCreate() override;
  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  ShapeKind kind_ = ShapeKind::Box;
  Colour colour_;
  bool lit_ = true;
};

// The first shown one is the frame's background: the camera's picture when the host has a
// camera, else its image (a resource path) when it has one, else its colour; pictures are
// scaled to fill the screen. Without any the background is black.
class CameraBackground : public Component {
 public:
  const std::string& image() const { return image_; }
  Colour colour() const { return colour_; }
  void OnCreate() override;
  void Describe(Schema& s) override;

 private:
  std::string image_;
  Colour colour_{0, 0, 0};
};

struct CaptureResult {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
  static CaptureResult failure(std::string e) { return {false, std::move(e)}; }
};

// Pixels are rows from the top, 3 bytes (R, G, B) a pixel; positions given to ReadPixels count
// from the bottom left, like the screen's. Drawing shows the pixels as of the last Apply(), black
// before the first.
class Texture2D {
 public:
  Texture2D(int width, int height);  // black; throws std::invalid_argument unless both > 0
  Texture2D(int width, int height, std::vector<std::uint8_t> pixels);  // applied at once

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  const std::vector<std::uint8_t>& appliedPixels() const { return applied_; }  // empty before Apply()

  // Copies `source`, a rectangle of the frame drawn in this frame, to (destX, destY) here.
  // Fails when no frame was drawn in this frame or the rectangles do not fit.
  CaptureResult ReadPixels(const Rect& source, int destX, int destY);
  Bytes EncodeToPNG() const;        // 8-bit RGB
  void Compress(bool highQuality);  // what this means on the host: see texture.cpp
  bool compressed() const { return compressed_; }
  void Apply();  // later drawing shows the current pixels

 private:
  int width_;
  int height_;
  mutable std::vector<std::uint8_t> pixels_;  // lent to the PNG encoder while it runs
  std::vector<std::uint8_t> applied_;
  bool compressed_ = false;
};

class Material {
 public:
  explicit Material(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  const std::shared_ptr<const Texture2D>& mainTexture() const { return mainTexture_; }
  void setMainTexture(std::shared_ptr<const Texture2D> texture) { mainTexture_ = std::move(texture); }

 private:
  std::string path_;
  std::shared_ptr<const Texture2D> mainTexture_;
};

// One material per resource path (the file PATH.material), for the whole run; null when there
// is none, and a file that cannot be read is logged as an error.
std::shared_ptr<Material> LoadMaterial(std::string_view resourcePath);

template <>
struct SceneCodec<Colour> {
  static bool decode(const SceneValue& v, const SceneContext&, Colour& out, std::string& e);
};
template <>
struct SceneCodec<ShapeKind> {
  static bool decode(const SceneValue& v, const SceneContext&, ShapeKind& out, std::string& e);
};
// A material is named by its resource path; a path with no material is an error.
template <>
struct SceneCodec<std::shared_ptr<Material>> {
  static bool decode(const SceneValue& v, const SceneContext&, std::shared_ptr<Material>& out, std::string& e);
};

}  // namespace fc
