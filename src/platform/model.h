#pragma once
// A 3D model on a scene object: a glTF model of the resource store (PATH.glb), drawn through the
// main camera beside the shapes, posed by its clips.
//
// Which clips show, each frame:
//   - the animator's integer "Move" (a StateAnimator on the object or an ancestor) picks a clip
//     from `moveClips` by its value (["stand", "", "walk"]: 0 stands, 2 walks); a value other
//     than 0 with a clip named for it wins, so an animal walks whatever else plays;
//   - else the clips a ClipPlayer on the object or an ancestor plays, where the model has clips
//     of those names, at the player's times and weights (its fades and queued fades included);
//   - else the clip for "Move" 0, when there is an animator and `moveClips` names one;
//   - else `clip` (by default "idle"), looping.
// A change between these fades over `fade` seconds. Clip times run on the virtual clock, moved on
// after each frame beside the clip players. A model that cannot be read is not drawn (one error
// line names the file and the fault); a clip name the model lacks shows the model at rest (one
// error line too).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace fc {

namespace host {
class AnimationClock;
struct NodePose;
struct Model;
}  // namespace host

// Clip names by the animator's value: a list of texts, "" where a value has none.
struct MoveClips {
  std::vector<std::string> names;
};

class ModelRenderer : public Component {
 public:
  const std::string& model() const { return model_; }
  const std::string& clip() const { return clip_; }
  const std::vector<std::string>& moveClips() const { return moveClips_.names; }
  // What shows now: a clip's name, "player" for the clip player's clips, "" for the rest pose.
  const std::string& showing() const { return showing_; }

  ModelRenderer();
  ~ModelRenderer() override;
  void OnCreate() override;
  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;  // `model` and `showing`

  // The host's: the pose to draw now, for the model this names.
  std::vector<host::NodePose> pose(const host::Model& model);

 private:
  friend class host::AnimationClock;
  void advance(float seconds);
  std::string chooseShowing();
  std::vector<host::NodePose> livePose(const host::Model& model);

  std::string model_;
  std::string clip_ = "idle";
  MoveClips moveClips_;
  float fade_ = 0.25f;

  std::string showing_;
  double time_ = 0;  // into the clip showing, when it is the model's own
  struct Fade;       // the pose faded from, and the seconds left
  std::unique_ptr<Fade> fading_;
  std::vector<std::string> reported_;  // clip names already logged as missing
};

template <>
struct SceneCodec<MoveClips> {
  static bool decode(const SceneValue& v, const SceneContext&, MoveClips& out, std::string& e);
};

}  // namespace fc
