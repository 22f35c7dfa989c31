// Checks of the binary glTF container (see glb_container.h).
#include "host/models/glb_container.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "host/models/model.h"

namespace fc::host {
namespace {

std::uint32_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
         std::uint32_t(bytes[at + 3]) << 24;
}

constexpr std::uint32_t kMagic = 0x46546C67, kJson = 0x4E4F534A, kBin = 0x004E4942;

// Brackets outside strings, counted without parsing.
void checkDepth(std::span<const std::uint8_t> json) {
  std::size_t depth = 0;
  bool inString = false, escaped = false;
  for (std::uint8_t c : json) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > ModelLimits::kMaxJsonDepth)
        throw ModelError("the JSON document nests deeper than " + std::to_string(ModelLimits::kMaxJsonDepth));
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
}

std::size_t number(const nlohmann::json& object, const char* key, std::size_t otherwise) {
  const auto it = object.find(key);
  if (it == object.end()) return otherwise;
  if (!it->is_number_unsigned()) throw ModelError(std::string("a buffer or view of an image has a '") + key + "' that is not a count");
  return it->get<std::size_t>();
}

// The glTF reader hands an image's bytes to its decoder without checking that the image's view
// and buffer exist or that the view lies inside the buffer: those are checked here first. An
// image's bytes must lie in the file's own binary chunk.
void checkImageViews(std::span<const std::uint8_t> json, std::size_t binLength) {
  const auto document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
  if (!document.is_object()) return;  // the glTF reader says what is wrong with it
  const auto images = document.find("images");
  if (images == document.end() || !images->is_array()) return;
  const auto views = document.find("bufferViews");
  const auto buffers = document.find("buffers");
  // The reader keeps only as many of the chunk's bytes as the buffer says it has.
  if (buffers != document.end() && buffers->is_array() && !buffers->empty() && (*buffers)[0].is_object())
    binLength = std::min(binLength, number((*buffers)[0], "byteLength", 0));
  for (const auto& image : *images) {
    if (!image.is_object() || !image.contains("bufferView")) continue;
    const std::size_t view = number(image, "bufferView", 0);
    if (views == document.end() || !views->is_array() || view >= views->size() || !(*views)[view].is_object())
      throw ModelError("an image names buffer view " + std::to_string(view) + ", which the model does not have");
    const auto& entry = (*views)[view];
    const std::size_t offset = number(entry, "byteOffset", 0), length = number(entry, "byteLength", 0);
    if (number(entry, "buffer", 0) != 0 || offset > binLength || length > binLength - offset)
      throw ModelError("an image's bytes lie outside the file's binary chunk");
  }
}

}  // namespace

void checkGlbContainer(std::span<const std::uint8_t> glb) {
  if (glb.size() > ModelLimits::kMaxFileBytes)
    throw ModelError("the file is larger than " + std::to_string(ModelLimits::kMaxFileBytes >> 20) + " MiB");
  if (glb.size() < 20 || word(glb, 0) != kMagic) throw ModelError("not a binary glTF file");
  if (word(glb, 4) != 2) throw ModelError("glTF container version " + std::to_string(word(glb, 4)) + ", not 2");
  if (word(glb, 8) != glb.size()) throw ModelError("the file is truncated or its header gives another length");
  const std::size_t jsonLength = word(glb, 12);
  if (word(glb, 16) != kJson) throw ModelError("the first chunk is not the JSON document");
  if (jsonLength == 0 || jsonLength > glb.size() - 20) throw ModelError("the JSON chunk reaches past the end");
  checkDepth(glb.subspan(20, jsonLength));
  const std::size_t next = 20 + jsonLength;
  std::size_t binLength = 0;
  if (next != glb.size()) {
    if (glb.size() - next < 8) throw ModelError("a chunk header is cut off");
    binLength = word(glb, next);
    if (word(glb, next + 4) != kBin) throw ModelError("the second chunk is not the binary buffer");
    if (binLength > glb.size() - next - 8) throw ModelError("the binary chunk reaches past the end");
  }
  checkImageViews(glb.subspan(20, jsonLength), binLength);
}

}  // namespace fc::host
