#pragma once
// An animal's reactions: each time it is shown it plays its special clip "teyou" and settles
// into "idle"; whatever collider enters its trigger volume is removed, named in the log, and
// answered with "daoju" before "idle" again.
#include <optional>
#include <string>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace fc {

class AniControl : public Component {
 public:
  std::optional<std::string> AniName;  // the object that entered last; absent until one does
  Ref<ClipPlayer> Ani;                 // set by the scene

  void OnEnabled() override;
  void OnTriggerContact(Collider& other) override;

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  ClipPlayer* player() const;  // an error line when the scene set none
};

}  // namespace fc
