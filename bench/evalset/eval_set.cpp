// The evaluation set's conditions (card_clips.h): each clip a short hand-held shot of one
// condition, the card drifting and turning a little as a child's hand would hold it.
#include <cmath>
#include <memory>
#include <numbers>

#include <opencv2/imgproc.hpp>

#include "evalset/card_clips.h"

namespace fc::evalset {
namespace {

struct Shot {
  std::string condition;
  int frames;
  std::function<std::vector<Placement>(int)> cards;
  std::function<Spoil(int)> spoil = [](int) { return Spoil{}; };
  int background = 0;
  cv::Size picture = kPicture;
  double leastShown = 1;
  // The phone shaking: where the whole view has moved to at each picture, in pixels (none: still).
  std::function<cv::Point2d(int)> shake = nullptr;
};

// A hand-held card: a slow sway of a few pixels and degrees around where it is held.
Placement held(int card, int i, double area, double tilt, cv::Point2d at = {kWidth / 2.0, kHeight / 2.0}) {
  Placement p;
  p.card = card;
  p.area = area;
  // Sways by up to 3 degrees of tilt, 6 of roll, and 8 by 5 pixels. Adding the card's index to the
  // phase keeps several cards from moving in step. The tilt takes about 126 pictures for a full
  // swing.
  p.tilt = tilt + 3 * std::sin(i * 0.05);
  p.roll = 6 * std::sin(i * 0.031 + card);
  p.centre = at + cv::Point2d(8 * std::sin(i * 0.043 + card), 5 * std::cos(i * 0.057));
  return p;
}

// The phone moved by `to - from` while the picture was taken: the whole view is shifted to `to`
// and smeared along the way.
Frame shaken(const cv::Mat& background, const std::vector<cv::Mat>& art, std::vector<Placement> cards, Spoil spoil,
             cv::Point2d from, cv::Point2d to, int seed) {
  cv::Mat moved;
  const cv::Matx23d shift(1, 0, to.x, 0, 1, to.y);
  cv::warpAffine(background, moved, shift, background.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
  for (Placement& p : cards) p.centre += to;
  const cv::Point2d step = to - from;
  spoil.blur = cv::norm(step);
  spoil.blurAngle = std::atan2(step.y, step.x) * 180 / std::numbers::pi;
  return Compose(moved, art, cards, spoil, seed);
}

Clip clipOf(const std::vector<cv::Mat>& art, Shot shot, int index) {
  const cv::Mat background = Background(shot.background, index, shot.picture);
  Clip clip;
  clip.condition = shot.condition;
  clip.frames = shot.frames;
  clip.picture = shot.picture;
  clip.leastShown = shot.leastShown;
  clip.frame = [&art, background, shot, index](int i) {
    if (shot.shake)
      return shaken(background, art, shot.cards(i), shot.spoil(i), shot.shake(i - 1), shot.shake(i), index * 100003 + i);
    return Compose(background, art, shot.cards(i), shot.spoil(i), index * 100003 + i);
  };
  return clip;
}

// Back and forth from picture to picture, 15 to 25 pixels each time, the direction turning slowly.
cv::Point2d shakeAt(int i) {
  const double step = 20 + 5 * std::sin(i * 0.9), angle = i * 0.35;
  const double side = (i % 2 ? 0.5 : -0.5) * step;
  return {side * std::cos(angle), side * std::sin(angle)};
}

// A card sliding in and out over the left edge, then the bottom one, 25 to 50 % of it out.
Placement partlyOut(int card, int i, int frames) {
  Placement p = held(card, i, 0.15, 15);
  const auto corners = CornersOf(p, {400, 600});
  const cv::Rect2f box = cv::boundingRect(std::vector<cv::Point2f>(corners.begin(), corners.end()));
  const double out = 0.375 + 0.125 * std::sin(i * 0.21);
  if (i < frames / 2)
    p.centre.x += box.width * (0.5 - out) - (box.x + box.width / 2);
  else
    p.centre.y += kHeight - box.height * (0.5 - out) - (box.y + box.height / 2);
  return p;
}

// A value swept from `low` to `high` and back over `frames` pictures.
double sweep(int i, int frames, double low, double high) {
  return low + (high - low) * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / frames));
}

// Card-free pictures: many scenes, the camera shaking, a new scene every 50 pictures.
Clip cardFree(const std::vector<cv::Mat>& art, int frames) {
  Clip clip;
  clip.condition = "card-free";
  clip.frames = frames;
  // Held through a shared pointer so that the lambda can replace the scene, and copies of the
  // clip's function use the same one. The -1 matches no block, so the first call always draws.
  auto scene = std::make_shared<std::pair<int, cv::Mat>>(-1, cv::Mat());  // drawn once per 50 pictures
  clip.frame = [&art, scene](int i) {
    // Picture 120 is in block 2: a carpet with seed 1002. Going through the pictures in order
    // draws each scene once; jumping between blocks redraws it.
    if (scene->first != i / 50) *scene = {i / 50, Background(i / 50 % 3, 1000 + i / 50)};
    const cv::Mat& background = scene->second;
    Spoil s;
    s.noise = 3;
    // One block in four is blurred: 0, 4, 8 and so on.
    s.blur = (i / 50) % 4 == 0 ? 5 : 0;
    return Compose(background, art, {}, s, i);
  };
  return clip;
}

// Card-free pages of the cards' own words lying on the table, a new page every 10 pictures.
Clip cardWords(const std::vector<cv::Mat>& art, int frames) {
  Clip clip;
  clip.condition = "card words";
  clip.frames = frames;
  auto page = std::make_shared<std::pair<int, cv::Mat>>(-1, cv::Mat());
  clip.frame = [&art, page](int i) {
    if (page->first != i / 10) *page = {i / 10, Background(3, i / 10)};
    Spoil s;
    s.noise = 3;
    s.blur = (i / 10) % 5 == 0 ? 4 : 0;
    return Compose(page->second, art, {}, s, i);
  };
  return clip;
}

}  // namespace

