/*
 * Reports scene fields left unset once, then in each frame sets the hint's flag from whether a
 * listed target is tracked.
 */
#include "screens/card_hint.h"

#include "cards/listed_target.h"
#include "platform/required.h"
#include "platform/tracking.h"

namespace fc {

void CardHint::OnFirstFrame() {
  Required(*this, hint, "hint");
  if (targets.empty()) LogUnset(*this, "targets");
  for (GameObject object : targets) ListedTarget(*this, object);
}

void CardHint::OnFrame() {
  // With whileTracked false and no card tracked, false == false shows the hint; a tracked card
  // hides it.
  const bool show = anyTracked() == whileTracked;
  if (hint.activeSelf() != show) hint.setActive(show);
}

bool CardHint::anyTracked() const {
  for (GameObject object : targets) {
    const auto* target = object.getComponent<CardTarget>();
    if (target && target->isTracked()) return true;
  }
  return false;
}

void CardHint::Describe(Schema& s) {
  s.field("hint", hint);
  s.field("targets", targets);
  s.field("whileTracked", whileTracked);
}

}  // namespace fc
