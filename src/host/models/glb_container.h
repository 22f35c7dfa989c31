#pragma once
// The binary glTF container, checked before the document is parsed: the 12-byte header (magic,
// version 2, the file's own length), a JSON chunk and at most one binary chunk, each inside the
// file; and the JSON's nesting, held to ModelLimits::kMaxJsonDepth so no parser recurses deep.
// Throws ModelError naming the fault.
#include <cstdint>
#include <span>

namespace fc::host {

void checkGlbContainer(std::span<const std::uint8_t> glb);

}  // namespace fc::host
