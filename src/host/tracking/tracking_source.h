#pragma once
// Where tracking events come from: the seam between the tracker and a recogniser. At the start
// of each frame's tracking step the tracker polls its sources, on the main thread; each queues
// what it saw since the last poll (Tracker::queue), and the tracker then raises the queue in
// order. The host's own source is the session script, which queues its `found` and `lost` lines
// between frames instead of being polled; a recogniser that looks at camera pictures is a
// polled source.
namespace fc::host {

class Tracker;

class TrackingSource {
 public:
  virtual ~TrackingSource() = default;
  virtual void poll(Tracker& tracker) = 0;
};

}  // namespace fc::host
