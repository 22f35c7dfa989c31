// The drawing service: stands in for the engine's renderer wherever a frame has to exist as
// pixels (captures, frames written for a person to look at). At the drawing slot, when a task
// waits for the end of the frame or an output asked for the frame, it draws the background
// (the first shown CameraBackground: the camera picture, else its colour), every shown Shape
// and Model through the main camera with the depth buffer, then the shown, enabled image controls and the
// shown text labels in attach order. A control without a picture is a rounded rectangle in its
// colour; one whose button is held down is drawn darker. Controls and labels stand where the
// canvas's layout puts them on this screen (ui_layout.h).
// Limits: flat colours, one fixed light, nearest-pixel images, transparency only for text and
// the pressed shade; images are PNG files of the resource store. Depends on the rasteriser, the
// PNG reader, the text engine, the world's transforms, the main camera, the camera picture
// (camera_picture.h), the input, the log.
#include "host/draw/drawing.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "host/draw/png.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/scenes/resources.h"
#include "host/models/model_store.h"
#include "host/world/world.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/model.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace fc::host {
namespace {

Rgb rgb(Colour c) { return {c.r, c.g, c.b}; }

// The camera looks along its object's +z with +y up; its scale does not change what it sees.
glm::mat4 viewProjection(const Camera& camera) {
  GameObject eye = camera.gameObject();
  glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1), eye.position()) * glm::mat4_cast(eye.rotation()));
  glm::mat4 projection;
  if (camera.orthographic()) {
    float h = camera.orthographicSize(), w = h * camera.aspect();
    projection = glm::orthoLH_NO(-w, w, -h, h, camera.nearClip(), camera.farClip());
  } else {
    projection =
        glm::perspectiveLH_NO(glm::radians(camera.fieldOfView()), camera.aspect(), camera.nearClip(), camera.farClip());
  }
  return projection * view;
}

RgbImage pictureOf(const Texture2D& texture) {
  RgbImage picture;
  picture.width = texture.width();
  picture.height = texture.height();
  picture.pixels = texture.appliedPixels();
  return picture;
}

// Pressed: a shown button on the same object is under the held pointer.
bool pressed(const ImageControl& control, const UiLayout& layout) {
  if (!PointerHeld()) return false;
  for (Component* c : control.gameObject().components())
    if (auto* button = dynamic_cast<Button*>(c); button && button->rect().contains(layout.toDesign(PointerPosition())))
      return true;
  return false;
}

// A label on an object with an image control is that control's caption: off while it is off.
bool captionShown(const TextLabel& label) {
  for (Component* c : label.gameObject().components())
    if (auto* control = dynamic_cast<ImageControl*>(c); control && !control->enabled()) return false;
  return true;
}

Rgb darker(Rgb c) { return {std::uint8_t(c.r * 3 / 4), std::uint8_t(c.g * 3 / 4), std::uint8_t(c.b * 3 / 4)}; }

float cornerRadius(const ImageControl& control) {
  const Rect& r = control.rect();
  return control.cornerRadius() >= 0 ? control.cornerRadius() : std::min(32.0f, std::min(r.width, r.height) / 5);
}

template <class T>
std::vector<T*> shownComponents(World& world) {
  std::vector<T*> found;
  for (T* t : world.allOf<T>())
    if (t->gameObject().activeInHierarchy()) found.push_back(t);
  return found;
}

}  // namespace

Drawing::Drawing(Host& host) : host_(host), camera_(std::make_shared<StillPicture>(*this)), labels_(host) {
  host.addHook(Host::Slot::Drawing, *this, [this] { draw(); });
}

void Drawing::draw() {
  if (!raster_) raster_.emplace(host_.config().screenWidth, host_.config().screenHeight);
  drawBackground();
  drawShapes();
  layout_ = CurrentUiLayout(host_.world(), host_.config().screenWidth, host_.config().screenHeight);
  drawControls();
  drawnIn_ = host_.frame();
  ++framesDrawn_;
}

const RgbImage* Drawing::frameDrawnNow() const {
  return raster_ && drawnIn_ == host_.frame() ? &raster_->image() : nullptr;
}

const RgbImage* Drawing::image(std::string_view resourcePath) {
  if (auto it = images_.find(resourcePath); it != images_.end()) return it->second.get();
  std::unique_ptr<RgbImage> loaded;
  std::string why = "no such image";
  if (auto file = host_.resources().find(resourcePath, {".png"})) {
    try {
      loaded = std::make_unique<RgbImage>(readPngFile(*file));
    } catch (const std::runtime_error& e) {
      why = e.what();
    }
  }
  if (!loaded) host_.log().error("cannot draw the image " + std::string(resourcePath) + ": " + why);
  return images_.emplace(std::string(resourcePath), std::move(loaded)).first->second.get();
}

void Drawing::drawBackground() {
  auto backgrounds = shownComponents<CameraBackground>(host_.world());
  if (backgrounds.empty()) return raster_->clear(Rgb{});
  const CameraBackground& background = *backgrounds.front();
  const RgbImage* picture = camera_->picture(background, host_.frame());
  if (picture)
    raster_->clear(*picture);
  else
    raster_->clear(rgb(background.colour()));
}

void Drawing::drawShapes() {
  const Camera* camera = MainCamera();
  if (!camera) return;
  const glm::mat4 clipFromWorld = viewProjection(*camera);
  for (const Shape* shape : shownComponents<Shape>(host_.world())) {
    const Mesh& mesh = shape->kind() == ShapeKind::Box ? box_ : shape->kind() == ShapeKind::Sphere ? sphere_ : quad_;
    raster_->drawMesh(mesh, host_.world().localToWorld(shape->gameObject()), clipFromWorld, rgb(shape->colour()),
                      shape->lit() ? Shading::Lit : Shading::Flat);
  }
  drawModels(clipFromWorld);
}

void Drawing::drawModels(const glm::mat4& clipFromWorld) {
  for (ModelRenderer* renderer : shownComponents<ModelRenderer>(host_.world()))
    if (const Model* model = host_.service<ModelStore>().find(renderer->model()))
      models_.draw(*raster_, *model, renderer->pose(*model), host_.world().localToWorld(renderer->gameObject()),
                   clipFromWorld);
}

void Drawing::drawControls() {
  for (Component* c : host_.world().ofKind<ImageControl, TextLabel>()) {
    if (!c->gameObject().activeInHierarchy()) continue;
    if (const auto* control = dynamic_cast<const ImageControl*>(c); control && control->enabled())
      drawControl(*control);
    else if (const auto* label = dynamic_cast<const TextLabel*>(c); label && captionShown(*label))
      labels_.draw(*label, *raster_, layout_);
  }
}

void Drawing::drawControl(const ImageControl& control) {
  const Rect r = layout_.toScreen(control.rect());
  const ScreenRect rect{r.x, r.y, r.width, r.height};
  const bool down = pressed(control, layout_);
  const auto& material = control.material();
  if (material && material->mainTexture()) {
    const Texture2D& texture = *material->mainTexture();
    if (texture.appliedPixels().empty())
      raster_->fillRect(rect, Rgb{});
    else
      raster_->drawImage(rect, pictureOf(texture));
  } else if (const RgbImage* picture = control.image().empty() ? nullptr : image(control.image())) {
    raster_->drawImage(rect, *picture);
  } else {
    return raster_->fillRoundedRect(rect, layout_.toScreen(cornerRadius(control)),
                                    down ? darker(rgb(control.colour())) : rgb(control.colour()));
  }
  if (down) raster_->fillRoundedRect(rect, 0, Rgb{}, 64);
}

}  // namespace fc::host
