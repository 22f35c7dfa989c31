// Drawing the evaluation pictures (card_clips.h): backgrounds, cards through a pinhole camera, and
// what a phone camera does to a picture. Depends on OpenCV's imgproc.
#include "evalset/card_clips.h"

#include <cmath>
#include <numbers>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "evalset/word_pages.h"

namespace fc::evalset {
namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// The three shapes are equally likely: a third are circles, and the rest split evenly between
// rectangles and text. Anchors lie inside the picture, but a shape may run past its edge and be
// clipped.
void clutter(cv::Mat& picture, cv::RNG& rng, int count) {
  for (int i = 0; i < count; ++i) {
    const cv::Point at(rng.uniform(0, picture.cols), rng.uniform(0, picture.rows));
    const cv::Scalar colour(rng.uniform(30, 230), rng.uniform(30, 230), rng.uniform(30, 230));
    const int size = rng.uniform(6, 50);
    if (rng.uniform(0, 3) == 0)
      cv::circle(picture, at, size, colour, cv::FILLED, cv::LINE_AA);
    else if (rng.uniform(0, 2) == 0)
      cv::rectangle(picture, cv::Rect(at, cv::Size(size, size / 2 + 4)), colour, cv::FILLED);
    else
      cv::putText(picture, "abc", at, cv::FONT_HERSHEY_SIMPLEX, size / 40.0 + 0.3, colour, 2, cv::LINE_AA);
  }
}

cv::Mat wood(cv::RNG& rng, cv::Size size) {
  cv::Mat out(size, CV_8UC3);
  const double phase = rng.uniform(0.0, 6.0), freq = rng.uniform(0.03, 0.08);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      // The inner sine bends the bands along x. `grain` stays within 0 to 1, so blue runs from 40
      // to 70, green from 70 to 115 and red from 110 to 170.
      const double grain = 0.5 + 0.5 * std::sin(y * freq + 3 * std::sin(x * 0.01 + phase) + phase);
      out.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(40 + 30 * grain), static_cast<uchar>(70 + 45 * grain),
                                          static_cast<uchar>(110 + 60 * grain));
    }
  return out;
}

cv::Mat room(cv::RNG& rng, cv::Size size) {
  cv::Mat out(size, CV_8UC3, cv::Scalar(rng.uniform(150, 220), rng.uniform(160, 220), rng.uniform(170, 230)));
  // Planks lie near rows 140, 280, 420 and so on. A shelf is drawn while its plank is at most
  // about 59 rows below the picture, as its books may still reach into view: 480 rows give 539 /
  // 140 = 3 shelves.
  for (int shelf = 0; shelf < (size.height + 59) / 140; ++shelf) {
    const int y = 60 + shelf * 140 + rng.uniform(-10, 10);
    cv::rectangle(out, cv::Rect(0, y + 80, size.width, 12), cv::Scalar(40, 70, 100), cv::FILLED);
    for (int x = rng.uniform(0, 40); x < size.width;) {  // books standing on the shelf
      const int w = rng.uniform(10, 28), h = rng.uniform(50, 80);
      cv::rectangle(out, cv::Rect(x, y + 80 - h, w, h),
                    cv::Scalar(rng.uniform(20, 200), rng.uniform(20, 200), rng.uniform(20, 200)), cv::FILLED);
      x += w + rng.uniform(0, 30);
    }
  }
  return out;
}

cv::Mat carpet(cv::RNG& rng, cv::Size size) {
  cv::Mat noise(size.height / 4, size.width / 4, CV_8UC3), out;
  rng.fill(noise, cv::RNG::UNIFORM, cv::Scalar(60, 40, 90), cv::Scalar(120, 90, 170));
  cv::resize(noise, out, size, 0, 0, cv::INTER_CUBIC);
  return out;
}

