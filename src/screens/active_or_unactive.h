#pragma once
// Switches between the VR panel and the AR panel, and closes the picture panel.
#include "platform/engine.h"

namespace fc {

class ActiveOrUnactive : public Component {
 public:
  GameObject VrPlane;  // set by the scene, as are the two below
  GameObject ARPlane;
  GameObject PicturePlane;

  void OpenVR();        // shows VrPlane, then hides ARPlane
  void CloseVR();       // hides VrPlane, then shows ARPlane
  void ClosePicture();  // hides PicturePlane

  void Describe(Schema& s) override;

 private:
  // Sets `panel`'s flag, or logs which field of the scene is missing.
  void setShown(GameObject panel, const char* field, bool shown) const;
};

}  // namespace fc
