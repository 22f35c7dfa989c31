/*
 * Found handlers write the newest card into a shared record, and the per-frame pass reads that
 * record and copies the card's pose while it is tracked. The handlers hold the record weakly, so
 * one that fires after this component is gone does nothing.
 */
#include "cards/follow_card.h"

#include "cards/listed_target.h"
#include "platform/required.h"

namespace fc {

void FollowCard::OnCreate() {
  // Written as a negated range so that NaN fails it too; takePose divides by this width.
  if (!(designWidth > 0 && designWidth <= 1000)) {
    LogError(typeName() + " on " + gameObject().name() + ": designWidth " + FormatNumber(designWidth) +
             " is out of range (above 0, at most 1000); 1 is used");
    designWidth = 1;
  }
  if (targets.empty()) LogUnset(*this, "targets");
  std::weak_ptr<Followed> followed = followed_;
  for (GameObject object : targets) {
    CardTarget* target = ListedTarget(*this, object);
    if (!target) continue;
    target->onFound([followed, object] {
      if (auto f = followed.lock()) *f = {object, Ref<CardTarget>(object)};
    });
  }
}

void FollowCard::OnFrame() {
  const CardTarget* card = followed_->target.get();
  if (card && card->isTracked()) takePose(*card);
}

void FollowCard::takePose(const CardTarget& card) const {
  const GameObject self = gameObject();
  const GameObject target = card.gameObject();
  // A card 2 wide with designWidth 0.5 gives scale 4, so an offset of 0.1 becomes 0.4 before it is
  // turned into the card's axes.
  const auto scale = static_cast<float>(card.width() / designWidth);
  const Quat rotation = target.rotation();
  self.setPosition(target.position() + rotation * (offset * scale));
  self.setRotation(rotation);
  self.setLocalScale({scale, scale, scale});
}

GameObject FollowCard::following() const { return followed_->object; }

void FollowCard::Describe(Schema& s) {
  s.field("targets", targets);
  s.field("offset", offset);
  s.field("designWidth", designWidth);
}

void FollowCard::DumpState(StateWriter& w) const { w.write("following", std::string_view(following().name())); }

}  // namespace fc
