#pragma once
// Reading a glTF accessor's elements out of its buffer, checked: the accessor, its buffer view
// and buffer must exist, and every byte it would read must lie inside the view and the buffer.
// Depends on tinygltf's document types, GLM.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <tiny_gltf.h>

namespace fc::host {

struct AccessorRule {
  int type;                               // TINYGLTF_TYPE_SCALAR, _VEC2, ...
  std::initializer_list<int> components;  // component types allowed
  std::size_t maxCount;
};

// Every element as `type`'s number of floats, in order; integer components become their values,
// or 0 to 1 (-1 to 1) when the accessor is normalised. Throws ModelError naming `what`.
std::vector<float> readFloats(const tinygltf::Model& document, int accessor, const AccessorRule& rule,
                              const std::string& what);
// Unsigned whole-number elements (indices, joint numbers), one number each.
std::vector<std::uint32_t> readIndices(const tinygltf::Model& document, int accessor, const AccessorRule& rule,
                                       const std::string& what);

}  // namespace fc::host
