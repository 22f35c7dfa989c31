#pragma once
// One model of a card's art, rendered by the host's rasteriser and cut out: the pixels it covers
// and their colours, placed in a box of the card (card_art.h).
#include <filesystem>

#include <opencv2/core.hpp>

#include "card_art.h"

namespace fc::app {

struct Sticker {
  cv::Mat colour;  // BGR, the card's size
  cv::Mat mask;    // 255 where the model covers the pixel, 0 elsewhere
};

// The model fitted, keeping its shape, into `box` of a card of `size` pixels. Throws RunError
// for a model that cannot be read, a clip it does not have, or a model that draws nothing.
Sticker ModelSticker(const std::filesystem::path& resourcesDir, const ArtModel& art, const cv::Rect& box,
                     const cv::Size& size);

// The sticker over the canvas with a white rim `rim` pixels wide, edged by a dark line `line` wide.
void PasteSticker(cv::Mat& canvas, const Sticker& sticker, int rim, int line);

}  // namespace fc::app