// A hand: a palm and four fingers in a skin tone, reaching in over the card from its right.
void hand(cv::Mat& picture, const std::array<cv::Point2f, 4>& corners, double share) {
  const cv::Point2f right = (corners[1] + corners[2]) * 0.5f, left = (corners[0] + corners[3]) * 0.5f;
  const cv::Point2f across = left - right;
  const float height = static_cast<float>(cv::norm(corners[2] - corners[1]));
  const cv::Point2f reach = right + across * static_cast<float>(share);  // the fingertips' line
  const cv::Scalar skin(120, 160, 215);
  const cv::Point2f dir = across * (1.0f / static_cast<float>(cv::norm(across)));
  const cv::Point2f side(-dir.y, dir.x);
  std::vector<cv::Point> palm;
  for (cv::Point2f p : {reach - side * height * 0.5f, reach + side * height * 0.5f,
                        right + side * height * 0.5f - dir * 200.f, right - side * height * 0.5f - dir * 200.f})
    palm.emplace_back(p);
  cv::fillConvexPoly(picture, palm, skin, cv::LINE_AA);
  for (int f = 0; f < 4; ++f) {
    // The offsets are -0.36, -0.12, 0.12 and 0.36 of the card's height. With fingers about 0.16
    // thick, gaps of about 0.08 let the card show between them.
    const cv::Point2f base = reach + side * height * (-0.36f + 0.24f * f);
    cv::line(picture, base, base + dir * height * 0.12f, skin, static_cast<int>(height * 0.16f) + 1, cv::LINE_AA);
  }
}

// A printed page (word_pages.h) lying on the table, filling most of the view at a slant.
cv::Mat printedPage(cv::RNG& rng, int seed, cv::Size size) {
  cv::Mat out = wood(rng, size);
  const cv::Mat page = WordPage(seed, {800, 600});
  // The centre is set from `size` because the default suits 640 x 480 only. An area above 1 lets
  // the page run past the picture's edges.
  Placement p;
  p.area = rng.uniform(0.7, 1.3);
  p.tilt = rng.uniform(0.0, 35.0);
  p.roll = rng.uniform(-12.0, 12.0);
  p.centre = cv::Point2d(size.width / 2.0 + rng.uniform(-40.0, 40.0), size.height / 2.0 + rng.uniform(-30.0, 30.0));
  const auto corners = CornersOf(p, page.size(), size);
  const float w = static_cast<float>(page.cols), h = static_cast<float>(page.rows);
  const std::vector<cv::Point2f> from{{0, 0}, {w, 0}, {w, h}, {0, h}}, to(corners.begin(), corners.end());
  cv::warpPerspective(page, out, cv::getPerspectiveTransform(from, to), out.size(), cv::INTER_LINEAR,
                      cv::BORDER_TRANSPARENT);
  return out;
}

// The share of a card's quad inside a picture of `size`.
double shownShare(const std::array<cv::Point2f, 4>& corners, cv::Size size) {
  const std::vector<cv::Point2f> quad(corners.begin(), corners.end());
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  const std::vector<cv::Point2f> frame{{0, 0}, {w, 0}, {w, h}, {0, h}};
  std::vector<cv::Point2f> common;
  const double all = cv::contourArea(quad);
  // Both shapes must be convex for the intersection. A quad with no area counts as not shown
  // instead of dividing by zero; a card half past the edge gives 0.5.
  return all > 0 ? cv::intersectConvexConvex(quad, frame, common) / all : 0;
}

void defocus(cv::Mat& picture, double radius) {
  // An odd size gives the kernel a centre pixel: radius 4.2 needs 2 * 5 + 1 = 11. Dividing by the
  // sum below keeps the picture's brightness.
  const int size = 2 * static_cast<int>(std::ceil(radius)) + 1;
  cv::Mat disc = cv::Mat::zeros(size, size, CV_32F);
  cv::circle(disc, {size / 2, size / 2}, static_cast<int>(std::lround(radius)), cv::Scalar(1), cv::FILLED, cv::LINE_AA);
  cv::filter2D(picture, picture, -1, disc / cv::sum(disc)[0]);
}

// The print's tone curve and a glare patch: a soft bright ellipse that washes the colours out.
void printLook(cv::Mat& f, const Spoil& s) {
  if (s.gamma != 1) {
    f /= 255;
    cv::pow(f, s.gamma, f);
    f *= 255;
  }
  if (s.glare <= 0) return;
  cv::Mat patch = cv::Mat::zeros(f.size(), CV_32F);
  cv::ellipse(patch, {f.cols / 2 + 40, f.rows / 2 - 30}, {70, 45}, 30, 0, 360, cv::Scalar(s.glare), cv::FILLED);
  cv::GaussianBlur(patch, patch, {0, 0}, 25);
  cv::Mat patch3, white(f.size(), CV_32FC3, cv::Scalar(255, 255, 255));
  cv::merge(std::vector<cv::Mat>{patch, patch, patch}, patch3);
  // Blends towards white by the patch's value: at 0.5 a level of 100 becomes 50 + 127.5 = 177.5.
  // The blur above fades the patch out, so it has no hard edge.
  f = f.mul(cv::Scalar(1, 1, 1) - patch3) + white.mul(patch3);
}

