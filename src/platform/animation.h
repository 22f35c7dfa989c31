#pragma once
// Animation as the system sees it.
//
//   StateAnimator  a model's state machine as far as the system drives it: whole-number
//                  parameters by name, which the model's states react to
//   ClipPlayer     named clips of known lengths on layers: play, cross-fade, queued cross-fade,
//                  stop; several clips may play at once, each with a weight
//
// Clip times run on the virtual clock: after each frame (the after-frame slot, beside the
// audio) every shown player moves on by one frame time, so a clip started in a frame has run one
// frame time when the frame ends. Hiding a player's object stops its clips. Every call here is
// made on the main thread.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace fc {

namespace host {
class AnimationClock;
}

struct AnimatorParameter {
  std::string name;
  int value = 0;
};

// Scene files list the parameters by name ("parameters": ["Move"]); each starts at 0. Setting
// one the animator does not have is an error line and changes nothing, as a misspelt name would.
class StateAnimator : public Component {
 public:
  void setInteger(std::string_view name, int value);
  int integer(std::string_view name) const;  // 0 for a parameter it does not have
  bool hasParameter(std::string_view name) const;

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;  // each parameter by its name

 private:
  std::vector<AnimatorParameter> parameters_;  // in the scene's order
};

// A clip as a scene file declares it: "NAME:SECONDS", then optionally ":loop" and ":layerN"
// (layer 0 unless given), e.g. "walk:1.2:loop" or "wave:0.8:layer1".
struct Clip {
  std::string name;
  float length = 0;  // seconds; a clip that does not loop ends after it
  int layer = 0;
  bool loop = false;
  bool operator==(const Clip&) const = default;
};

// Clips are named by their declared names; naming one the player does not have is an error
// line and changes nothing.
class ClipPlayer : public Component {
 public:
  // From its start at full weight; the other clips of its layer stop.
  bool play(std::string_view clip);
  // Fades the clip in over `seconds` (starting it from its start unless it plays already) while
  // the other clips of its layer fade out and stop; 0 seconds switches at once.
  bool crossFade(std::string_view clip, float seconds);
  // Waits until no clip plays (this one included, so a clip can follow itself), then fades the
  // clip in from its start over `seconds`; queued clips start in the order queued, each once
  // the ones before it have ended. With nothing playing it starts at once.
  bool queueCrossFade(std::string_view clip, float seconds);
  void stopAll();  // the queue too

  bool isPlaying(std::string_view clip) const;
  std::vector<std::string> playing() const;   // in declared order
  float time(std::string_view clip) const;    // seconds into the clip; 0 when stopped
  float weight(std::string_view clip) const;  // 0 to 1; 0 when stopped
  std::size_t queued() const { return queue_.size(); }
  const std::vector<Clip>& clips() const { return clips_; }

  void OnCreate() override;
  void OnDisabled() override;
  ~ClipPlayer() override;
  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;  // `playing` and `queued`: clip names

 private:
  friend class host::AnimationClock;
  void advance(float seconds);  // the clock's step (host)

  struct State {
    bool playing = false;
    double time = 0;
    float weight = 1;
    // A fade moves the weight evenly from `fadeFrom` to `fadeTo` over `fadeLength` seconds.
    float fadeFrom = 0, fadeTo = 1, fadeLength = 0;
    double fadeTime = 0;
  };
  struct Queued {
    std::size_t clip;
    float seconds;
  };
  std::size_t indexOf(std::string_view clip) const;  // npos when absent
  std::size_t find(std::string_view clip) const;     // the same, with an error line
  void start(std::size_t clip, float fadeSeconds);
  static void fade(State& state, float to, float seconds);
  void startQueued();

  std::vector<Clip> clips_;
  std::vector<State> states_;
  std::deque<Queued> queue_;
};

template <>
struct SceneCodec<std::vector<AnimatorParameter>> {
  static bool decode(const SceneValue& v, const SceneContext&, std::vector<AnimatorParameter>& out, std::string& e);
};
template <>
struct SceneCodec<std::vector<Clip>> {
  static bool decode(const SceneValue& v, const SceneContext&, std::vector<Clip>& out, std::string& e);
};

}  // namespace fc
