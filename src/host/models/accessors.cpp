// Checked accessor reads (see accessors.h). The library hands over the document as parsed; none
// of its offsets, strides or counts are trusted here.
#include "host/models/accessors.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "host/models/model.h"

namespace fc::host {
namespace {

// Turns the elements of a glTF accessor into plain vectors, as floats or as unsigned whole
// numbers. Both readers first call locate, which checks the chain from accessor to buffer view to
// buffer and returns a Layout. They then walk it element by element, with component decoding each
// number. Nothing is read from a buffer until locate has passed, and a failed check leaves through
// fail as a ModelError.
int componentBytes(int component) {
  switch (component) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// A 0 here or from componentBytes marks a kind that is not handled. A rule must list only handled
// kinds, because locate divides by a stride that may come from these sizes.
int componentsOf(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    case TINYGLTF_TYPE_MAT4:
      return 16;
    default:
      return 0;
  }
}

// Where each element starts, with everything checked; `count` elements of `size` bytes `stride`
// apart inside the buffer's bytes.
struct Layout {
  // Points into the document's own buffer, so a Layout is good only while that document lives
  // unchanged.
  const std::uint8_t* first = nullptr;
  std::size_t count = 0, stride = 0;
  // The glTF component type code, and how many numbers make up one element.
  int component = 0, width = 0;
  bool normalized = false;
};

// Being noreturn lets the checks in locate run in sequence, each relying on the ones before it.
[[noreturn]] void fail(const std::string& what, const std::string& why) { throw ModelError(what + ": " + why); }

Layout locate(const tinygltf::Model& doc, int index, const AccessorRule& rule, const std::string& what) {
  if (index < 0 || static_cast<std::size_t>(index) >= doc.accessors.size()) fail(what, "no such accessor");
  const tinygltf::Accessor& a = doc.accessors[static_cast<std::size_t>(index)];
  if (a.sparse.isSparse) fail(what, "sparse accessors are not supported");
  if (a.type != rule.type) fail(what, "the accessor holds the wrong kind of element");
  bool allowed = false;
  for (int c : rule.components) allowed = allowed || c == a.componentType;
  if (!allowed) fail(what, "the accessor's component type is not one this attribute takes");
  if (a.count == 0) fail(what, "the accessor is empty");
  // Also bounds the memory the readers reserve, before any is allocated.
  if (a.count > rule.maxCount) fail(what, "the accessor holds more elements than the limit");
  if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= doc.bufferViews.size())
    fail(what, "the accessor names no buffer view");
  const tinygltf::BufferView& view = doc.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= doc.buffers.size())
    fail(what, "the buffer view names no buffer");
  const std::vector<unsigned char>& data = doc.buffers[static_cast<std::size_t>(view.buffer)].data;
  // Compared by subtraction, since offset plus length could wrap round and look small.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
    fail(what, "the buffer view reaches past the end of its buffer");
  const std::size_t size = static_cast<std::size_t>(componentBytes(a.componentType)) * componentsOf(a.type);
  // A stride of 0 means the elements are tightly packed.
  const std::size_t stride = view.byteStride ? view.byteStride : size;
  if (view.byteStride && (view.byteStride < size || view.byteStride > 252))
    fail(what, "the buffer view's stride does not fit its elements");
  // The last element ends at offset + stride * (count - 1) + size; each step checked for overflow.
  const std::size_t span = stride * (a.count - 1);
  // The order matters: each comparison keeps the next subtraction from going below zero. Dividing
  // span back by stride reveals a wrapped multiplication. Three VEC3 floats (size 12) at stride 16
  // give a span of 32 and end at byte 44, so a 44-byte view is enough without padding after the
  // last element.
  if (a.byteOffset > view.byteLength || span / stride != a.count - 1 || size > view.byteLength - a.byteOffset ||
      span > view.byteLength - a.byteOffset - size)
    fail(what, "the accessor reaches past the end of its buffer view");
  return {data.data() + view.byteOffset + a.byteOffset,
          a.count,
          stride,
          a.componentType,
          componentsOf(a.type),
          a.normalized};
}

// Copies the bytes because p may not be aligned for T; locate does not check alignment.
template <class T>
T load(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Returns double because it holds any 32-bit index exactly, where a float would turn 16777217 into
// 16777216.
double component(const std::uint8_t* p, int type, bool normalized) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
      // The clamp is for -128, which would otherwise give about -1.008.
      return normalized ? std::max(load<std::int8_t>(p) / 127.0, -1.0) : load<std::int8_t>(p);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return normalized ? load<std::uint8_t>(p) / 255.0 : load<std::uint8_t>(p);
    case TINYGLTF_COMPONENT_TYPE_SHORT:
      return normalized ? std::max(load<std::int16_t>(p) / 32767.0, -1.0) : load<std::int16_t>(p);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return normalized ? load<std::uint16_t>(p) / 65535.0 : load<std::uint16_t>(p);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      return load<std::uint32_t>(p);
    default:
      return load<float>(p);
  }
}

}  // namespace

std::vector<float> readFloats(const tinygltf::Model& doc, int accessor, const AccessorRule& rule,
                              const std::string& what) {
  const Layout at = locate(doc, accessor, rule, what);
  const int bytes = componentBytes(at.component);
  std::vector<float> out;
  out.reserve(at.count * static_cast<std::size_t>(at.width));
  for (std::size_t i = 0; i < at.count; ++i)
    for (int c = 0; c < at.width; ++c) {
      const float value =
          static_cast<float>(component(at.first + i * at.stride + c * bytes, at.component, at.normalized));
      // Refuses NaN and infinity, and also finite values close to the float limit of about 3.4e38.
      if (!std::isfinite(value) || std::abs(value) > 3.0e38f) fail(what, "a number is not finite");
      out.push_back(value);
    }
  return out;
}

std::vector<std::uint32_t> readIndices(const tinygltf::Model& doc, int accessor, const AccessorRule& rule,
                                       const std::string& what) {
  const Layout at = locate(doc, accessor, rule, what);
  // Signed types pass this check, so the caller's rule must allow only unsigned ones: a negative
  // double has no defined conversion to uint32_t.
  if (at.normalized || at.component == TINYGLTF_COMPONENT_TYPE_FLOAT) fail(what, "expected whole numbers");
  const int bytes = componentBytes(at.component);
  std::vector<std::uint32_t> out;
  out.reserve(at.count * static_cast<std::size_t>(at.width));
  for (std::size_t i = 0; i < at.count; ++i)
    for (int c = 0; c < at.width; ++c)
      out.push_back(static_cast<std::uint32_t>(component(at.first + i * at.stride + c * bytes, at.component, false)));
  return out;
}

}  // namespace fc::host
