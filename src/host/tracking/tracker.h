#pragma once
// The image tracker: found and lost events queued between frames (by the session script's
// `found NAME` and `lost NAME` lines) or by the tracking sources polled at the tracking step, and
// raised in that frame's tracking step, in the order they were queued. Reached as
// Host::service<Tracker>().
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/tracking/tracking_source.h"
#include "platform/tracking.h"

namespace fc::host {

class Host;

enum class TrackingEvent { Found, Lost };

// The tracker's side of a card target.
struct TrackingAccess {
  static void raise(CardTarget& target, TrackingEvent event);
  static bool& tracked(CardTarget& target) { return target.tracked_; }
};

class Tracker {
 public:
  // Reports a queued event that could not be raised: its source and what was wrong.
  using Failure = std::function<void(const std::string& where, const std::string& what)>;

  explicit Tracker(Host& host);  // hangs the raising into the frame's tracking step
  Tracker(const Tracker&) = delete;
  Tracker& operator=(const Tracker&) = delete;

  // `targetName` is the object name of the card target; `where` names the event's source in
  // failure reports ("cards.script:12"). Without `fail`, failures go to the log as errors.
  void queue(TrackingEvent event, std::string targetName, std::string where, Failure fail = {});
  // For the card target on `target` itself, whatever other targets share its name; `targetName`
  // names it in failure reports.
  void queue(TrackingEvent event, GameObject target, std::string targetName, std::string where, Failure fail = {});
  std::size_t pending() const { return queue_.size(); }
  // From the next frame on, `source` is polled at the start of every tracking step.
  void addSource(std::shared_ptr<TrackingSource> source) { sources_.push_back(std::move(source)); }

 private:
  struct Queued {
    TrackingEvent event;
    std::optional<GameObject> object;  // none: the target named targetName
    std::string targetName;
    std::string where;
    Failure fail;
  };
  void raiseQueued();
  void raiseOne(const Queued& queued);
  std::vector<CardTarget*> targetsOf(const Queued& queued);

  Host& host_;
  std::vector<Queued> queue_;
  std::vector<std::shared_ptr<TrackingSource>> sources_;
};

// Adds the session script's `found NAME` and `lost NAME` lines (tracking_script.cpp).
bool AddTrackingCommands();

}  // namespace fc::host
