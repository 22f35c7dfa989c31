// The card target component (platform/tracking.h): its settings, checked at creation, and the
// handlers that the tracker (tracker.cpp) calls on found and lost.
// Depends on: the host's log.
#include "host/tracking/tracker.h"

#include "host/loop/host.h"
#include "host/loop/log.h"

namespace fc {

// Registered here, with the tracker's script commands, so that whatever links card targets also
// links the lines that drive them.
static const bool fc_tracking_commands_added = host::AddTrackingCommands();

void CardTarget::onFound(Handler handler) { found_.push_back(std::move(handler)); }
void CardTarget::onLost(Handler handler) { lost_.push_back(std::move(handler)); }

void CardTarget::OnCreate() {
  // Sizes outside these bounds are refused with an error line and the default kept.
  auto checked = [&](double& value, double fallback, double most, const char* what) {
    if (value > 0 && value <= most) return;
    host::Host::current().log().error(gameObject().name() + ": CardTarget." + what + " " + FormatNumber(value) +
                                      " is out of range (above 0, at most " + FormatNumber(most) + "); " +
                                      FormatNumber(fallback) + " is used");
    value = fallback;
  };
  checked(width_, 1, 1000, "width");
  checked(printedWidth_, 60, 1000, "printedWidth");
  if (!startShown_) gameObject().setActive(false);
}

void CardTarget::Describe(Schema& schema) {
  schema.field("imageName", imageName_);
  schema.field("width", width_);
  schema.field("printedWidth", printedWidth_);
  schema.field("showWhileTracked", showWhileTracked_);
  schema.field("startShown", startShown_);
}

void CardTarget::DumpState(StateWriter& out) const {
  out.write("imageName", std::string_view(imageName_));
  out.write("tracked", tracked_);
}

}  // namespace fc
