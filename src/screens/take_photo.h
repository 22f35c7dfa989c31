#pragma once
// The photo button: saves what the screen shows, without the images of the on-screen controls,
// as a PNG in the phone's picture gallery, shows it in the preview and has the media scanner
// index it. A photo never replaces an earlier one: a name already taken gets a counter.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/graphics.h"

namespace fc {

class TakePhoto : public Component {
 public:
  static constexpr const char* kGallery = "/storage/emulated/0/DCIM/ARphoto";

  std::vector<GameObject> btn;      // set by the scene: controls whose images the photo leaves out
  static std::string Path_save;     // the photo written last; empty until the first
  std::string destination;          // the gallery folder, then the file being saved
  GameObject photo;                 // set by the scene: the preview
  std::shared_ptr<Material> image;  // set by the scene: the preview's material
  std::shared_ptr<SoundClip> clip;  // set by the scene: the shutter sound

  void OnClick();  // the shutter sound, then the capture task
  void ScanFile(const std::vector<std::string>& path);

  // "image{day}{hour}{minute}{second}.png", each without leading zeros.
  static std::string PhotoName(const LocalDateTime& at);
  // `folder` + "/" + `name` when that is free, else the first free "stem-N.png" from N = 2.
  static std::string FreePath(const std::string& folder, const std::string& name);
  static void ResetProcessState() { Path_save.clear(); }  // as at process start (each new host)

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  Task getTexture2d();
  void switchImages(bool enabled) const;
  void showPreview(std::shared_ptr<Texture2D> texture) const;
  void saveToGallery(const Bytes& png, const std::string& name);
};

}  // namespace fc
