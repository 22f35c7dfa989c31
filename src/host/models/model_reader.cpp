// Reading a .glb into a Model (see model.h): the container checked, the document parsed by
// tinygltf with no file access and our PNG reader for its images, then every part copied out
// through checked accessor reads and turned into the engine's left-handed space.
#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "host/draw/png.h"
#include "host/models/accessors.h"
#include "host/models/glb_container.h"
#include "host/models/model.h"

namespace fc::host {
namespace {

using Document = tinygltf::Model;
constexpr auto kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
constexpr auto kUByte = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
constexpr auto kUShort = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;

// Images are decoded by our own reader into the loader's list, by the image's number.
bool decodeImage(tinygltf::Image* image, int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void* decoded) {
  // `decoded` is the map that readModel hands to SetImageLoader; the two types must stay the same,
  // since the cast checks nothing.
  auto& images = *static_cast<std::map<int, RgbImage>*>(decoded);
  try {
    // A negative size becomes zero here; cast straight to size_t it would turn into a huge span.
    RgbImage picture = decodePng(std::span(bytes, static_cast<std::size_t>(std::max(size, 0))));
    image->width = picture.width;
    image->height = picture.height;
    // Keyed by image number, because textures in the document refer to images that way; read()
    // later turns the numbers into places in Model::textures.
    images[index] = std::move(picture);
    return true;
  } catch (const std::runtime_error& e) {
    *err = "image " + std::to_string(index) + ": " + e.what();
    // The fault goes back as text and a false result, so the exception does not have to pass
    // through the loader; readModel turns that text into a ModelError.
    return false;
  }
}

// The model's data lives inside the file: nothing else on the disk is opened.
bool noFile(const std::string&, void*) { return false; }
std::string samePath(const std::string& path, void*) { return path; }
// Always fails, so a document that points at an outside file is refused with its path, cut to 80
// characters, in the message.
bool readNoFile(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  *err = "the model names an outside file (" + path.substr(0, 80) + "); its data must be inside it";
  return false;
}
bool writeNoFile(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

void refuseCompression(const Document& doc) {
  // Both lists are searched: a file may use a compression without requiring it, and is still
  // refused.
  for (const auto& names : {doc.extensionsRequired, doc.extensionsUsed})
    for (const std::string& name : names) {
      if (name == "KHR_draco_mesh_compression") throw ModelError("Draco mesh compression is not supported");
      if (name.find("meshopt_compression") != std::string::npos)
        throw ModelError("meshopt compression is not supported");
    }
}

// For positions, directions and translations. Scales must not pass through here: mirroring x on
// both sides of a scale leaves it as it was.
glm::vec3 mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }
// The same turn seen in the mirrored space: the part about x stays and the parts about y and z
// change sign, so 90 degrees about y becomes -90 degrees about y. The order here is glm's
// constructor order, w first.
glm::quat mirror(glm::quat q) { return {q.w, q.x, -q.y, -q.z}; }
// The flip is its own inverse, so this moves the whole matrix into the mirrored space. A
// translation of (2, 0, 0) becomes (-2, 0, 0), while a scale of 3 along x stays 3.
glm::mat4 mirror(const glm::mat4& m) {
  const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
  return flip * m * flip;
}

// Three floats per element, mirrored as they are copied; used for both positions and normals, so
// the two always agree. `max` is the element limit handed on to the accessor read.
std::vector<glm::vec3> readVec3(const Document& doc, int accessor, const std::string& what, std::size_t max) {
  const std::vector<float> f = readFloats(doc, accessor, {TINYGLTF_TYPE_VEC3, {kFloat}, max}, what);
  std::vector<glm::vec3> out(f.size() / 3);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = mirror(glm::vec3(f[3 * i], f[3 * i + 1], f[3 * i + 2]));
  return out;
}

// Builds one Model from one parsed document. It serves a single read(), which moves the result
// out, and its running totals hold limits that span all meshes and clips.
class Reader {
 public:
  // Only a reference is kept, so the document must outlive the reader.
  explicit Reader(const Document& doc) : doc_(doc) {}

