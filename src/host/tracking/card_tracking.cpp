// The scene's card-recognition settings (card_tracking.h). Read by the recogniser's source when
// it prepares a scene's cards; the headless tracker of session scripts ignores them.
#include "host/tracking/card_tracking.h"

#include "host/loop/host.h"
#include "host/loop/log.h"

namespace fc::host {

void CardTracking::OnCreate() {
  auto checked = [&](int& value, int fallback, const char* what) {
    if (value >= 2 && value <= 120) return;
    Host::current().log().error(gameObject().name() + ": CardTracking." + what + " " + std::to_string(value) +
                                " is out of range (2 to 120); " + std::to_string(fallback) + " is used");
    value = fallback;
  };
  checked(foundAfter_, kDefaultFoundAfter, "foundAfter");
  checked(lostAfter_, kDefaultLostAfter, "lostAfter");
}

void CardTracking::Describe(Schema& schema) {
  schema.field("foundAfter", foundAfter_);
  schema.field("lostAfter", lostAfter_);
}

void CardTracking::DumpState(StateWriter& out) const {
  out.write("foundAfter", static_cast<double>(foundAfter_));
  out.write("lostAfter", static_cast<double>(lostAfter_));
}

}  // namespace fc::host
