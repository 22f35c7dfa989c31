// Text drawing: the menu chooser's twenty language names (and its caption) shaped and drawn into
// a 1080x1920 frame, the first time (by a fresh painter, several times over, the median) and in
// later unchanged frames, beside a plain FreeType loop that loads, renders and draws every glyph
// each time (no shaping, no cache); and the whole menu frame with its text beside the same frame
// with every label emptied.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "bench_table.h"
#include "host/draw/drawing.h"
#include "host/draw/labels.h"
#include "host/draw/raster.h"
#include "host/loop/host.h"
#include "host/scenes/scenes.h"
#include "host/text/font_set.h"
#include "host/text/utf8.h"
#include "host/world/world.h"
#include "platform/ui.h"
#include "system/components.h"

namespace {

using namespace fc;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

double medianMs(const std::function<void()>& work, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    work();
    times.push_back(msSince(t0));
  }
  return median(std::move(times));
}

std::vector<TextLabel*> chooserLabels(host::Host& host) {
  std::vector<TextLabel*> labels;
  for (Component* c : host.world().components())
    if (auto* label = dynamic_cast<TextLabel*>(c); label && label->gameObject().parent().name() == "LanguagePanel")
      labels.push_back(label);
  return labels;
}

// Each character's glyph loaded and rendered by FreeType from the first pinned face that has
// it, and drawn at a pen that moves by its advance: what text costs without shaping or caching.
void plainFreeType(host::text::FontSet& fonts, const std::vector<TextLabel*>& labels, host::Raster& raster) {
  const auto& chain = fonts.chain(host::text::Weight::Bold);
  for (const TextLabel* label : labels) {
    const Rect& r = label->rect();
    long pen = static_cast<long>(r.x) * 64;
    const int baseline = raster.height() - static_cast<int>(r.y + r.height / 2);
    for (char32_t c : host::text::decodeUtf8(label->text())) {
      FT_Face face = chain.front();
      for (FT_Face f : chain)
        if (FT_Get_Char_Index(f, c)) {
          face = f;
          break;
        }
      fonts.useSize(face, static_cast<int>(label->fontSize()));
      if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
      const FT_GlyphSlot slot = face->glyph;
      raster.blendCoverage(static_cast<int>(pen >> 6) + slot->bitmap_left, baseline - slot->bitmap_top,
                           static_cast<int>(slot->bitmap.pitch), static_cast<int>(slot->bitmap.rows),
                           slot->bitmap.buffer, host::Rgb{255, 255, 255}, 255, host::ScreenRect{0, 0, 1080, 1920});
      pen += slot->advance.x;
    }
  }
}

struct FirstDraw {
  double findFontsMs = 0, drawMs = 0;
};

// The labels drawn by a painter that has drawn nothing yet: its fonts are found (timed on their
// own), then every label is shaped, rasterised and drawn for the first time.
FirstDraw firstDraw(host::Host& host, const std::vector<TextLabel*>& labels, host::Raster& raster) {
  FirstDraw times;
  auto t0 = Clock::now();
  host::LabelPainter painter(host);
  painter.engine();
  times.findFontsMs = msSince(t0);
  t0 = Clock::now();
  for (const TextLabel* label : labels) painter.draw(*label, raster);
  times.drawMs = msSince(t0);
  return times;
}

}  // namespace

int main() {
  fc::bench::Table table;
  RegisterSystemComponents();
  host::HostConfig config;
  config.assetsDir = FLASHCARDS_ASSETS_DIR;
  config.logToStderr = false;
  host::Host host(config);
  host.scenes().loadNow("Menu");
  host.run(2);
  const std::vector<TextLabel*> labels = chooserLabels(host);
  host::Raster raster(1080, 1920);
  raster.clear(host::Rgb{30, 42, 58});

  constexpr int kFirstDraws = 9;
  std::vector<double> starts, firsts;
  for (int run = 0; run < kFirstDraws; ++run) {
    const FirstDraw times = firstDraw(host, labels, raster);
    starts.push_back(times.findFontsMs);
    firsts.push_back(times.drawMs);
  }
  const double startMs = median(starts), firstMs = median(firsts);
  const auto [fastest, slowest] = std::minmax_element(firsts.begin(), firsts.end());

  host::LabelPainter painter(host);
  for (const TextLabel* label : labels) painter.draw(*label, raster);
  const double laterMs = medianMs(
      [&] {
        for (const TextLabel* label : labels) painter.draw(*label, raster);
      },
      501);
  host::text::FontSet fonts;
  const double plainMs = medianMs([&] { plainFreeType(fonts, labels, raster); }, 101);

  auto& drawing = host.service<host::Drawing>();
  drawing.draw();
  const double withText = medianMs([&] { drawing.draw(); }, 101);
  for (Component* c : host.world().components())
    if (auto* label = dynamic_cast<TextLabel*>(c)) label->setText("");
  const double withoutText = medianMs([&] { drawing.draw(); }, 101);

  std::printf("the chooser's %zu labels into a 1080x1920 frame\n", labels.size());
  std::printf("  finding the fonts (once a painter)        %8.2f ms\n", startMs);
  std::printf(
      "  first draw: shaping, rasterising, drawing %8.2f ms (median of %d fresh painters: %.2f to %.2f;"
      " the run's first %.2f)\n",
      firstMs, kFirstDraws, *fastest, *slowest, firsts.front());
  std::printf("  later unchanged frames (median)           %8.3f ms\n", laterMs);
  std::printf("  plain FreeType loop, every glyph each time %7.3f ms\n", plainMs);
  std::printf("the menu frame: with its text %.2f ms, with every label empty %.2f ms (%.2fx)\n", withText, withoutText,
              withText / withoutText);
  const std::string peer = fc::bench::Figure("%.2f ms (plain FreeType loop)", plainMs);
  table.row("chooser's 20 labels, first draw", fc::bench::Figure("%.2f ms", firstMs), peer, "<= 5 ms", firstMs <= 5);
  table.row("chooser's 20 labels, unchanged frame", fc::bench::Figure("%.3f ms", laterMs), peer, "<= 0.3 ms",
            laterMs <= 0.3);
  table.row("menu frame with text", fc::bench::Figure("%.2f ms", withText),
            fc::bench::Figure("%.2f ms (no text)", withoutText), "<= 1.2x without", withText <= 1.2 * withoutText);
  return 0;
}
