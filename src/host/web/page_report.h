#pragma once
// What the page hears from the app after each frame (see page_report.cpp): the new log lines,
// each clip a player starts, the photos the app has taken, which the browser offers as
// downloads, and the addresses the app opens, which the browser opens in a tab of their own.
#include <cstdint>
#include <map>
#include <memory>

namespace fc {
class AudioPlayer;
class SoundClip;
}  // namespace fc

namespace fc::host {

class Host;

class PageReport {
 public:
  void afterStep(Host& host);

 private:
  void reportLog(Host& host);
  void reportClips(Host& host);
  void offerPhotos(Host& host);
  void openAddresses(Host& host);

  std::uint64_t logLines_ = 0;
  std::size_t scans_ = 0;
  std::size_t openedUrls_ = 0;
  std::map<const AudioPlayer*, const SoundClip*> playing_;
};

}  // namespace fc::host
