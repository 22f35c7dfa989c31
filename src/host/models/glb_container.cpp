// Checks of the binary glTF container (see glb_container.h).
#include "host/models/glb_container.h"

#include <cstring>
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
  if (next == glb.size()) return;
  if (glb.size() - next < 8) throw ModelError("a chunk header is cut off");
  const std::size_t binLength = word(glb, next);
  if (word(glb, next + 4) != kBin) throw ModelError("the second chunk is not the binary buffer");
  if (binLength > glb.size() - next - 8) throw ModelError("the binary chunk reaches past the end");
}

}  // namespace fc::host
