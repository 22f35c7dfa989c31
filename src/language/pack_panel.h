#pragma once
// The loading panel of a language pack download, as a parent sees it: which language is on its
// way, a bar of the bytes received (and how many of how many), and when it fails, what went
// wrong in plain words with the buttons that try again or close it. LoadMusic drives it.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace fc {

class PackPanel : public Component {
 public:
  GameObject caption;                   // a TextLabel: what is happening, or what went wrong
  GameObject bar;                       // an ImageControl: its scene rectangle is the bar when full
  GameObject amount;                    // a TextLabel: the bytes received, of the total when known
  std::vector<GameObject> failureOnly;  // shown only when the download failed (Retry, Close)

  void OnCreate() override;  // keeps the full bar's rectangle
  void Downloading(const std::string& language);
  void Progress(long long received, long long expected);
  void Failed(const std::string& message);

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  void showFailure(bool failed);
  float fullWidth_ = 0;
  bool failed_ = false;
};

// "12.3 KB", "1.4 MB": a size as a parent reads it.
std::string ReadableBytes(long long bytes);

}  // namespace fc
