/*
 * Turns the state of a download into what the panel shows. Downloading resets the panel, Progress
 * then redraws the bar and the byte count, and Failed swaps both for the message and the
 * failure-only objects. OnCreate has to run before the first Progress, since the bar is scaled
 * from the width kept there.
 */
#include "language/pack_panel.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui.h"

namespace fc {
namespace {

void setText(GameObject object, const std::string& text) {
  if (TextLabel* label = object ? object.getComponent<TextLabel>() : nullptr) label->setText(text);
}

}  // namespace

// Units are decimal: 999 gives "999 bytes" and 12345 gives "12.3 KB". A negative count reads as "0
// bytes".
std::string ReadableBytes(long long bytes) {
  char text[32];
  if (bytes < 1000) return std::to_string(std::max(bytes, 0LL)) + " bytes";
  if (bytes < 1000 * 1000)
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1e3);
  else
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// Measured once, because Progress overwrites the rectangle's width.
void PackPanel::OnCreate() {
  if (ImageControl* fill = bar ? bar.getComponent<ImageControl>() : nullptr) fullWidth_ = fill->rect().width;
}

void PackPanel::Downloading(const std::string& language) {
  showFailure(false);
  setText(caption, "Downloading the " + language + " cards");
  Progress(0, -1);
}

// Without a length from the server the bar stays empty and only the bytes are counted.
void PackPanel::Progress(long long received, long long expected) {
  if (ImageControl* fill = bar ? bar.getComponent<ImageControl>() : nullptr) {
    // 50 of 200 bytes gives 0.25, a quarter of the full width; the clamp keeps a count beyond the
    // expected length from overrunning the bar.
    const double part =
        expected > 0 ? std::clamp(static_cast<double>(received) / static_cast<double>(expected), 0.0, 1.0) : 0.0;
    Rect r = fill->rect();
    r.width = static_cast<float>(fullWidth_ * part);
    fill->setRect(r);
    fill->setEnabled(part > 0);
  }
  setText(amount, expected > 0 ? ReadableBytes(received) + " of " + ReadableBytes(expected) : ReadableBytes(received));
}

void PackPanel::Failed(const std::string& message) {
  setText(caption, message);
  showFailure(true);
}

void PackPanel::showFailure(bool failed) {
  failed_ = failed;
  if (bar) bar.setActive(!failed);
  if (amount) amount.setActive(!failed);
  for (GameObject& object : failureOnly)
    if (object) object.setActive(failed);
}

void PackPanel::Describe(Schema& s) {
  s.field("caption", caption);
  s.field("bar", bar);
  s.field("amount", amount);
  s.field("failureOnly", failureOnly);
}

void PackPanel::DumpState(StateWriter& w) const { w.write("failed", failed_); }

}  // namespace fc