  // The order matters: joints, meshes and clips all translate node numbers through newIndex_,
  // which orderNodes fills, and materials look up textureOf_, so the images must be placed before
  // any mesh is read. The images are moved out of the caller's map.
  Model read(std::map<int, RgbImage>& images) {
    refuseCompression(doc_);
    orderNodes();
    // Gaps in the image numbers close up: with only images 0 and 2 decoded, they become textures 0
    // and 1.
    for (auto& [index, image] : images) {
      textureOf_[index] = static_cast<int>(out_.textures.size());
      out_.textures.push_back(std::move(image));
    }
    // Meshes are read through the nodes that place them. A mesh used by two nodes is copied twice
    // and counts twice towards the limits; one that no node uses is left out.
    for (std::size_t n = 0; n < doc_.nodes.size(); ++n)
      if (doc_.nodes[n].mesh >= 0) readMeshNode(static_cast<int>(n));
    if (out_.meshes.empty()) throw ModelError("the model has no triangles");
    for (std::size_t a = 0; a < doc_.animations.size(); ++a) readClip(doc_.animations[a], a);
    return std::move(out_);
  }

 private:
  // Parents first, each node reached once from the roots: a node with two parents or a loop of
  // nodes is refused.
  void orderNodes() {
    const std::size_t count = doc_.nodes.size();
    if (count > ModelLimits::kMaxNodes) throw ModelError("the model has more nodes than the limit");
    // -1 marks a node that nothing has claimed as a child yet; those still at -1 after the loop
    // are the roots.
    std::vector<int> parent(count, -1);
    for (std::size_t n = 0; n < count; ++n)
      for (int child : doc_.nodes[n].children) {
        if (child < 0 || static_cast<std::size_t>(child) >= count) throw ModelError("a node names a missing child");
        // Also catches a child listed twice by the same parent, and a node listing itself.
        if (parent[child] != -1 || child == static_cast<int>(n)) throw ModelError("a node has two parents");
        parent[child] = static_cast<int>(n);
      }
    std::deque<int> queue;
    for (std::size_t n = 0; n < count; ++n)
      if (parent[n] < 0) queue.push_back(static_cast<int>(n));
    // From the document's node number to the place in Model::nodes. If node 1 is the parent of
    // node 0, node 1 gets place 0 and node 0 gets place 1.
    newIndex_.assign(count, -1);
    while (!queue.empty()) {
      const int n = queue.front();
      queue.pop_front();
      newIndex_[n] = static_cast<int>(out_.nodes.size());
      // A child enters the queue only after its parent has been placed, so the parent's new index
      // is already known here.
      out_.nodes.push_back(node(doc_.nodes[n], parent[n] < 0 ? -1 : newIndex_[parent[n]]));
      for (int child : doc_.nodes[n].children) queue.push_back(child);
    }
    // Every node in a loop has a parent, so none of them is ever queued as a root and the total
    // falls short.
    if (out_.nodes.size() != count) throw ModelError("the model's nodes form a loop");
  }

  // Takes the placement from a 16-number matrix when there is one, else from whichever of
  // translation, rotation and scale are given; absent ones keep ModelNode's defaults. `parent` is
  // already a new index.
  static ModelNode node(const tinygltf::Node& from, int parent) {
    ModelNode n;
    n.parent = parent;
    n.name = from.name;
    if (from.matrix.size() == 16) {
      glm::mat4 m;
      // glTF stores matrices by column, as glm does: number 12 lands in m[3][0], the x of the
      // translation.
      for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = static_cast<float>(from.matrix[i]);
      glm::vec3 skew;
      glm::vec4 perspective;
      // Skew and perspective are split off and dropped, because a ModelNode can hold only
      // translation, rotation and scale.
      if (!glm::decompose(m, n.scale, n.rotation, n.translation, skew, perspective))
        throw ModelError("a node's matrix is not a placement");
    } else {
      if (from.translation.size() == 3)
        n.translation = glm::vec3(from.translation[0], from.translation[1], from.translation[2]);
      // glTF writes a quaternion as x, y, z, w while glm's constructor wants w first, hence index
      // 3 before 0.
      if (from.rotation.size() == 4)
        n.rotation =
            glm::normalize(glm::quat(static_cast<float>(from.rotation[3]), static_cast<float>(from.rotation[0]),
                                     static_cast<float>(from.rotation[1]), static_cast<float>(from.rotation[2])));
      if (from.scale.size() == 3) n.scale = glm::vec3(from.scale[0], from.scale[1], from.scale[2]);
    }
    // One dot product tests all the parts: an infinity or NaN in any of them makes the sum
    // non-finite. Finite values so large that their squares overflow a float are refused as well.
    const glm::vec4 all(n.translation, n.scale.x + n.scale.y + n.scale.z);
    if (!std::isfinite(glm::dot(all, all)) || !std::isfinite(glm::dot(n.rotation, n.rotation)))
      throw ModelError("a node's placement is not finite");
    // The scale is left alone, as mirroring x does not change it.
    n.translation = mirror(n.translation);
    n.rotation = mirror(n.rotation);
    return n;
  }

