#pragma once
// Real card recognition behind the card targets: a tracking source that looks at the camera
// pictures. Each picture new since the last is recognised on a worker thread and handed over at
// the next frame start (waited for on the virtual clock, so picture k is recognised before app
// frame k + 1 and a run on a video is the same every time; in real time only a finished result
// is taken and pictures that come while the worker is busy are skipped, so a frame never waits).
// At the tracking step the handed-over result queues the found and lost events for the tracker
// (which shows then notifies, notifies then hides, as for scripted events), each with a log line
// "camera: found NAME in picture K", and places each card target seen at its pose relative to
// the main camera. The cards are the live card targets of the active scene, prepared again
// whenever that set changes: on the worker, before the picture that job looks at, so no frame
// waits for them. A scene loaded in the background has its cards built behind its loading
// screen, before it takes over.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/camera/camera_intrinsics.h"
#include "host/camera/camera_service.h"
#include "host/recognition/recogniser.h"
#include "host/recognition/scene_cards.h"
#include "host/tracking/tracking_source.h"

namespace fc::host {

class Host;

struct RecognitionOptions {
  std::function<FeedPicture()> pictures;        // asked once per frame at the tracking step
  std::optional<CameraIntrinsics> calibration;  // else from the main camera's field of view
};

// The camera service's watcher (CameraBackends::watch): recognises the cards in the service's
// pictures, posed by its calibration.
void WatchForCards(Host& host, CameraService& camera);

class CardRecognition : public TrackingSource, public std::enable_shared_from_this<CardRecognition> {
 public:
  // Makes one and adds it to the host's tracker.
  static std::shared_ptr<CardRecognition> Attach(Host& host, RecognitionOptions options);
  CardRecognition(Host& host, RecognitionOptions options);
  ~CardRecognition() override;

  void poll(Tracker& tracker) override;
  std::uint64_t picturesRecognised() const { return recognised_; }

 struct Job;  // one piece of work on the worker (card_recognition.cpp)

 private:
  struct Result {
    PictureReport report;
    std::optional<std::uint64_t> picture;  // the picture it is of; none when the source ended
    std::string failure;                   // why the picture could not be looked at, if it could not
  };
  // The live targets' cards to prepare when they are not the ones prepared last.
  std::optional<SceneCardsRequest> cardsToPrepare();
  void apply(Tracker& tracker, const PictureReport& report, std::optional<std::uint64_t> picture);
  void start(std::optional<SceneCardsRequest> cards, const FeedPicture& picture, bool look);
  void install(Job& job);  // the cards a job prepared
  CameraIntrinsics intrinsicsFor(int width, int height) const;

  Host& host_;
  RecognitionOptions options_;
  std::vector<SceneCard> preparedFor_;  // the live targets when the cards were last asked for
  std::vector<SceneCard> targets_;      // one per card of the recogniser, in its order
  std::shared_ptr<Recogniser> recogniser_;
  std::shared_ptr<Job> running_;
  std::optional<Result> handedOver_;
  std::optional<std::uint64_t> lastIndex_;
  std::uint64_t recognised_ = 0;
};

}  // namespace fc::host
