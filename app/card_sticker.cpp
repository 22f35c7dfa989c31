// A card's model as a sticker (card_sticker.h). The model is drawn with an orthographic camera
// twice, over black and over white: the pixels that come out the same both times are the
// model's. A small first drawing finds how far the posed model reaches, so the second can fit
// it into its box.
#include "card_sticker.h"

#include <glm/gtc/matrix_transform.hpp>
#include <opencv2/imgproc.hpp>

#include "host/draw/raster.h"
#include "host/models/model_painter.h"
#include "run.h"

namespace fc::app {
namespace {

constexpr float kDepth = 50;       // the model stands this far in front of the camera
constexpr float kFitReach = 3.2f;  // the first drawing sees this far from the model's middle
constexpr int kFitSize = 320;

struct Posed {
  host::Model model;
  host::Pose pose;
  glm::mat4 world;
};

Posed pose(const std::filesystem::path& resourcesDir, const ArtModel& art) {
  Posed posed;
  const auto file = resourcesDir / (art.model + ".glb");
  try {
    posed.model = host::readModelFile(file);
  } catch (const std::exception& e) {
    throw RunError("cannot read the model " + art.model + " (" + file.string() + "): " + e.what());
  }
  posed.pose = host::restPose(posed.model);
  if (!art.clip.empty()) {
    const host::ModelClip* clip = posed.model.clip(art.clip);
    if (!clip) throw RunError("the model " + art.model + " has no clip \"" + art.clip + "\"");
    const host::ClipMoment moment{clip, std::min(static_cast<double>(art.time), static_cast<double>(clip->length)), 1};
    host::applyClips(posed.pose, {&moment, 1});
  }
  // The models face +z, away from the camera: a half turn shows the front, then the card's own turn, and
  // the tip, which brings the top towards the camera (a positive pitch shows the model from above).
  posed.world = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, kDepth)) *
                glm::rotate(glm::mat4(1.0f), glm::radians(-art.pitch), glm::vec3(1, 0, 0)) *
                glm::rotate(glm::mat4(1.0f), glm::radians(180 + art.yaw), glm::vec3(0, 1, 0));
  return posed;
}

struct View {
  float left, right, bottom, top;  // the world's x and y at the picture's edges
};

// The pixels the model covers, and its colours over black.
Sticker draw(const Posed& posed, const View& view, const cv::Size& size) {
  const glm::mat4 camera = glm::orthoLH_NO(view.left, view.right, view.bottom, view.top, 0.0f, 2 * kDepth);
  host::ModelPainter painter;
  cv::Mat drawn[2];
  const host::Rgb grounds[2] = {{0, 0, 0}, {255, 255, 255}};
  for (int i = 0; i < 2; ++i) {
    host::Raster raster(size.width, size.height);
    raster.clear(grounds[i]);
    painter.draw(raster, posed.model, posed.pose, posed.world, camera);
    cv::Mat rgb(size, CV_8UC3, const_cast<std::uint8_t*>(raster.image().pixels.data()));
    cv::cvtColor(rgb, drawn[i], cv::COLOR_RGB2BGR);
  }
  Sticker sticker{drawn[0], cv::Mat()};
  cv::Mat differs;
  cv::absdiff(drawn[0], drawn[1], differs);
  cv::cvtColor(differs, differs, cv::COLOR_BGR2GRAY);
  sticker.mask = differs == 0;
  return sticker;
}

// The model's extent in the world within `view`, seen on a small picture: a pixel wider each way
// for what so few pixels miss.
View reachIn(const Posed& posed, const View& view, const std::string& name) {
  const cv::Rect reach = cv::boundingRect(draw(posed, view, {kFitSize, kFitSize}).mask);
  if (reach.empty()) throw RunError("the model " + name + " draws nothing");
  if (reach.x == 0 || reach.y == 0 || reach.br().x == kFitSize || reach.br().y == kFitSize)
    throw RunError("the model " + name + " reaches further than " + std::to_string(kFitReach) +
                   " from its middle; a card cannot hold it");
  const float across = (view.right - view.left) / kFitSize, down = (view.top - view.bottom) / kFitSize;
  return {view.left + (reach.x - 1) * across, view.left + (reach.br().x + 1) * across,
          view.top - (reach.br().y + 1) * down, view.top - (reach.y - 1) * down};
}

}  // namespace

Sticker ModelSticker(const std::filesystem::path& resourcesDir, const ArtModel& art, const cv::Rect& box,
                     const cv::Size& size) {
  const Posed posed = pose(resourcesDir, art);
  // Found roughly over the whole reach, then closely around what the first look found.
  View reach = reachIn(posed, {-kFitReach, kFitReach, -kFitReach, kFitReach}, art.model);
  const float side = std::max(reach.right - reach.left, reach.top - reach.bottom) / 2 * 1.1f;
  const float x = (reach.left + reach.right) / 2, y = (reach.bottom + reach.top) / 2;
  reach = reachIn(posed, {x - side, x + side, y - side, y + side}, art.model);
  const float pixels = std::min(box.width / (reach.right - reach.left), box.height / (reach.top - reach.bottom));
  const float middleX = (reach.left + reach.right) / 2, middleY = (reach.bottom + reach.top) / 2;
  const float boxX = box.x + box.width / 2.0f, boxY = box.y + box.height / 2.0f;
  const View fitted{middleX - boxX / pixels, middleX + (size.width - boxX) / pixels,
                    middleY - (size.height - boxY) / pixels, middleY + boxY / pixels};
  return draw(posed, fitted, size);
}

void PasteSticker(cv::Mat& canvas, const Sticker& sticker, int rim, int line) {
  const auto grown = [&](int by) {
    cv::Mat out;
    cv::dilate(sticker.mask, out, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * by + 1, 2 * by + 1}));
    return out;
  };
  canvas.setTo(cv::Scalar(26, 26, 26), grown(rim + line));
  canvas.setTo(cv::Scalar(250, 250, 250), grown(rim));
  sticker.colour.copyTo(canvas, sticker.mask);
}

}  // namespace fc::app
