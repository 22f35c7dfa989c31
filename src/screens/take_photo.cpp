/*
 * Captures the screen in a task that OnClick starts after the sound. getTexture2d hides the
 * controls' images, waits for the end of the frame, reads the pixels and shows them as the
 * preview. On Android it also passes the PNG to saveToGallery, which picks a free name, writes the
 * file and asks for a media scan. Path_save is shared by all instances, while destination belongs
 * to each one.
 */
#include "screens/take_photo.h"

#include "audio/music_manger.h"
#include "platform/android.h"
#include "platform/files.h"
#include "platform/required.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace fc {

std::string TakePhoto::Path_save;

namespace {

// Every image control on `object` and below it, searching only objects that are shown.
void collectImages(GameObject object, std::vector<ImageControl*>& out) {
  // A hidden object ends the search of its whole branch.
  if (!object.activeInHierarchy()) return;
  for (Component* c : object.components())
    if (auto* image = dynamic_cast<ImageControl*>(c)) out.push_back(image);
  for (GameObject child : object.children()) collectImages(child, out);
}

// A folder or link of that name counts as taken too, not just a file.
bool taken(const std::string& path) { return FileExists(path) || DirectoryExists(path) || IsSymbolicLink(path); }

}  // namespace

void TakePhoto::OnClick() {
  Required(*this, clip, "clip");
  MusicManger::Play(clip, false);
  StartTask(getTexture2d());
}

void TakePhoto::switchImages(bool enabled) const {
  for (GameObject control : btn) {
    std::vector<ImageControl*> images;
    collectImages(control, images);
    for (ImageControl* image : images) image->setEnabled(enabled);
  }
}

Task TakePhoto::getTexture2d() {
  switchImages(false);
  // The images go off before this wait, so the frame that ends here is drawn without them.
  co_await EndOfFrame{};
  auto texture = std::make_shared<Texture2D>(ScreenWidth(), ScreenHeight());
  // Switched back on before the read is checked, so a failed capture does not leave the controls
  // without images.
  switchImages(true);
  if (CaptureResult read = texture->ReadPixels(Rect{0, 0, float(ScreenWidth()), float(ScreenHeight())}, 0, 0); !read) {
    LogError(read.error);
    co_return;
  }
  // Encoded before showPreview compresses this same texture, so the file gets the pixels as they
  // were read.
  const Bytes png = texture->EncodeToPNG();
  showPreview(texture);
  const std::string name = PhotoName(LocalNow());
  if (CurrentPlatform() == RuntimePlatform::Android) saveToGallery(png, name);
}

void TakePhoto::showPreview(std::shared_ptr<Texture2D> texture) const {
  texture->Compress(true);
  texture->Apply();
  if (Required(*this, image, "image")) image->setMainTexture(std::move(texture));
  if (Required(*this, photo, "photo")) photo.setActive(true);
}

void TakePhoto::saveToGallery(const Bytes& png, const std::string& name) {
  destination = kGallery;
  if (!DirectoryExists(destination)) {
    if (FileResult made = CreateDirectory(destination); !made) return LogError(made.error);
  }
  destination = FreePath(destination, name);
  // Path_save names a photo only once it exists: a failed write leaves the earlier one.
  if (FileResult written = WriteFile(destination, png.data(), png.size()); !written) return LogError(written.error);
  Path_save = destination;
  LogInfo(Path_save);
  ScanFile({Path_save});
}

void TakePhoto::ScanFile(const std::vector<std::string>& path) {
  try {
    AndroidContext activity = CurrentActivity();
    MediaScannerConnection connection(activity, nullptr);  // released on leaving, thrown or not
    connection.scanFile(activity, path, nullptr, nullptr);
  } catch (const AndroidError& e) {
    // A failed scan costs only a log line: the photo is already written and Path_save set.
    LogError(std::string("media scan: ") + e.what());
  }
}

std::string TakePhoto::PhotoName(const LocalDateTime& at) {
  // Different times can give the same name: day 1 at 12:05:09 and day 11 at 2:05:09 both give
  // image11259.png. FreePath then keeps the files apart.
  return "image" + std::to_string(at.day) + std::to_string(at.hour) + std::to_string(at.minute) +
         std::to_string(at.second) + ".png";
}

std::string TakePhoto::FreePath(const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  // Four characters are cut unchecked, so `name` must end in ".png", as PhotoName's results do.
  const std::string stem = folder + "/" + name.substr(0, name.size() - 4);  // less ".png"
  // With image1123.png and image1123-2.png present, the result ends in image1123-3.png.
  for (int counter = 2; taken(path); ++counter) path = stem + "-" + std::to_string(counter) + ".png";
  return path;
}

void TakePhoto::Describe(Schema& s) {
  s.field("btn", btn);
  s.field("photo", photo);
  s.field("image", image);
  s.field("clip", clip);
  s.operation("OnClick", &TakePhoto::OnClick);
}

void TakePhoto::DumpState(StateWriter& w) const {
  w.write("Path_save", Path_save);
  w.write("destination", destination);
}

}  // namespace fc
