/*
 * Turns found and lost events into content, with the Move record as the link between cards. A
 * general card's found handler writes the record, derives the base name, then has the spawner
 * place the objects, plays the effect and starts the speech task. The scene card's handler reads
 * the record afterwards, so it acts only while a general card's name is still there.
 */
#include "cards/image_target_controller.h"

#include <cstddef>
#include <vector>

#include "audio/music_manger.h"
#include "cards/game_control.h"
#include "cards/move.h"
#include "cards/pronunciation.h"
#include "platform/audio.h"

namespace fc {
namespace {

constexpr std::string_view kSceneCard = "changjingka";

// Byte offsets at which the code points of `text` start; a byte that starts no valid sequence
// counts as a character of its own, so broken text still has a length.
std::vector<std::size_t> codePointStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const auto lead = static_cast<unsigned char>(text[i]);
    // A stray continuation byte (0x80 to 0xBF) falls through to 1.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + length > text.size()) length = 1;
    // Setting length to 1 also ends this loop. For the bytes E4 41 42 the lead asks for 3, but 41
    // is no continuation byte, so E4 counts alone and 41 and 42 are read next as characters of
    // their own.
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 1;
    i += length;
  }
  return starts;
}

}  // namespace

std::optional<std::string> ImageTargetController::BaseName(std::string_view objectName) {
  const std::vector<std::size_t> starts = codePointStarts(objectName);
  const std::size_t n = starts.size();
  if (n < 7) return std::nullopt;
  // "cat2abcdef" has 10 characters; the one at index 3 is "2", so the cut falls there and leaves
  // "cat". "catabcdef" has 9; index 2 holds "t", so the cut falls at index 3, again leaving "cat".
  // "2abcdef" gives an empty name, not nullopt.
  const std::size_t at = starts[n - 7];
  const bool two = objectName[at] == '2';
  return std::string(objectName.substr(0, starts[two ? n - 7 : n - 6]));
}

void ImageTargetController::OnCreate() {
  CardTarget::OnCreate();
  const std::string& name = gameObject().name();
  if (name == kSceneCard) {
    onFound([this] { OnSceneCardFound(); });
    onLost([this] { OnSceneCardLost(); });
  } else if (name != "wuqiAnimal" && name != "tianqi") {
    onFound([this] { OnCardFound(); });
    onLost([this] { OnCardLost(); });
  }
}

void ImageTargetController::OnCardFound() {
  const GameObject self = gameObject();
  // Written before the length check, so a card with too short a name is still recorded for the
  // scene card, while sbName keeps its earlier value.
  Move::sbName2 = self.name();
  Move::sbTag = self.tag();
  std::optional<std::string> baseName = BaseName(self.name());
  if (!baseName) {
    // Everything after this point is named by the base name.
    LogError(self.name() + ": a card's object name needs at least 7 characters");
    return;
  }
  Move::sbName = *baseName;
  addContent(*baseName);
  playEffect(*baseName);
  StartTask(XuanZe(*baseName));
}

void ImageTargetController::OnCardLost() {
  if (GameControl* control = spawner()) control->LostObject();
  // The empty name makes OnSceneCardFound return at once; the tag stays.
  Move::sbName2.clear();
}

GameControl* ImageTargetController::spawner() const {
  GameControl* control = gameControl ? gameControl.getComponent<GameControl>() : nullptr;
  if (!control)
    LogError(gameObject().name() + ": gameControl " +
             (gameControl ? gameControl.name() + " has no GameControl" : "is not set"));
  return control;
}

void ImageTargetController::addContent(const std::string& baseName) {
  if (GameControl* control = spawner()) control->AddObject(imageName(), baseName);
}

void ImageTargetController::playEffect(const std::string& baseName) {
  const std::string path = "yinxiao/" + baseName;
  std::shared_ptr<SoundClip> clip = LoadClip(path);
  if (!clip) {
    LogError("no sound clip at " + path);
    return;
  }
  MusicManger::Play01(clip, false);
}

void ImageTargetController::OnSceneCardFound() {
  if (Move::sbName2.empty()) return;
  GameObject card = FindObject(Move::sbName2);
  // No return here: without the card the prop is still created, but stays unparented.
  if (!card) LogError("no active object named " + Move::sbName2);
  const std::string path = "daoju/" + Move::sbTag.value_or("");
  std::shared_ptr<const Template> prop = LoadTemplate(path);
  if (!prop) {
    LogError("no template at " + path);
    return;
  }
  prefabInstance = Instantiate(*prop);
  if (!card) return;
  prefabInstance.setParent(card);
  // Set after parenting, so the pose is relative to the card.
  prefabInstance.setLocalPosition({0, 0, 0});
  prefabInstance.setLocalEulerAngles({0, 0, 0});
  prefabInstance.setLocalScale({1, 1, 1});
}

void ImageTargetController::OnSceneCardLost() {
  if (prefabInstance) Destroy(prefabInstance);
}

Task ImageTargetController::XuanZe(std::string shibieName) {
  // The closure owns its copy of the name, so a card found while this task waits cannot change
  // what it speaks.
  return pronunciation::Speak([name = std::move(shibieName)] { return name; }, pronunciation::Detail::Full);
}

void ImageTargetController::Describe(Schema& schema) {
  CardTarget::Describe(schema);
  schema.field("gameControl", gameControl);
}

}  // namespace fc
