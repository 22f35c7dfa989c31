#pragma once
// Text labels drawn into the frame: each label's text laid out in its rectangle by the text
// engine (made at the first label drawn, as finding the fonts takes a moment) and blended in the
// label's colour and alpha. Font files are resource paths (PATH.ttf, .otf or .ttc); problems go
// to the log once.
#include <memory>

#include "host/ui/ui_layout.h"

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
  // The label's rectangle and font size are taken to the screen through `layout`.
  void draw(const TextLabel& label, Raster& raster, const UiLayout& layout = {});
  text::TextEngine& engine();

 private:
  Host& host_;
  std::unique_ptr<text::TextEngine> engine_;
};

}  // namespace fc::host
