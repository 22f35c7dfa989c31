// Card poses in the engine's frame (card_pose.h). The camera's y flips (down to up) and the
// card's model axes are relabelled (x stays, the face's normal becomes y, the image's up becomes
// z); each is a reflection, so together they leave a proper rotation.
#include "host/recognition/card_pose.h"

#include <opencv2/calib3d.hpp>

namespace fc::host {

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
