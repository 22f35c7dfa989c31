// Textures and materials (platform/graphics.h): stands in for the engine's in-memory textures,
// its read of the drawn frame, its PNG encoding and texture compression, and its material assets.
// A material is the file PATH.material of the resource store, a JSON object whose optional
// "mainTexture" names a PNG image of the store; one material object per path lives for the run.
// Limits: 8-bit RGB only; no mipmaps. Depends on the drawing service, the PNG writer, the
// resource store, the log.
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "host/draw/drawing.h"
#include "host/draw/png.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/scenes/resources.h"
#include "platform/graphics.h"
#include "platform/ui.h"

namespace fc {
namespace {

std::size_t byteCount(int width, int height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a texture needs a width and a height above 0");
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

bool wholeAndInside(float start, float size, int limit) {
  return start == static_cast<int>(start) && size == static_cast<int>(size) && start >= 0 && size >= 0 &&
         start + size <= static_cast<float>(limit);
}

}  // namespace

// A later frame may be read into a texture: the drawing service must be there to draw it.
Texture2D::Texture2D(int width, int height) : width_(width), height_(height), pixels_(byteCount(width, height)) {
  host::Host::current().service<host::Drawing>();
}

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
  if (pixels_.size() != byteCount(width, height))
    throw std::invalid_argument("a texture's pixels do not match its size");
  applied_ = pixels_;
  host::Host::current().service<host::Drawing>();
}

CaptureResult Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
  const host::RgbImage* frame = host::Host::current().service<host::Drawing>().frameDrawnNow();
  if (!frame)
    return CaptureResult::failure("read pixels: no frame was drawn in this frame (read after waiting for its end)");
  if (!wholeAndInside(source.x, source.width, frame->width) || !wholeAndInside(source.y, source.height, frame->height))
    return CaptureResult::failure("read pixels: the rectangle lies outside the screen or is not in whole pixels");
  const int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
  if (destX < 0 || destY < 0 || destX + w > width_ || destY + h > height_)
    return CaptureResult::failure("read pixels: the rectangle does not fit the texture at that place");
  const int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
  // Both count rows from the top in memory and from the bottom in positions.
  for (int row = 0; row < h; ++row) {
    const std::uint8_t* from = frame->at(sx, frame->height - 1 - (sy + row));
    std::uint8_t* to = pixels_.data() + (static_cast<std::size_t>(height_ - 1 - (destY + row)) * width_ + destX) * 3;
    std::memcpy(to, from, static_cast<std::size_t>(w) * 3);
  }
  return {};
}

// A phone-sized capture is 6 MB; the encoder borrows the pixels rather than a copy of them.
Bytes Texture2D::EncodeToPNG() const {
  host::RgbImage image;
  image.width = width_;
  image.height = height_;
  image.pixels = std::move(pixels_);
  struct GiveBack {
    host::RgbImage& from;
    std::vector<std::uint8_t>& to;
    ~GiveBack() { to = std::move(from.pixels); }
  } giveBack{image, pixels_};
  return host::encodePng(image);
}

// Compressing in memory at high quality keeps the texture lossless 8-bit RGB on this host: it
// draws in software, where block-compressed formats save nothing, so the preview shows exactly
// the pixels that were saved (the choice is explained with the PNG writer, host/draw/png.h).
void Texture2D::Compress(bool /*highQuality*/) { compressed_ = true; }

void Texture2D::Apply() { applied_ = pixels_; }

namespace {

class Materials {
 public:
  explicit Materials(host::Host& host) : host_(host) {}
  std::shared_ptr<Material> load(std::string_view path) {
    host_.service<host::Drawing>();  // what shows a material is drawn
    if (auto it = loaded_.find(path); it != loaded_.end()) return it->second;
    auto file = host_.resources().find(path, {".material"});
    if (!file) return nullptr;
    auto material = std::make_shared<Material>(std::string(path));
    std::string error = read(*file, *material);
    if (!error.empty()) {
      host_.log().error("the material " + std::string(path) + " cannot be read: " + error);
      return nullptr;
    }
    loaded_.emplace(std::string(path), material);
    return material;
  }

 private:
  std::string read(const std::filesystem::path& file, Material& material) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto fields = nlohmann::json::parse(text.str(), nullptr, false);
    if (fields.is_discarded() || !fields.is_object()) return "expected a JSON object";
    for (const auto& [key, value] : fields.items())
      if (key != "mainTexture" || !value.is_string()) return "expected only a \"mainTexture\" image path";
    if (!fields.contains("mainTexture")) return "";
    const host::RgbImage* image = host_.service<host::Drawing>().image(fields["mainTexture"].get<std::string>());
    if (!image) return "no main texture image " + fields["mainTexture"].get<std::string>();
    material.setMainTexture(std::make_shared<Texture2D>(image->width, image->height, image->pixels));
    return "";
  }

  host::Host& host_;
  std::map<std::string, std::shared_ptr<Material>, std::less<>> loaded_;
};

}  // namespace

std::shared_ptr<Material> LoadMaterial(std::string_view resourcePath) {
  return host::Host::current().service<Materials>().load(resourcePath);
}

bool SceneCodec<std::shared_ptr<Material>>::decode(const SceneValue& v, const SceneContext&,
                                                   std::shared_ptr<Material>& out, std::string& e) {
  if (std::holds_alternative<std::monostate>(v)) {
    out = nullptr;
    return true;
  }
  const auto* path = std::get_if<std::string>(&v);
  if (!path) {
    e = "a material is named by its resource path";
    return false;
  }
  out = LoadMaterial(*path);
  if (out) return true;
  e = "no material at " + *path;
  return false;
}

}  // namespace fc
