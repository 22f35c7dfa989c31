#pragma once
// The image-recognition tracker as the system sees it.
//
//   CardTarget   the component of a scene object that stands for one printed card: the name of
//                its tracked image, its found and lost notifications, and its show-while-tracked
//                setting
//
// The tracker raises the notifications on the main thread, in the frame's tracking step,
// alternating found and lost for each target. On found the target's object is shown first and
// then the found handlers run; on lost the lost handlers run first and then the object is hidden
// when the target is shown only while tracked. Handlers run in the order they were attached and
// are never detached: they live as long as the component.
// A card target hides its object when it is created unless the scene sets `startShown`.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace fc {

namespace host {
struct TrackingAccess;
}

class CardTarget : public Component {
 public:
  using Handler = std::function<void()>;

  const std::string& imageName() const noexcept { return imageName_; }  // scene field "imageName"
  double width() const noexcept { return width_; }                      // the card's width in scene units
  double printedWidth() const noexcept { return printedWidth_; }        // on paper, in millimetres
  bool showWhileTracked() const noexcept { return showWhileTracked_; }  // hidden again on lost
  bool isTracked() const noexcept { return tracked_; }

  void onFound(Handler handler);
  void onLost(Handler handler);

  // Components that extend a card target call these from their own overrides.
  void OnCreate() override;                // hides the object unless startShown
  void Describe(Schema& schema) override;  // imageName, width, printedWidth, showWhileTracked, startShown
  void DumpState(StateWriter& out) const override;

 private:
  friend struct host::TrackingAccess;  // the tracker raises the notifications
  std::string imageName_;
  double width_ = 1;
  double printedWidth_ = 60;
  bool showWhileTracked_ = true;
  bool startShown_ = false;
  bool tracked_ = false;
  std::vector<Handler> found_;
  std::vector<Handler> lost_;
};

}  // namespace fc