  // Called for each skinned mesh node. The first call reads the skin, later ones only check that
  // they name the same one, as Model has room for a single list of joints.
  void readSkin(int index) {
    if (skin_ >= 0) {
      if (index != skin_) throw ModelError("the model has more than one skin");
      return;
    }
    if (static_cast<std::size_t>(index) >= doc_.skins.size()) throw ModelError("a mesh names a missing skin");
    const tinygltf::Skin& skin = doc_.skins[static_cast<std::size_t>(index)];
    if (skin.joints.empty()) throw ModelError("the skin has no joints");
    if (skin.joints.size() > static_cast<std::size_t>(ModelLimits::kMaxJoints))
      throw ModelError("the skin has " + std::to_string(skin.joints.size()) + " joints, more than " +
                       std::to_string(ModelLimits::kMaxJoints));
    for (int joint : skin.joints) {
      if (joint < 0 || static_cast<std::size_t>(joint) >= doc_.nodes.size())
        throw ModelError("a joint names a missing node");
      // Kept in the skin's own order, because the joint numbers in the vertices index this list,
      // not the nodes.
      out_.joints.push_back(newIndex_[joint]);
    }
    // Identity matrices stand when the skin gives none, so there is one per joint either way.
    out_.inverseBinds.assign(skin.joints.size(), glm::mat4(1.0f));
    if (skin.inverseBindMatrices >= 0) {
      const auto f = readFloats(doc_, skin.inverseBindMatrices, {TINYGLTF_TYPE_MAT4, {kFloat}, skin.joints.size()},
                                "the skin's inverse bind matrices");
      if (f.size() != 16 * skin.joints.size()) throw ModelError("the skin has too few inverse bind matrices");
      for (std::size_t j = 0; j < skin.joints.size(); ++j)
        out_.inverseBinds[j] = mirror(glm::make_mat4(f.data() + 16 * j));
    }
    skin_ = index;
  }

  void readMeshNode(int n) {
    const tinygltf::Node& node = doc_.nodes[static_cast<std::size_t>(n)];
    if (static_cast<std::size_t>(node.mesh) >= doc_.meshes.size()) throw ModelError("a node names a missing mesh");
    // The skin comes before the primitives: readSkinning checks each vertex's joint numbers
    // against out_.joints.
    if (node.skin >= 0) readSkin(node.skin);
    const tinygltf::Mesh& mesh = doc_.meshes[static_cast<std::size_t>(node.mesh)];
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
      readPrimitive(mesh.primitives[p], node.skin >= 0, newIndex_[n],
                    "mesh " + std::to_string(node.mesh) + " primitive " + std::to_string(p));
  }

  // The accessor number of the named attribute, or -1 when the primitive lacks it.
  int attribute(const tinygltf::Primitive& p, const char* name) const {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
  }

  // Each primitive becomes a ModelMesh of its own. The number of positions sets the vertex count,
  // and normals, texture coordinates, joints and weights are all made to match it, since the
  // painter reads them with one shared index.
  void readPrimitive(const tinygltf::Primitive& p, bool skinned, int node, const std::string& where) {
    // A mode of -1 means none was set, which glTF takes as triangles.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) throw ModelError(where + ": only triangles are drawn");
    if (!p.targets.empty()) throw ModelError(where + ": morph targets are not supported");
    ModelMesh m;
    m.node = node;
    // What earlier primitives have left of the limit for the whole model.
    const std::size_t room = ModelLimits::kMaxVertices - vertices_;
    const int position = attribute(p, "POSITION");
    if (position < 0) throw ModelError(where + ": no positions");
    m.positions = readVec3(doc_, position, where + " positions", room);
    const std::size_t count = m.positions.size();
    vertices_ += count;
    const int normal = attribute(p, "NORMAL");
    m.normals = normal >= 0 ? readVec3(doc_, normal, where + " normals", count) : std::vector<glm::vec3>();
    // Covers both missing normals and a list of the wrong length; either way there is one normal
    // per vertex afterwards.
    if (m.normals.size() != count) m.normals = flatNormals(m);
    readTexture(p, m, where, count);
    // Joints and weights stay empty otherwise, and that emptiness is how the painter knows to
    // place the mesh by its node instead.
    if (skinned) readSkinning(p, m, where, count);
    readTriangles(p, m, where, count);
    out_.meshes.push_back(std::move(m));
  }

