// The recogniser as the tracker's source (card_recognition.h): stands in for the phone's
// image-recognition package with OpenCV. Limits: one picture at a time on one worker; card
// images come from the active scene's folder (scenes/SCENE/IMAGENAME.png) and a card whose image
// is refused is left out with one error line. Depends on the host's background work, tracker,
// world, scenes and log, and on the main camera for the field of view.
#include "host/recognition/card_recognition.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <opencv2/core.hpp>

#include "host/loop/background.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/recognition/card_features.h"
#include "host/recognition/card_pose.h"
#include "host/recognition/scene_cards.h"
#include "host/scenes/scenes.h"
#include "host/tracking/tracker.h"
#include "host/world/registry.h"
#include "platform/physics.h"

namespace fc::host {
namespace {

bool finite(const EnginePose& pose) {
  const float values[] = {pose.position.x, pose.position.y, pose.position.z,
                          pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w};
  return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

// Puts a card target at a card's pose, its translation scaled by `scale`.
void place(GameObject object, CardPose pose, double scale, const Camera& camera) {
  if (!object) return;
  pose.translation *= scale;
  const EnginePose at = CardPoseInWorld(pose, camera.gameObject().position(), camera.gameObject().rotation());
  // The engine works in floats: a pose beyond their range would put infinities into the scene.
  if (!finite(at)) return;
  object.setPosition(at.position);
  object.setRotation(at.rotation);
}

}  // namespace

struct CardRecognition::Job {
  std::optional<SceneCardsRequest> cards;  // to prepare first, into a recogniser of their own
  std::shared_ptr<Recogniser> recogniser;  // the one that looks: given, or made from `cards`
  std::vector<SceneCard> targets;          // the prepared cards' targets, in the recogniser's order
  std::vector<CardsNote> notes;            // what preparing them found
  std::optional<std::uint64_t> picture;    // none: the source ended and no picture came
  std::optional<PictureReport> report;     // none: the job only prepared
  std::string failure;
};

namespace {

// The card image names of a parsed scene's card targets, for building them as it loads.
std::vector<std::string> cardImagesOf(const std::vector<ObjectDesc>& objects) {
  std::vector<std::string> names;
  for (const ObjectDesc& object : objects) {
    for (const ComponentDesc& component : object.components) {
      const auto made = MakeComponent(component.type);
      if (!dynamic_cast<CardTarget*>(made.get())) continue;
      for (const auto& [field, value] : component.fields)
        if (field == "imageName" && std::holds_alternative<std::string>(value) && !std::get<std::string>(value).empty())
          names.push_back(std::get<std::string>(value));
    }
    const std::vector<std::string> below = cardImagesOf(object.children);
    names.insert(names.end(), below.begin(), below.end());
  }
  return names;
}

// Prepares the job's cards into a recogniser of their own. On a worker nothing may escape: cards
// that cannot be prepared are told and none are recognised.
void prepare(CardRecognition::Job& job) {
  try {
    SceneCards prepared = BuildSceneCards(*job.cards, job.notes);
    std::vector<double> widths;
    for (const SceneCard& t : prepared.targets) widths.push_back(t.width);
    job.targets = std::move(prepared.targets);
    job.recogniser = std::make_shared<Recogniser>(std::move(prepared.features), std::move(widths), prepared.settings);
  } catch (const std::exception& e) {
    job.notes.push_back({true, "camera: the cards of " + job.cards->scene + " could not be prepared: " + e.what()});
    job.targets.clear();
    job.recogniser = std::make_shared<Recogniser>(std::vector<CardFeatures>{}, std::vector<double>{}, RecogniserSettings{});
  }
}

// The cards of a scene loading in the background, built behind its loading screen; the line
// says which are ready once they are.
SceneLoadJob buildAhead(Host& host, const SceneDesc& scene) {
  auto images = std::make_shared<std::vector<std::string>>(cardImagesOf(scene.objects));
  if (images->empty()) return {};
  auto work = [assets = host.config().assetsDir, name = scene.name, images] {
    try {
      *images = BuildCardsAhead(assets, name, *images);
    } catch (const std::exception&) {
      images->clear();  // met again, and told, when the scene's cards are prepared as it starts
    }
  };
  auto handOver = [&host, name = scene.name, images] {
    std::string list;
    for (const std::string& image : *images) list += (list.empty() ? "" : ", ") + image;
    if (!list.empty()) host.log().info("camera: cards of " + name + " prepared as it loads: " + list);
  };
  return {std::move(work), std::move(handOver)};
}

}  // namespace

void WatchForCards(Host& host, CameraService& camera) {
  CardRecognition::Attach(host, {[&camera] { return camera.picture(); }, camera.settings().calibration});
}

std::shared_ptr<CardRecognition> CardRecognition::Attach(Host& host, RecognitionOptions options) {
  auto recognition = std::make_shared<CardRecognition>(host, std::move(options));
  host.service<Tracker>().addSource(recognition);
  host.scenes().addLoadWork([&host](const SceneDesc& scene) { return buildAhead(host, scene); });
  return recognition;
}

CardRecognition::CardRecognition(Host& host, RecognitionOptions options) : host_(host), options_(std::move(options)) {}

CardRecognition::~CardRecognition() = default;

void CardRecognition::poll(Tracker& tracker) {
  if (handedOver_) {
    if (!handedOver_->failure.empty())
      host_.log().error("camera: picture " + std::to_string(handedOver_->picture.value_or(0)) +
                        " could not be looked at for cards: " + handedOver_->failure);
    apply(tracker, handedOver_->report, handedOver_->picture);
    handedOver_.reset();
  }
  if (running_) return;  // still at work (real time): this frame's picture is skipped
  std::optional<SceneCardsRequest> cards = cardsToPrepare();
  const FeedPicture picture = options_.pictures ? options_.pictures() : FeedPicture{};
  const bool fresh = picture.frame && (!lastIndex_ || picture.index != *lastIndex_);
  if (fresh) lastIndex_ = picture.index;
  const bool look = fresh || picture.ended;
  if (cards || look) start(std::move(cards), fresh ? picture : FeedPicture{}, look);
}

std::optional<SceneCardsRequest> CardRecognition::cardsToPrepare() {
  std::vector<SceneCard> live = LiveCardTargets(host_.world());
  auto same = [](const SceneCard& a, const SceneCard& b) {
    return a.imageName == b.imageName && a.object == b.object &&
           std::equal(a.sharers.begin(), a.sharers.end(), b.sharers.begin(), b.sharers.end(),
                      [](const SceneCard::Sharer& x, const SceneCard::Sharer& y) { return x.object == y.object; });
  };
  if (recogniser_ && std::equal(live.begin(), live.end(), preparedFor_.begin(), preparedFor_.end(), same))
    return std::nullopt;
  preparedFor_ = live;
  return GatherSceneCards(host_, std::move(live));
}

void CardRecognition::install(Job& job) {
  TellNotes(host_, job.notes);
  recogniser_ = std::move(job.recogniser);
  targets_ = std::move(job.targets);
  std::string list;
  for (const SceneCard& t : targets_) {
    list += (list.empty() ? "" : ", ") + t.imageName;
    std::string names = t.objectName;
    for (const SceneCard::Sharer& s : t.sharers) names += " and " + s.objectName;
    if (!t.sharers.empty())
      host_.log().info("camera: " + names + " show the same image " + t.imageName + ": all follow the one card");
  }
  if (targets_.empty()) return;  // a scene without cards: nothing to say
  host_.log().info("camera: recognising " + std::to_string(targets_.size()) + " cards of " + job.cards->scene + ": " +
                   (list.empty() ? "none" : list));
}

CameraIntrinsics CardRecognition::intrinsicsFor(int width, int height) const {
  if (options_.calibration) return options_.calibration->scaledTo(width, height);
  const Camera* camera = MainCamera();
  // Without a perspective main camera nothing is placed; the pose still needs a lens: 60 degrees.
  const double fov = camera && !camera->orthographic() ? camera->fieldOfView() : 60.0;
  return IntrinsicsFromFieldOfView(fov, width, height, host_.config().screenWidth, host_.config().screenHeight);
}

void CardRecognition::start(std::optional<SceneCardsRequest> cards, const FeedPicture& picture, bool look) {
  auto job = std::make_shared<Job>();
  job->cards = std::move(cards);
  job->recogniser = recogniser_;
  if (picture.frame) job->picture = picture.index;
  std::shared_ptr<const CameraFrame> frame = picture.frame;
  std::optional<CameraIntrinsics> intrinsics;
  if (frame) intrinsics = intrinsicsFor(frame->grey.width, frame->grey.height);
  auto work = [job, frame, intrinsics, look] {
    if (job->cards) prepare(*job);
    if (!look) return;
    if (!frame) {
      job->report = job->recogniser->miss();
      return;
    }
    job->recogniser->setIntrinsics(*intrinsics);
    // A picture OpenCV cannot work on counts as one without cards, and is told at the hand-over.
    try {
      job->report = job->recogniser->process(frame->grey);
      if (frame->mirrored) MirrorToShown(*job->report, frame->grey.width);
    } catch (const cv::Exception& e) {
      job->failure = e.err;
      job->report = job->recogniser->miss();
    }
  };
  std::weak_ptr<CardRecognition> self = weak_from_this();
  running_ = job;
  host_.background().add(std::make_shared<ThreadJob>(std::move(work),
                                                     [self, job] {
                                                       auto me = self.lock();
                                                       if (!me || me->running_ != job) return;
                                                       me->running_.reset();
                                                       if (job->cards) me->install(*job);
                                                       if (!job->report) return;
                                                       me->handedOver_ = Result{std::move(*job->report), job->picture, std::move(job->failure)};
                                                       ++me->recognised_;
                                                     }),
                         host_.frame());
}

void CardRecognition::apply(Tracker& tracker, const PictureReport& report, std::optional<std::uint64_t> picture) {
  const Camera* camera = MainCamera();
  for (const CardReport& card : report.found) {
    if (!card.seen || !card.pose || !camera || card.card >= static_cast<int>(targets_.size())) continue;
    const SceneCard& target = targets_[card.card];
    place(target.object, *card.pose, 1, *camera);
    // A sharer of another width sees the same card at its own scale: the translation scales with it.
    for (const SceneCard::Sharer& s : target.sharers) place(s.object, *card.pose, s.width / target.width, *camera);
  }
  // One line per event, so a log tells the camera's found and lost from a script's.
  const std::string when = picture ? " in picture " + std::to_string(*picture) : " with no new picture";
  // Each event goes to its target itself: another card target may bear the same name.
  auto raise = [&](TrackingEvent event, GameObject target, const std::string& name) {
    host_.log().info(std::string("camera: ") + (event == TrackingEvent::Found ? "found " : "lost ") + name + when);
    tracker.queue(event, target, name, "camera");
  };
  for (int c : report.becameLost) {
    raise(TrackingEvent::Lost, targets_[c].object, targets_[c].objectName);
    for (const SceneCard::Sharer& s : targets_[c].sharers) raise(TrackingEvent::Lost, s.object, s.objectName);
  }
  for (int c : report.becameFound) {
    raise(TrackingEvent::Found, targets_[c].object, targets_[c].objectName);
    for (const SceneCard::Sharer& s : targets_[c].sharers) raise(TrackingEvent::Found, s.object, s.objectName);
  }
}

}  // namespace fc::host
