// The image tracker: stands in for the phone's image-recognition package. It does not look at
// camera pictures itself; found and lost events come from a queue (the session script and the
// tracking sources fill it) and are raised in the frame's tracking step, in queue order, each
// checked against the target's state so that found and lost alternate for every card target.
// Limits: a script names a target by its object name, which must be unique among the live card
// targets; a tracking source gives the target's object itself.
// Depends on: the world (the live components), the host's tracking slot and its log.
#include "host/tracking/tracker.h"

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/world/world.h"

namespace fc::host {

void TrackingAccess::raise(CardTarget& target, TrackingEvent event) {
  // Handlers may attach more handlers; those wait for the next notification.
  if (event == TrackingEvent::Found) {
    target.tracked_ = true;
    target.gameObject().setActive(true);
    const std::size_t count = target.found_.size();
    for (std::size_t i = 0; i < count; ++i) target.found_[i]();
    return;
  }
  target.tracked_ = false;
  const std::size_t count = target.lost_.size();
  for (std::size_t i = 0; i < count; ++i) target.lost_[i]();
  if (target.showWhileTracked_) target.gameObject().setActive(false);
}

Tracker::Tracker(Host& host) : host_(host) {
  host_.addHook(Host::Slot::Tracking, *this, [this] { raiseQueued(); });
}

void Tracker::queue(TrackingEvent event, std::string targetName, std::string where, Failure fail) {
  queue_.push_back({event, std::nullopt, std::move(targetName), std::move(where), std::move(fail)});
}

void Tracker::queue(TrackingEvent event, GameObject target, std::string targetName, std::string where, Failure fail) {
  queue_.push_back({event, target, std::move(targetName), std::move(where), std::move(fail)});
}

void Tracker::raiseQueued() {
  for (std::size_t i = 0; i < sources_.size(); ++i) sources_[i]->poll(*this);
  std::vector<Queued> due;
  due.swap(queue_);
  for (const Queued& queued : due) raiseOne(queued);
}

void Tracker::raiseOne(const Queued& queued) {
  const bool found = queued.event == TrackingEvent::Found;
  const std::string what = (found ? "found " : "lost ") + queued.targetName + ": ";
  auto fail = [&](const std::string& reason) {
    if (queued.fail)
      queued.fail(queued.where, what + reason);
    else
      host_.log().error(queued.where + ": " + what + reason);
  };
  std::vector<CardTarget*> targets = targetsOf(queued);
  if (targets.empty()) return fail("no card target has that name");
  if (targets.size() > 1) return fail(std::to_string(targets.size()) + " card targets have that name");
  CardTarget& target = *targets.front();
  if (found && target.isTracked()) return fail("the card is already tracked");
  if (!found && !target.isTracked()) return fail("the card is not tracked");
  TrackingAccess::raise(target, queued.event);
}

std::vector<CardTarget*> Tracker::targetsOf(const Queued& queued) {
  std::vector<CardTarget*> out;
  for (CardTarget* target : host_.world().allOf<CardTarget>()) {
    if (ComponentAccess::destroyed(*target)) continue;
    const bool wanted =
        queued.object ? target->gameObject() == *queued.object : target->gameObject().name() == queued.targetName;
    if (wanted) out.push_back(target);
  }
  return out;
}

}  // namespace fc::host