const std::vector<std::string>& CardNames() {
  static const std::vector<std::string> names{"cat",     "dog",  "dog2",  "duck",    "apple",
                                              "banana2", "pear", "scene", "weather", "animals"};
  return names;
}

std::vector<Clip> EvaluationSet(const std::vector<cv::Mat>& art, double scale) {
  const int n = std::max(8, static_cast<int>(60 * scale));
  const int cards = static_cast<int>(art.size());
  std::vector<Shot> shots;
  for (int tilt : {0, 30, 50, 60, 70})
    shots.push_back({"tilt " + std::to_string(tilt), n,
                     [=](int i) { return std::vector{held(tilt / 10 % cards, i, 0.15, tilt)}; }});
  // Small cards, far from the camera: 1.5-3 % and 3-5 % of the picture.
  struct Small {
    const char* name;
    double low, high;
    int card;
  };
  for (const Small& small : {Small{"small 1.5-3%", 0.015, 0.03, 2}, Small{"small 3-5%", 0.03, 0.05, 3}})
    shots.push_back({small.name, n,
                     [=](int i) { return std::vector{held(small.card % cards, i, sweep(i, n, small.low, small.high), 10)}; },
                     [](int) { return Spoil{}; }, 1});
  // A card of 60% fits the picture only on its side.
  for (double area : {0.15, 0.6})
    shots.push_back({"scale " + std::to_string(static_cast<int>(area * 100)) + "%", n,
                     [=](int i) {
                       Placement p = held(static_cast<int>(area * 100) % cards, i, area, area > 0.5 ? 0 : 10);
                       if (area > 0.5) p.roll = 90 + std::sin(i * 0.05);
                       return std::vector{p};
                     },
                     [](int) { return Spoil{}; }, 1});
  shots.push_back({"rotation", n,
                   [=](int i) {
                     Placement p = held(4 % cards, i, 0.12, 15);
                     p.roll = 360.0 * i / n;
                     return std::vector{p};
                   },
                   [](int) { return Spoil{}; }, 2});
  shots.push_back({"motion blur", n, [=](int i) { return std::vector{held(5 % cards, i, 0.15, 20)}; },
                   [](int i) {
                     Spoil s;
                     s.blur = 6 + 3 * std::sin(i * 0.2);
                     s.blurAngle = i * 7.0;
                     return s;
                   }});
  shots.push_back({"noise", n, [=](int i) { return std::vector{held(6 % cards, i, 0.12, 20)}; },
                   [](int) {
                     Spoil s;
                     s.noise = 12;
                     return s;
                   },
                   1});
  shots.push_back({"exposure", n, [=](int i) { return std::vector{held(7 % cards, i, 0.15, 20)}; },
                   [](int i) {
                     Spoil s;
                     s.gain = i % 40 < 20 ? 0.55 : 1.5;
                     s.bias = i % 40 < 20 ? 0 : -30;
                     s.tint = i % 40 < 20 ? cv::Scalar(1.2, 1.0, 0.8) : cv::Scalar(0.85, 1.0, 1.15);
                     return s;
                   },
                   2});
  shots.push_back({"occlusion 40%", n, [=](int i) {
                     Placement p = held(8 % cards, i, 0.15, 15);
                     p.hand = 0.2 + 0.2 * (i % 30) / 29.0;
                     return std::vector{p};
                   }});
  shots.push_back({"hand 30-50%", n, [=](int i) {
                     Placement p = held(1 % cards, i, 0.15, 15);
                     p.hand = 0.3 + 0.2 * (i % 30) / 29.0;
                     return std::vector{p};
                   },
                   [](int) { return Spoil{}; }, 2});
  shots.push_back({"two cards", n,
                   [=](int i) {
                     return std::vector{held(1, i, 0.1, 20, {190, 240}), held(2, i, 0.1, 20, {450, 240})};
                   },
                   [](int) { return Spoil{}; }, 1});
  shots.push_back({"three cards", n,
                   [=](int i) {
                     return std::vector{held(3, i, 0.07, 20, {130, 170}), held(0, i, 0.07, 20, {320, 330}),
                                        held(9 % cards, i, 0.07, 20, {510, 170})};
                   },
                   [](int) { return Spoil{}; }, 2});
  // In from the left, held a while, out to the right, then gone: 2n pictures.
  shots.push_back({"enter and leave", 2 * n, [=](int i) {
                     const double t = static_cast<double>(i) / (2 * n);
                     const double x = t < 0.25 ? -150 + t / 0.25 * 470 : t < 0.55 ? 320 : 320 + (t - 0.55) / 0.2 * 470;
                     if (x > 800) return std::vector<Placement>{};
                     return std::vector{held(6 % cards, i, 0.12, 15, {x, 240})};
                   }});
  shots.push_back({"still card", n,
                   [=](int) {
                     Placement p;
                     p.card = 3 % cards;
                     p.tilt = 25;
                     p.roll = 8;
                     return std::vector{p};
                   },
                   [](int) {
                     Spoil s;
                     s.noise = 4;
                     return s;
                   },
                   1});
  for (double radius : {4.5, 7.5})
    shots.push_back({radius < 6 ? "defocus 4-5" : "defocus 7-8", n,
                     [=](int i) { return std::vector{held(2 % cards, i, 0.15, 15)}; },
                     [=](int i) {
                       Spoil s;
                       s.defocus = radius + 0.5 * std::sin(i * 0.3);
                       return s;
                     }});
  shots.push_back({"dim room", n, [=](int i) { return std::vector{held(4 % cards, i, 0.15, 15)}; },
                   [](int) {
                     Spoil s;
                     s.gain = 0.3;
                     s.noise = 9;
                     return s;
                   },
                   1});
  for (double length : {10.0, 20.0})
    shots.push_back({length < 15 ? "motion blur 8-12" : "motion blur 15-25", n,
                     [=](int i) { return std::vector{held(9 % cards, i, 0.15, 15)}; },
                     [=](int i) {
                       Spoil s;
                       s.blur = length + length / 4 * std::sin(i * 0.37);
                       s.blurAngle = i * 11.0;
                       return s;
                     }});
  Shot shake{"shake 15-25", n, [=](int i) { return std::vector{held(0, i, 0.15, 15)}; }};
  shake.shake = shakeAt;
  shots.push_back(shake);
  Shot out{"partly out 25-50%", n, [=](int i) { return std::vector{partlyOut(3 % cards, i, n)}; },
           [](int) { return Spoil{}; }, 2};
  out.leastShown = 0.5;
  shots.push_back(out);
  for (const cv::Size picture : {cv::Size(360, 640), cv::Size(1280, 720)}) {
    const cv::Point2d middle(picture.width / 2.0, picture.height / 2.0);
    const bool portrait = picture.width < picture.height;
    Shot other{portrait ? "portrait 360x640" : "1280x720", n,
               [=](int i) { return std::vector{held((portrait ? 5 : 6) % cards, i, 0.15, 20, middle)}; },
               [](int) { return Spoil{}; }, 1};
    other.picture = picture;
    shots.push_back(other);
  }
  // A printed card photographed: a warm cast, the print's tone curve, paper grain, a glare patch.
  shots.push_back({"printed photo", n, [=](int i) { return std::vector{held(7 % cards, i, 0.15, 15)}; },
                   [](int) {
                     Spoil s;
                     s.tint = cv::Scalar(0.85, 1.0, 1.1);
                     s.gamma = 1.3;
                     s.glare = 0.7;
                     s.noise = 5;
                     return s;
                   },
                   2});
  shots.push_back({"JPEG 30-60", n, [=](int i) { return std::vector{held(8 % cards, i, 0.15, 15)}; },
                   [](int i) {
                     Spoil s;
                     s.jpegQuality = 30 + i % 31;
                     return s;
                   }});
  // Held over a book's page or a word poster: the text around it takes most picture features.
  shots.push_back({"on printed text", n, [=](int i) { return std::vector{held(i / 20 % cards, i, 0.12, 20)}; },
                   [](int) { return Spoil{}; }, 3});
  std::vector<Clip> clips;
  for (std::size_t i = 0; i < shots.size(); ++i) clips.push_back(clipOf(art, shots[i], static_cast<int>(i) + 1));
  clips.push_back(cardFree(art, std::max(20, static_cast<int>(20000 * scale))));
  clips.push_back(cardWords(art, std::max(20, static_cast<int>(2000 * scale))));
  return clips;
}

}  // namespace fc::evalset