  // Gives every vertex the same upward normal; nothing is worked out from the triangles.
  static std::vector<glm::vec3> flatNormals(const ModelMesh& m) {
    return std::vector<glm::vec3>(m.positions.size(), glm::vec3(0, 1, 0));
  }

  void readTexture(const tinygltf::Primitive& p, ModelMesh& m, const std::string& where, std::size_t count) {
    if (p.material >= 0) {
      if (static_cast<std::size_t>(p.material) >= doc_.materials.size()) throw ModelError(where + ": no such material");
      const tinygltf::Material& material = doc_.materials[static_cast<std::size_t>(p.material)];
      m.unlit = material.extensions.count("KHR_materials_unlit") > 0;
      const auto& pbr = material.pbrMetallicRoughness;
      if (pbr.baseColorFactor.size() == 4)
        m.colour = glm::clamp(
            glm::vec4(pbr.baseColorFactor[0], pbr.baseColorFactor[1], pbr.baseColorFactor[2], pbr.baseColorFactor[3]),
            0.0f, 1.0f);
      const int t = pbr.baseColorTexture.index;
      if (t >= 0) {
        if (static_cast<std::size_t>(t) >= doc_.textures.size()) throw ModelError(where + ": no such texture");
        // A texture names an image by number. The lookup fails when that image was not decoded or
        // the texture names none.
        auto it = textureOf_.find(doc_.textures[static_cast<std::size_t>(t)].source);
        if (it == textureOf_.end()) throw ModelError(where + ": its texture has no PNG image");
        // The mesh keeps one set of coordinates, TEXCOORD_0, so a texture laid out by another set
        // would be drawn wrongly.
        if (pbr.baseColorTexture.texCoord != 0)
          throw ModelError(where + ": only the first texture coordinates are read");
        m.texture = it->second;
      }
    }
    const int uv = attribute(p, "TEXCOORD_0");
    // Zeros rather than an empty list, because the painter reads uvs[i] for every vertex, textured
    // or not.
    if (uv < 0) return m.uvs.assign(count, glm::vec2(0)), void();
    const auto f =
        readFloats(doc_, uv, {TINYGLTF_TYPE_VEC2, {kFloat, kUByte, kUShort}, count}, where + " texture coordinates");
    if (f.size() != 2 * count) throw ModelError(where + ": texture coordinates for too few vertices");
    m.uvs.resize(count);
    for (std::size_t i = 0; i < count; ++i) m.uvs[i] = {f[2 * i], f[2 * i + 1]};
  }

  // Fills joints and weights with four entries per vertex, ready for the painter: every joint
  // number is within the skin, and the weights are scaled to add up to 1.
  void readSkinning(const tinygltf::Primitive& p, ModelMesh& m, const std::string& where, std::size_t count) {
    const int joints = attribute(p, "JOINTS_0"), weights = attribute(p, "WEIGHTS_0");
    if (joints < 0 || weights < 0) throw ModelError(where + ": a skinned mesh without joints or weights");
    const auto j = readIndices(doc_, joints, {TINYGLTF_TYPE_VEC4, {kUByte, kUShort}, count}, where + " joints");
    const auto w =
        readFloats(doc_, weights, {TINYGLTF_TYPE_VEC4, {kFloat, kUByte, kUShort}, count}, where + " weights");
    if (j.size() != 4 * count || w.size() != 4 * count)
      throw ModelError(where + ": joints or weights for too few vertices");
    m.joints.resize(count);
    m.weights.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      glm::vec4 weight(w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]);
      for (int k = 0; k < 4; ++k) {
        // Checked even where the weight is zero, so no stored joint number can lie outside the
        // skin.
        if (j[4 * i + k] >= out_.joints.size()) throw ModelError(where + ": a vertex names a joint the skin lacks");
        // Fits a byte, as the skin has at most 64 joints and the number was just checked against
        // them.
        m.joints[i][k] = static_cast<std::uint8_t>(j[4 * i + k]);
        weight[k] = std::max(weight[k], 0.0f);
      }
      const float total = weight.x + weight.y + weight.z + weight.w;
      // Weights (0.5, 0.25, 0, 0) add up to 0.75 and become about (0.67, 0.33, 0, 0). When all are
      // zero the vertex follows its first joint alone, which avoids a division by zero.
      m.weights[i] = total > 0 ? weight / total : glm::vec4(1, 0, 0, 0);
    }
  }

