#pragma once
// A model's pose: each node's placement at some moment of some clips, blended, and the matrices
// that skin its vertices. Quaternions are blended by normalised linear interpolation (square
// roots only, no sines), so a pose is the same on every compiler.
#include <span>
#include <vector>

#include "host/models/model.h"

namespace fc::host {

struct NodePose {
  glm::vec3 translation;
  glm::quat rotation;
  glm::vec3 scale;
};
using Pose = std::vector<NodePose>;

struct ClipMoment {
  const ModelClip* clip;
  double time;   // seconds into the clip, within its length
  float weight;  // how much it counts beside the others
};

Pose restPose(const Model& model);
// The clips' weighted average (a clip of weight 0 adds nothing); nodes no clip moves keep `pose`.
void applyClips(Pose& pose, std::span<const ClipMoment> clips);
// Moves `pose` toward `target` by `amount` (0 keeps it, 1 gives the target).
void blendToward(Pose& pose, const Pose& target, float amount);

std::vector<glm::mat4> nodeMatrices(const Model& model, const Pose& pose);  // in the model's space
// Each joint's node matrix times its inverse bind matrix: bind-pose vertices to their place now.
std::vector<glm::mat4> jointMatrices(const Model& model, const std::vector<glm::mat4>& nodes);

}  // namespace fc::host
