#pragma once
// Text labels drawn into the frame: each label's text laid out in its rectangle by the text
// engine (made at the first label drawn, as finding the fonts takes a moment) and blended in the
// label's colour and alpha. Font files are resource paths (PATH.ttf, .otf or .ttc); problems go
// to the log once.
#include <memory>

namespace fc {
class TextLabel;
}
namespace fc::host::text {
class TextEngine;
}

namespace fc::host {

class Host;
class Raster;

class LabelPainter {
 public:
  explicit LabelPainter(Host& host);
  ~LabelPainter();
  void draw(const TextLabel& label, Raster& raster);
  text::TextEngine& engine();

 private:
  Host& host_;
  std::unique_ptr<text::TextEngine> engine_;
};

}  // namespace fc::host
