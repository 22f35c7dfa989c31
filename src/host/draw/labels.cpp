// Text labels into the frame (see labels.h).
#include "host/draw/labels.h"

#include <algorithm>
#include <cmath>

#include "host/draw/raster.h"
#include "host/loop/host.h"
#include "host/loop/log.h"
#include "host/scenes/resources.h"
#include "host/text/text_engine.h"
#include "platform/ui.h"

namespace fc::host {
namespace {

// Builds the engine's style for one label. The size is in screen pixels, rounded after clamping to
// 1 to 1000, so a tiny label that scales to 0.3 still asks for size 1.
text::TextStyle styleOf(const TextLabel& label, const UiLayout& layout) {
  text::TextStyle style;
  style.size = static_cast<int>(std::lround(std::clamp(layout.toScreen(label.fontSize()), 1.0f, 1000.0f)));
  style.weight = label.bold() ? text::Weight::Bold : text::Weight::Regular;
  style.align = label.align() == TextLabel::Align::Left    ? text::HAlign::Left
                : label.align() == TextLabel::Align::Right ? text::HAlign::Right
                                                           : text::HAlign::Centre;
  style.verticalAlign = label.verticalAlign() == TextLabel::VerticalAlign::Top      ? text::VAlign::Top
                        : label.verticalAlign() == TextLabel::VerticalAlign::Bottom ? text::VAlign::Bottom
                                                                                    : text::VAlign::Middle;
  style.wrap = label.wrap();
  // Every overflow mode but Clip maps to Shrink.
  style.overflow = label.overflow() == TextLabel::Overflow::Clip ? text::Overflow::Clip : text::Overflow::Shrink;
  style.font = label.font();
  return style;
}

}  // namespace

LabelPainter::LabelPainter(Host& host) : host_(host) {}
// Defined here, where TextEngine is a complete type, since the header only declares it and
// unique_ptr needs the full type to delete it.
LabelPainter::~LabelPainter() = default;

text::TextEngine& LabelPainter::engine() {
  if (!engine_)
    engine_ = std::make_unique<text::TextEngine>(
        [this](std::string_view name) {
          // Both callbacks capture `this`, which holds because the painter owns the engine.
          return host_.resources().find(name, {".ttf", ".otf", ".ttc"});
        },
        [this](std::string_view line) { host_.log().error(line); });
  return *engine_;
}

void LabelPainter::draw(const TextLabel& label, Raster& raster, const UiLayout& layout) {
  // From here `r` is in screen pixels with y counted from the bottom, while raster rows count from
  // the top, hence the subtraction for `top`: with height 100, y 10 and a height of 20, the box
  // starts at row 100 - 30 = 70.
  const Rect r = layout.toScreen(label.rect());
  const int alpha = static_cast<int>(std::lround(std::clamp(label.alpha(), 0.0, 1.0) * 255));
  // The negated test also turns away NaN sizes. Leaving before engine() means that a label with
  // nothing to show never causes the engine to be made.
  if (label.text().empty() || !(r.width >= 1 && r.height >= 1) || alpha == 0) return;
  // The box starts at the rectangle's top-left pixel, in whole pixels so glyphs stay sharp.
  const int left = static_cast<int>(std::ceil(r.x - 0.5f)),
            top = raster.height() - static_cast<int>(std::ceil(r.y + r.height - 0.5f));
  const text::TextBlock& block =
      engine().layout(label.text(), styleOf(label, layout), static_cast<int>(r.width), static_cast<int>(r.height));
  // The clip keeps the rectangle's fractional, bottom-up coordinates, unlike the whole-pixel box.
  // An unclipped block may spill over its rectangle up to the raster's edges.
  const ScreenRect clip = block.clip ? ScreenRect{r.x, r.y, r.width, r.height}
                                     : ScreenRect{0, 0, float(raster.width()), float(raster.height())};
  const Colour c = label.colour();
  for (const text::PlacedGlyph& g : block.glyphs)
    raster.blendCoverage(left + g.x, top + g.y, g.image->mask, Rgb{c.r, c.g, c.b}, alpha, clip);
}

}  // namespace fc::host