void jpeg(cv::Mat& picture, int quality) {
  std::vector<uchar> bytes;
  cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
  picture = cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// The order follows light through a camera: blur, then exposure and colour, then noise, then JPEG.
// Noise added before the blur would be smoothed away. The picture keeps its size and geometry, so
// truth corners worked out earlier still hold.
void spoil(cv::Mat& picture, const Spoil& s, cv::RNG& rng) {
  if (s.defocus > 0) defocus(picture, s.defocus);
  if (s.blur >= 1) {
    const int size = static_cast<int>(std::ceil(s.blur)) | 1;
    cv::Mat kernel = cv::Mat::zeros(size, size, CV_32F);
    const cv::Point2f c(size / 2.0f, size / 2.0f),
        d(std::cos(radians(s.blurAngle)) * size / 2, std::sin(radians(s.blurAngle)) * size / 2);
    cv::line(kernel, c - d, c + d, cv::Scalar(1), 1, cv::LINE_AA);
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(picture, picture, -1, kernel);
  }
  cv::Mat f;
  // Floats hold values past 255 until the last conversion clamps them: 200 at gain 1.5 is 300, and
  // a tint of 0.8 brings it to 240, where clamping early would give 204.
  picture.convertTo(f, CV_32FC3, s.gain, s.bias);
  cv::multiply(f, cv::Scalar(s.tint[0], s.tint[1], s.tint[2]), f);
  printLook(f, s);
  if (s.noise > 0) {
    cv::Mat n(f.size(), CV_32FC3);
    rng.fill(n, cv::RNG::NORMAL, 0, s.noise);
    f += n;
  }
  f.convertTo(picture, CV_8UC3);
  if (s.jpegQuality > 0) jpeg(picture, s.jpegQuality);
}

}  // namespace

cv::Matx33d CameraMatrix(cv::Size picture) {
  // Half the height over the tangent of half the angle: 240 / tan(30 degrees) is about 415.7 for
  // 480 rows. The centre of 640 x 480 is (319.5, 239.5), since whole coordinates name pixel
  // centres.
  const double f = picture.height / 2.0 / std::tan(radians(kFieldOfView / 2));
  return {f, 0, (picture.width - 1) / 2.0, 0, f, (picture.height - 1) / 2.0, 0, 0, 1};
}

cv::Mat Background(int kind, int seed, cv::Size picture) {
  cv::RNG rng(static_cast<std::uint64_t>(seed) * 7919 + 17);
  if (kind == 3) return printedPage(rng, seed, picture);
  cv::Mat out = kind == 0 ? wood(rng, picture) : kind == 1 ? room(rng, picture) : carpet(rng, picture);
  // The count grows with the area to keep the density the same: 25 pieces at 640 x 480, 75 at 1280
  // x 720.
  clutter(out, rng, 25 * picture.area() / (kWidth * kHeight));
  return out;
}

host::GreyImage GreyPicture(const cv::Mat& bgr) {
  host::GreyImage grey(bgr.cols, bgr.rows);
  // Wraps the grey image's own memory, so the conversion writes straight into it. Size and type
  // must match the output, or OpenCV would allocate another buffer and leave `grey` unfilled;
  // `pixels` must hold its rows without padding.
  cv::Mat into(bgr.rows, bgr.cols, CV_8UC1, grey.pixels.data());
  cv::cvtColor(bgr, into, cv::COLOR_BGR2GRAY);
  return grey;
}

std::array<cv::Point2f, 4> PointsOf(const std::array<glm::vec2, 4>& corners) {
  std::array<cv::Point2f, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = {corners[i].x, corners[i].y};
  return out;
}