  void readTriangles(const tinygltf::Primitive& p, ModelMesh& m, const std::string& where, std::size_t count) {
    const std::size_t room = ModelLimits::kMaxIndices - indices_;
    if (p.indices >= 0) {
      m.indices = readIndices(doc_, p.indices,
                              {TINYGLTF_TYPE_SCALAR, {kUByte, kUShort, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT}, room},
                              where + " indices");
    } else {
      // Without indices the vertices are taken in order, three to a triangle, and each counts as
      // one index towards the limit.
      if (count > room) throw ModelError(where + ": more triangles than the limit");
      m.indices.resize(count);
      for (std::size_t i = 0; i < count; ++i) m.indices[i] = static_cast<std::uint32_t>(i);
    }
    if (m.indices.size() % 3 != 0) throw ModelError(where + ": the indices do not make whole triangles");
    // The range check that ModelMesh::indices promises to its users; it has to come before the
    // mesh is stored.
    for (std::uint32_t i : m.indices)
      if (i >= count)
        throw ModelError(where + ": an index is out of range (" + std::to_string(i) + " of " + std::to_string(count) +
                         " vertices)");
    // Mirroring x turns each triangle's corners the other way round, so two are swapped to restore
    // the facing: (0, 1, 2) becomes (0, 2, 1). Stepping by three stays in bounds because the size
    // was checked above.
    for (std::size_t t = 0; t < m.indices.size(); t += 3) std::swap(m.indices[t + 1], m.indices[t + 2]);
    indices_ += m.indices.size();
  }

  void readClip(const tinygltf::Animation& a, std::size_t number) {
    ModelClip clip;
    // Unnamed clips are named by their number, counted from zero, so the third becomes "clip2".
    clip.name = a.name.empty() ? "clip" + std::to_string(number) : a.name;
    const std::string where = "clip " + clip.name;
    for (const tinygltf::AnimationChannel& c : a.channels) {
      if (c.target_path == "weights") continue;  // morph weights: no morph targets are drawn
      if (c.target_node < 0 || static_cast<std::size_t>(c.target_node) >= doc_.nodes.size())
        throw ModelError(where + ": a channel names a missing node");
      if (c.sampler < 0 || static_cast<std::size_t>(c.sampler) >= a.samplers.size())
        throw ModelError(where + ": a channel names a missing sampler");
      ModelTrack track;
      track.node = newIndex_[c.target_node];
      if (c.target_path == "translation")
        track.path = TrackPath::Translation;
      else if (c.target_path == "rotation")
        track.path = TrackPath::Rotation;
      else if (c.target_path == "scale")
        track.path = TrackPath::Scale;
      else
        throw ModelError(where + ": a channel moves \"" + c.target_path.substr(0, 40) + "\"");
      readKeys(a.samplers[static_cast<std::size_t>(c.sampler)], track, where);
      clip.length = std::max(clip.length, track.times.back());
      clip.tracks.push_back(std::move(track));
    }
    // A clip is kept even when all its channels were skipped; it then has no tracks and a length
    // of 0.
    out_.clips.push_back(std::move(clip));
  }

