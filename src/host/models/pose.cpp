// Sampling and blending clips into a pose (see pose.h).
#include "host/models/pose.h"

#include <algorithm>
#include <cmath>

namespace fc::host {
namespace {

glm::quat mix(glm::quat from, glm::quat to, float amount) {
  if (glm::dot(from, to) < 0) to = -to;  // the shorter way round
  const glm::quat q = from * (1 - amount) + to * amount;
  const float length = std::sqrt(glm::dot(q, q));
  return length > 0 ? q / length : from;
}

glm::vec4 sample(const ModelTrack& track, double time) {
  const auto& t = track.times;
  if (time <= t.front()) return track.values.front();
  if (time >= t.back()) return track.values.back();
  const auto next =
      static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), static_cast<float>(time)) - t.begin());
  const std::size_t before = next - 1;
  if (track.step || next >= t.size()) return track.values[before];
  const float amount = static_cast<float>((time - t[before]) / (t[next] - t[before]));
  const glm::vec4 &a = track.values[before], &b = track.values[next];
  if (track.path != TrackPath::Rotation) return a + (b - a) * amount;
  const glm::quat q = mix(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), amount);
  return {q.x, q.y, q.z, q.w};
}

void place(NodePose& node, TrackPath path, const glm::vec4& value, float amount) {
  switch (path) {
    case TrackPath::Translation:
      node.translation += (glm::vec3(value) - node.translation) * amount;
      break;
    case TrackPath::Scale:
      node.scale += (glm::vec3(value) - node.scale) * amount;
      break;
    case TrackPath::Rotation:
      node.rotation = mix(node.rotation, glm::quat(value.w, value.x, value.y, value.z), amount);
      break;
  }
}

}  // namespace

Pose restPose(const Model& model) {
  Pose pose;
  pose.reserve(model.nodes.size());
  for (const ModelNode& n : model.nodes) pose.push_back({n.translation, n.rotation, n.scale});
  return pose;
}

// A running weighted average: the k-th clip moves what the ones before made by its share of the
// weight so far, which leaves every clip counting by its weight.
void applyClips(Pose& pose, std::span<const ClipMoment> clips) {
  float total = 0;
  for (const ClipMoment& moment : clips) {
    if (!moment.clip || !(moment.weight > 0)) continue;
    total += moment.weight;
    const float share = moment.weight / total;
    for (const ModelTrack& track : moment.clip->tracks)
      place(pose[static_cast<std::size_t>(track.node)], track.path, sample(track, moment.time), share);
  }
}

void blendToward(Pose& pose, const Pose& target, float amount) {
  for (std::size_t i = 0; i < pose.size() && i < target.size(); ++i) {
    pose[i].translation += (target[i].translation - pose[i].translation) * amount;
    pose[i].scale += (target[i].scale - pose[i].scale) * amount;
    pose[i].rotation = mix(pose[i].rotation, target[i].rotation, amount);
  }
}

std::vector<glm::mat4> nodeMatrices(const Model& model, const Pose& pose) {
  std::vector<glm::mat4> out(model.nodes.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const NodePose& p = pose[i];
    glm::mat4 local = glm::mat4_cast(p.rotation);
    for (int c = 0; c < 3; ++c) local[c] *= p.scale[c];
    local[3] = glm::vec4(p.translation, 1);
    const int parent = model.nodes[i].parent;
    out[i] = parent < 0 ? local : out[static_cast<std::size_t>(parent)] * local;
  }
  return out;
}

std::vector<glm::mat4> jointMatrices(const Model& model, const std::vector<glm::mat4>& nodes) {
  std::vector<glm::mat4> out(model.joints.size());
  for (std::size_t j = 0; j < out.size(); ++j)
    out[j] = nodes[static_cast<std::size_t>(model.joints[j])] * model.inverseBinds[j];
  return out;
}

}  // namespace fc::host