std::array<cv::Point2f, 4> CornersOf(const Placement& p, cv::Size artSize, cv::Size picture) {
  const cv::Matx33d k = CameraMatrix(picture);
  const double w = 1, h = static_cast<double>(artSize.height) / artSize.width;
  // Square on at this depth, a card 1 wide and h high covers f * f * h / (depth * depth) pixels,
  // solved here for the wanted area. Square art at 0.15 of 640 x 480 covers 46,080 pixels, so it
  // sits at about 1.94 and is some 215 pixels a side. The area must be above 0.
  const double depth = k(0, 0) * std::sqrt(w * h / (p.area * picture.area()));
  const double ct = std::cos(radians(p.tilt)), st = std::sin(radians(p.tilt));
  const double cr = std::cos(radians(p.roll)), sr = std::sin(radians(p.roll));
  const cv::Matx33d tilt(1, 0, 0, 0, ct, -st, 0, st, ct), roll(cr, -sr, 0, sr, cr, 0, 0, 0, 1);
  // Projects the wanted centre pixel back to that depth, so the card's middle lands on it whatever
  // the tilt and roll.
  const cv::Vec3d centre((p.centre.x - k(0, 2)) * depth / k(0, 0), (p.centre.y - k(1, 2)) * depth / k(1, 1), depth);
  std::array<cv::Point2f, 4> out;
  const cv::Vec3d model[4] = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
  for (int i = 0; i < 4; ++i) {
    // Tilting before rolling keeps the tilt about the card's own horizontal axis; a positive tilt
    // moves the bottom edge away. Every corner must stay in front of the camera for the division
    // below to hold.
    const cv::Vec3d v = k * (roll * (tilt * model[i]) + centre);
    out[i] = cv::Point2f(static_cast<float>(v[0] / v[2]), static_cast<float>(v[1] / v[2]));
  }
  return out;
}

// Cards are drawn in order, so a later one covers an earlier one and its hand. The background is
// cloned and can be used again. `seed` drives only the noise, and each placement's `card` must be
// a valid index into `art`.
Frame Compose(const cv::Mat& background, const std::vector<cv::Mat>& art, const std::vector<Placement>& placements,
              const Spoil& s, int seed) {
  Frame frame;
  frame.picture = background.clone();
  cv::RNG rng(static_cast<std::uint64_t>(seed) * 104729 + 3);
  const cv::Size size = background.size();
  const cv::Rect2f inside(0, 0, static_cast<float>(size.width), static_cast<float>(size.height));
  for (const Placement& p : placements) {
    TruthCard truth{p.card, CornersOf(p, art[p.card].size(), size)};
    const std::vector<cv::Point2f> to(truth.corners.begin(), truth.corners.end());
    // Shrunk first with area averaging, as a lens and sensor would, so small cards do not alias.
    const double shrink = std::min(1.0, std::sqrt(cv::contourArea(to) / art[p.card].size().area()) * 1.5);
    cv::Mat card;
    // Leaves about 1.5 times the final resolution for the warp: art of 1000 x 1000 shown at 200 x
    // 200 is first cut to 300 x 300. The factor is capped at 1, so small art is not enlarged here.
    cv::resize(art[p.card], card, cv::Size(), shrink, shrink, cv::INTER_AREA);
    const float w = static_cast<float>(card.cols), h = static_cast<float>(card.rows);
    // Pixel centres have whole coordinates, so the card's outer edges lie half a pixel beyond the
    // first and last ones. Using 0 and w would shift the drawn card against its truth corners.
    const std::vector<cv::Point2f> from{{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
    const cv::Mat homography = cv::getPerspectiveTransform(from, to);
    cv::warpPerspective(card, frame.picture, homography, frame.picture.size(), cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    int corners = 0;
    for (const auto& c : truth.corners) corners += inside.contains(c) ? 1 : 0;
    truth.whole = corners == 4;
    const cv::Rect2f box = cv::boundingRect(std::vector<cv::Point2f>(truth.corners.begin(), truth.corners.end()));
    truth.inView = (box & inside).area() > 0;
    truth.shown = shownShare(truth.corners, size);
    // The hand leaves the truth as it is: a card it covers still counts as whole and fully shown.
    if (p.hand > 0) hand(frame.picture, truth.corners, p.hand);
    frame.truth.push_back(truth);
  }
  spoil(frame.picture, s, rng);
  return frame;
}

}  // namespace fc::evalset
