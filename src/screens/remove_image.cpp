#include "screens/remove_image.h"

#include "platform/required.h"

namespace fc {

void RemoveImage::OnFirstFrame() {
  // Said once here rather than every frame; a missing target then simply never counts as seen.
  Required(*this, ModelOfAugmenter, "ModelOfAugmenter");
  Required(*this, ImageTarget, "ImageTarget");
  ModelOfAugmenter.setActive(false);
}

void RemoveImage::OnFrame() {
  if (ImageTarget.activeSelf()) {
    HasFound = true;
    ModelOfAugmenter.setActive(false);
  }
  if (!ImageTarget.activeSelf() && HasFound) ModelOfAugmenter.setActive(true);
}

void RemoveImage::Describe(Schema& s) {
  s.field("ModelOfAugmenter", ModelOfAugmenter);
  s.field("ImageTarget", ImageTarget);
}

void RemoveImage::DumpState(StateWriter& w) const { w.write("HasFound", HasFound); }

}  // namespace fc