  void readKeys(const tinygltf::AnimationSampler& s, ModelTrack& track, const std::string& where) {
    const std::size_t room = ModelLimits::kMaxKeys - keys_;
    track.times = readFloats(doc_, s.input, {TINYGLTF_TYPE_SCALAR, {kFloat}, room}, where + " key times");
    keys_ += track.times.size();
    // Equal times are refused as well as falling ones. The comparison is negated so that a NaN
    // after the first key fails it too.
    for (std::size_t i = 0; i < track.times.size(); ++i)
      if (track.times[i] < 0 || (i > 0 && !(track.times[i] > track.times[i - 1])))
        throw ModelError(where + ": key times do not rise");
    const bool cubic = s.interpolation == "CUBICSPLINE";
    // Any other interpolation counts as linear, cubic included.
    track.step = s.interpolation == "STEP";
    const bool rotation = track.path == TrackPath::Rotation;
    const int width = rotation ? 4 : 3;
    const std::size_t perKey = cubic ? 3 : 1;
    const auto f = readFloats(
        doc_, s.output, {rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, {kFloat}, track.times.size() * perKey},
        where + " key values");
    if (f.size() != track.times.size() * perKey * width) throw ModelError(where + ": fewer key values than key times");
    for (std::size_t k = 0; k < track.times.size(); ++k) {
      // Cubic keys hold three entries each: the tangent in, the value and the tangent out. For key
      // 2 of a translation the value starts at float (2 * 3 + 1) * 3 = 21.
      const float* v =
          f.data() + (k * perKey + (cubic ? 1 : 0)) * width;  // a cubic key's value sits between its tangents
      if (rotation) {
        glm::quat q = glm::quat(v[3], v[0], v[1], v[2]);
        // Tested before normalising, which needs a length above zero; written so that NaN is
        // refused too.
        if (!(glm::dot(q, q) > 0)) throw ModelError(where + ": a rotation key is not a rotation");
        q = mirror(glm::normalize(q));
        track.values.emplace_back(q.x, q.y, q.z, q.w);
      } else {
        const glm::vec3 value(v[0], v[1], v[2]);
        // Only translations are mirrored, in step with how node() treats a node's resting scale.
        track.values.emplace_back(track.path == TrackPath::Translation ? mirror(value) : value, 0.0f);
      }
    }
  }

  const Document& doc_;
  Model out_;
  // Both maps go from the document's numbering to the model's: newIndex_ for nodes, textureOf_ for
  // images.
  std::vector<int> newIndex_;
  std::map<int, int> textureOf_;
  int skin_ = -1;
  // Running totals over the whole model, subtracted from the limits to find the room left for the
  // next read.
  std::size_t vertices_ = 0, indices_ = 0, keys_ = 0;
};

}  // namespace

Model readModel(std::span<const std::uint8_t> glb) {
  // Has to run before the loader sees the bytes, as it is what bounds the JSON's nesting.
  checkGlbContainer(glb);
  tinygltf::TinyGLTF loader;
  std::map<int, RgbImage> images;
  loader.SetImageLoader(decodeImage, &images);
  loader.SetFsCallbacks({noFile, samePath, readNoFile, writeNoFile, nullptr});
  Document doc;
  std::string error, warning;
  if (!loader.LoadBinaryFromMemory(&doc, &error, &warning, glb.data(), static_cast<unsigned>(glb.size()), "")) {
    // Trailing spaces and line ends are cut and the text is held to 300 characters. If it is
    // nothing but blanks, end is npos, end + 1 wraps to 0 and the message is empty.
    const auto end = error.find_last_not_of(" \n");
    throw ModelError(error.empty() ? "not a readable glTF document"
                                   : error.substr(0, std::min<std::size_t>(end + 1, 300)));
  }
  return Reader(doc).read(images);
}

Model readModelFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelError("cannot open the file");
  in.seekg(0, std::ios::end);
  // A failed tellg gives -1, taken as an empty file. The size is held to the limit before any
  // memory is set aside for it.
  const auto size = static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0));
  if (size > ModelLimits::kMaxFileBytes) throw ModelError("the file is larger than the limit");
  in.seekg(0);
  std::vector<std::uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  return readModel(bytes);
}

// With several clips of one name the first wins. The pointer leads into `clips`, so it lasts only
// while that list is unchanged.
const ModelClip* Model::clip(std::string_view name) const {
  for (const ModelClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

std::size_t Model::triangles() const {
  std::size_t count = 0;
  for (const ModelMesh& m : meshes) count += m.indices.size() / 3;
  return count;
}

}  // namespace fc::host
