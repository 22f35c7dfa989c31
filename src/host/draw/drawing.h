#pragma once
// The host's drawing service: draws the frame at the frame order's drawing slot (see
// drawing.cpp) and keeps it for captures and frame outputs until the next one. Reached as
// Host::current().service<Drawing>(); shapes, backgrounds, image controls and materials make it
// when they are created, so a scene that can show anything has it from its first frame.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/draw/camera_picture.h"
#include "host/draw/labels.h"
#include "host/image/image.h"
#include "host/draw/raster.h"
#include "host/models/model_painter.h"

namespace fc {
class ImageControl;
}

namespace fc::host {

class Host;

class Drawing {
 public:
  explicit Drawing(Host& host);  // hangs draw() into the drawing slot; the still camera picture
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  void draw();  // the scene as it stands, into a frame of the screen's size
  // The frame drawn in the current frame's drawing slot; null when this frame drew none.
  const RgbImage* frameDrawnNow() const;
  std::uint64_t framesDrawn() const { return framesDrawn_; }

  // An image of the resource store (PATH.png), read once; null when there is none, which is
  // logged once per path.
  const RgbImage* image(std::string_view resourcePath);

  // Where the picture behind a shown CameraBackground comes from, from the next drawn frame on.
  void setCameraPicture(std::shared_ptr<CameraPicture> camera) { camera_ = std::move(camera); }

 private:
  void drawBackground();
  void drawShapes();
  void drawModels(const glm::mat4& clipFromWorld);
  void drawControls();
  void drawControl(const ImageControl& control);

  Host& host_;
  std::optional<Raster> raster_;
  std::optional<std::uint64_t> drawnIn_;  // the frame whose drawing slot drew raster_
  std::uint64_t framesDrawn_ = 0;
  std::map<std::string, std::unique_ptr<RgbImage>, std::less<>> images_;
  std::shared_ptr<CameraPicture> camera_;
  LabelPainter labels_;
  UiLayout layout_;  // the controls' place on this screen, for the frame being drawn
  ModelPainter models_;
  Mesh box_ = boxMesh(), sphere_ = sphereMesh(), quad_ = quadMesh();
};

}  // namespace fc::host
