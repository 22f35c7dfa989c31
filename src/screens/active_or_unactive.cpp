/*
 * Both switches and ClosePicture go through setShown, which tests each reference on its own: a
 * missing panel is reported by its field name and skipped.
 */
#include "screens/active_or_unactive.h"

#include <string>

#include "platform/required.h"

namespace fc {

void ActiveOrUnactive::setShown(GameObject panel, const char* field, bool shown) const {
  if (Required(*this, panel, field)) panel.setActive(shown);
}

void ActiveOrUnactive::OpenVR() {
  setShown(VrPlane, "VrPlane", true);
  setShown(ARPlane, "ARPlane", false);
}

// Hiding comes first here, so between the two calls neither panel's flag is set; OpenVR has both
// set between its two.
void ActiveOrUnactive::CloseVR() {
  setShown(VrPlane, "VrPlane", false);
  setShown(ARPlane, "ARPlane", true);
}

void ActiveOrUnactive::ClosePicture() { setShown(PicturePlane, "PicturePlane", false); }

void ActiveOrUnactive::Describe(Schema& s) {
  s.field("VrPlane", VrPlane);
  s.field("ARPlane", ARPlane);
  s.field("PicturePlane", PicturePlane);
  s.operation("OpenVR", &ActiveOrUnactive::OpenVR);
  s.operation("CloseVR", &ActiveOrUnactive::CloseVR);
  s.operation("ClosePicture", &ActiveOrUnactive::ClosePicture);
}

}  // namespace fc
