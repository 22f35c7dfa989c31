/*
 * Builds a glTF 2.0 binary file in memory from two parts that grow together: a JSON document and
 * the binary chunk it points into. The constructor lays down a valid triangle, and skin() and
 * texture() add to it by appending data through view() and accessor(), which return the index to
 * refer to. Callers may then change the document by hand before bytes() pads both parts and joins
 * them behind their headers. Nothing is checked on the way, so a broken reference reaches the
 * reader as it was written. A separate helper makes small PNGs that claim a size of the caller's
 * choice.
 */
#pragma once
// A small binary glTF file made in a test: one triangle (or a skinned one), with its JSON
// document open to change, so each case can break one thing.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fc::testing {

// Writes the lowest byte first, as glTF wants, whatever the machine's own order: 0x46546C67 goes
// out as 67 6C 54 46.
inline void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// PNG stores its numbers highest byte first: 100000 goes out as 00 01 86 A0.
inline void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A PNG whose header claims `width` x `height` over a few bytes of data: a decompression bomb.
inline std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&out](const char* type, const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because a PNG chunk's checksum covers its type and data
    // but not its length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  };
  std::vector<std::uint8_t> header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", {0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  chunk("IEND", {});
  return out;
}

struct GlbBuilder {
  nlohmann::json doc;
  std::vector<std::uint8_t> bin;

  // The order matters: the JSON names accessor 0 for positions and 1 for indices, so these two
  // calls must come first and in this order.
  GlbBuilder() {
    doc = nlohmann::json::parse(R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
      "buffers": [{"byteLength": 0}], "bufferViews": [], "accessors": []})");
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    accessor(positions, sizeof positions, 5126, "VEC3", 3);
    const std::uint16_t indices[4] = {0, 1, 2, 0};
    // Six bytes take only the first three of the four indices.
    accessor(indices, 6, 5123, "SCALAR", 3);
  }
  int view(const void* data, std::size_t bytes) {
    while (bin.size() % 4) bin.push_back(0);
    // The offset is read after the padding and before the data goes in. The triangle's views start
    // at 0 and 36; the second ends at 42, so a third starts at 44.
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}});
    bin.insert(bin.end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + bytes);
    return static_cast<int>(doc["bufferViews"].size()) - 1;
  }
  int accessor(const void* data, std::size_t bytes, int component, const char* type, std::size_t count) {
    doc["accessors"].push_back(
        {{"bufferView", view(data, bytes)}, {"componentType", component}, {"type", type}, {"count", count}});
    return static_cast<int>(doc["accessors"].size()) - 1;
  }
  // A skin of `joints` joints on the triangle, every vertex on joint 0 (or `vertexJoint`).
  void skin(int joints, std::uint8_t vertexJoint = 0) {
    std::vector<int> nodes;
    // Node 0 carries the mesh, so on a fresh builder the joints become nodes 1 to `joints`, later
    // linked as a chain below node 0. There must be at least one joint, since the first is read
    // without a check.
    for (int j = 0; j < joints; ++j) {
      doc["nodes"].push_back(nlohmann::json::object());
      nodes.push_back(static_cast<int>(doc["nodes"].size()) - 1);
    }
    doc["nodes"][0]["skin"] = 0;
    doc["nodes"][0]["children"] = {nodes[0]};
    for (int j = 1; j < joints; ++j) doc["nodes"][nodes[j - 1]]["children"] = {nodes[j]};
    doc["skins"] = {{{"joints", nodes}}};
    const std::uint8_t j[12] = {vertexJoint, 0, 0, 0, vertexJoint, 0, 0, 0, vertexJoint, 0, 0, 0};
    const float w[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // This reference stays good across the calls below, which append only to the accessors and
    // buffer views.
    auto& attributes = doc["meshes"][0]["primitives"][0]["attributes"];
    attributes["JOINTS_0"] = accessor(j, sizeof j, 5121, "VEC4", 3);
    attributes["WEIGHTS_0"] = accessor(w, sizeof w, 5126, "VEC4", 3);
  }
  // A base colour texture from these PNG bytes.
  void texture(const std::vector<std::uint8_t>& png) {
    doc["images"] = {{{"bufferView", view(png.data(), png.size())}, {"mimeType", "image/png"}}};
    doc["textures"] = {{{"source", 0}}};
    doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    doc["meshes"][0]["primitives"][0]["material"] = 0;
  }
  std::vector<std::uint8_t> bytes() {
    while (bin.size() % 4) bin.push_back(0);
    // Set anew on each call, so a change made by hand to this length does not survive.
    doc["buffers"][0]["byteLength"] = bin.size();
    std::string json = doc.dump();
    while (json.size() % 4) json += ' ';
    std::vector<std::uint8_t> out;
    PutWord(out, 0x46546C67);
    PutWord(out, 2);
    // 28 is the 12-byte file header and two chunk headers of 8 bytes each.
    PutWord(out, static_cast<std::uint32_t>(28 + json.size() + bin.size()));
    PutWord(out, static_cast<std::uint32_t>(json.size()));
    PutWord(out, 0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    PutWord(out, static_cast<std::uint32_t>(bin.size()));
    PutWord(out, 0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
  }
};

}  // namespace fc::testing
