#pragma once
// A progress bar for the HTTP downloads of a run (language packs, mostly), fed by the request
// service's hooks: on a terminal one line redrawn in place, elsewhere a line at each quarter.
#include <iosfwd>
#include <map>
#include <string>

namespace fc::host {

class Requests;

class DownloadProgress {
 public:
  DownloadProgress(std::ostream& out, bool redraw) : out_(out), redraw_(redraw) {}
  // Feeds this bar from `requests`; it must outlive the host that owns them.
  void attach(Requests& requests);

  void progress(const std::string& url, long long received, long long expected);
  void ended(const std::string& url, const std::string& error);

 private:
  static constexpr long long kNothingShown = -(1LL << 62);
  struct Bar {
    long long received = 0, expected = -1;
    long long shownStep = kNothingShown;  // the last step drawn: a percent, or a quarter
  };
  void draw(const std::string& url, const Bar& bar, const std::string& end);

  std::ostream& out_;
  bool redraw_;
  std::map<std::string, Bar> bars_;
};

}  // namespace fc::host
