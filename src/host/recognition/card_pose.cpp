// Card poses in the engine's frame (card_pose.h). The camera's y flips (down to up) and the
// card's model axes are relabelled (x stays, the face's normal becomes y, the image's up becomes
// z); each is a reflection, so together they leave a proper rotation.
#include "host/recognition/card_pose.h"

#include <opencv2/calib3d.hpp>

namespace fc::host {

// The flip S = diag(-1, 1, 1) applied on both sides, S R S, keeps the rotation proper: the same
// angle the other way about the flipped axis. The card's own x flips with the camera's, which
// takes its left edge to the right, where the mirror shows it.
CardPose MirroredPose(const CardPose& pose) {
  return {{pose.rotation.x, -pose.rotation.y, -pose.rotation.z},
          {-pose.translation.x, pose.translation.y, pose.translation.z}};
}

void MirrorToShown(PictureReport& report, int width) {
  const float right = static_cast<float>(width - 1);
  for (CardReport& card : report.found) {
    const auto c = card.corners;  // top left, top right, bottom right, bottom left
    const auto flip = [right](glm::vec2 p) { return glm::vec2(right - p.x, p.y); };
    card.corners = {flip(c[1]), flip(c[0]), flip(c[3]), flip(c[2])};
    if (card.pose) card.pose = MirroredPose(*card.pose);
  }
}

EnginePose CardPoseInWorld(const CardPose& pose, glm::vec3 cameraPosition, glm::quat cameraRotation) {
  cv::Matx33d r;
  cv::Rodrigues(cv::Vec3d(pose.rotation.x, pose.rotation.y, pose.rotation.z), r);
  // In the camera: engine = F * opencv, with F = diag(1, -1, 1). Card: model = A * local, with
  // local (x, y, z) = (x, -model z, -model y), A its own inverse.
  const cv::Matx33d flip(1, 0, 0, 0, -1, 0, 0, 0, 1), relabel(1, 0, 0, 0, 0, -1, 0, -1, 0);
  const cv::Matx33d q = flip * r * relabel;
  glm::mat3 m;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m[col][row] = static_cast<float>(q(row, col));  // glm is column-major
  const glm::vec3 t(static_cast<float>(pose.translation[0]), static_cast<float>(-pose.translation[1]),
                    static_cast<float>(pose.translation[2]));
  return {cameraPosition + cameraRotation * t, glm::normalize(cameraRotation * glm::quat_cast(m))};
}

}  // namespace fc::host
