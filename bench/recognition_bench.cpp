// Card recognition on the evaluation set (bench/evalset): accuracy per condition against the
// clips' ground truth, and time per 640x480 picture on one core with 20 cards in the database
// (the demo's ten and ten more made by scripts/make_card_art.sh --extra), as the thread's CPU
// time, so a busy machine does not count against it. The peer is OpenCV's
// plain detect-every-picture pipeline (bench/evalset/plain_pipeline.h), run on the tilt 30 and
// still-card clips for its time, corner error and jitter. FLASHCARDS_EVAL_SCALE shortens every
// clip (1: the full set, 20,000 card-free pictures). Recall counts the pictures of a whole card
// from its foundAfter-th on (before that no recogniser may say it); how soon cards are found
// is its own row.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_table.h"
#include "evalset/card_clips.h"
#include "evalset/clip_score.h"
#include "evalset/plain_pipeline.h"
#include "host/recognition/card_database.h"
#include "host/recognition/recogniser.h"

namespace {

using namespace fc;
using bench::Figure;

// CPU time of this thread, in milliseconds: the cost on one core, whatever else the machine runs.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Cards {
  std::vector<cv::Mat> art;                  // the demo's, which the clips show
  std::vector<host::CardFeatures> features;  // the demo's, then the ten extra
};

Cards loadCards(const std::filesystem::path& extraDir) {
  Cards cards;
  const std::filesystem::path assets = FLASHCARDS_ASSETS_DIR;
  for (const std::string& name : evalset::CardNames()) {
    cards.art.push_back(cv::imread(host::CardImagePath(assets, "Cards", name).string(), cv::IMREAD_COLOR));
    cards.features.push_back(host::BuildCardFeatures(name, host::CardImagePath(assets, "Cards", name)));
  }
  const std::string make =
      "'" + (assets.parent_path() / "scripts/make_card_art.sh").string() + "' --extra '" + extraDir.string() + "'";
  if (std::system(make.c_str()) != 0) throw std::runtime_error("cannot make the extra cards: " + make);
  for (int i = 1; i <= 10; ++i) {
    const std::string name = Figure("extra%02d", i);
    cards.features.push_back(host::BuildCardFeatures(name, extraDir / (name + ".png")));
  }
  return cards;
}

evalset::ClipScore runOurs(const evalset::Clip& clip, const Cards& cards) {
  const host::RecogniserSettings settings;
  host::Recogniser recogniser(cards.features, std::vector<double>(cards.features.size(), 1.0), settings);
  evalset::ClipScore score(settings.foundAfter - 1);
  for (int i = 0; i < clip.frames; ++i) {
    const evalset::Frame frame = clip.frame(i);
    const double start = threadMs();
    const host::PictureReport report = recogniser.process(frame.picture);
    const double spent = threadMs() - start;
    std::vector<evalset::Reported> found;
    for (const auto& c : report.found) found.push_back({c.card, c.seen, c.corners});
    score.add(frame, found, report.becameFound, report.becameLost, spent, report.detected);
  }
  return score;
}

evalset::ClipScore runPlain(const evalset::Clip& clip, const Cards& cards) {
  evalset::PlainPipeline plain(cards.features);
  evalset::ClipScore score;
  for (int i = 0; i < clip.frames; ++i) {
    const evalset::Frame frame = clip.frame(i);
    const double start = threadMs();
    cv::Mat grey;
    cv::cvtColor(frame.picture, grey, cv::COLOR_BGR2GRAY);
    std::vector<evalset::Reported> found;
    for (const auto& s : plain.detect(grey)) found.push_back({s.card, true, s.corners});
    score.add(frame, found, {}, {}, threadMs() - start, true);
  }
  return score;
}

bool inGoal(const std::string& condition) {
  return condition != "tilt 70" && condition != "scale 3%";
}

}  // namespace

int main() {
  const char* scaleText = std::getenv("FLASHCARDS_EVAL_SCALE");
  const double scale = scaleText ? std::atof(scaleText) : 1.0;
  const auto extraDir = std::filesystem::temp_directory_path() / "flashcards-bench-cards";
  const Cards cards = loadCards(extraDir);
  std::filesystem::remove_all(extraDir);
  bench::Table table;
  std::vector<double> tracking, detection, errors;
  evalset::ClipScore plainTilt, plainStill, oursStill;
  int confusions = 0, worstFound = 0, worstLost = 0;
  std::printf("%-16s %8s %8s %8s %7s %6s %6s %9s %9s\n", "condition", "pictures", "recall", "corners", "confuse",
              "found", "lost", "track ms", "detect ms");
  for (const evalset::Clip& clip : evalset::EvaluationSet(cards.art, scale)) {
    const evalset::ClipScore s = runOurs(clip, cards);
    std::printf("%-16s %8d %7.1f%% %6.2fpx %7d %6d %6d %9.2f %9.2f\n", clip.condition.c_str(), clip.frames,
                100 * s.recall(), s.medianCornerError(), s.confusions(), s.worstFoundAfter(), s.worstLostAfter(),
                evalset::Mean(s.trackingMs()), evalset::Mean(s.detectionMs()));
    tracking.insert(tracking.end(), s.trackingMs().begin(), s.trackingMs().end());
    detection.insert(detection.end(), s.detectionMs().begin(), s.detectionMs().end());
    confusions += s.confusions();
    if (clip.condition == "card-free" || clip.condition == "card words") {
      table.row("false found events, " + Figure("%d ", clip.frames) + clip.condition + " pictures",
                Figure("%d", s.foundEvents()), "truth: 0", "0", s.foundEvents() == 0);
      const double perThousand = 1000.0 * s.falsePictures() / clip.frames;
      table.row("false pictures per 1,000, " + clip.condition, Figure("%.1f", perThousand), "truth: 0", "<= 1",
                perThousand <= 1);
      continue;
    }
    const std::string truth = Figure("truth: %d pictures with a whole card", s.wholeFrames());
    if (inGoal(clip.condition)) {
      table.row("recall, " + clip.condition, Figure("%.1f %%", 100 * s.recall()), truth, ">= 98 %", s.recall() >= 0.98);
      errors.push_back(s.medianCornerError());
      worstFound = std::max(worstFound, s.worstFoundAfter());
      worstLost = std::max(worstLost, s.worstLostAfter());
    } else {
      table.row("recall, " + clip.condition, Figure("%.1f %%", 100 * s.recall()), truth, "reported", true);
    }
    if (clip.condition == "tilt 30") plainTilt = runPlain(clip, cards);
    if (clip.condition == "still card") {
      plainStill = runPlain(clip, cards);
      oursStill = s;
    }
  }
  const double cornerError = evalset::Median(errors);
  table.row("median corner error at 640x480", Figure("%.2f px", cornerError),
            Figure("%.2f px (plain pipeline, tilt 30)", plainTilt.medianCornerError()), "<= 1.5 px",
            cornerError <= 1.5);
  table.row("confusions between cards", Figure("%d", confusions), "truth: 0", "0", confusions == 0);
  table.row("found after a card is whole (worst)", Figure("%d pictures", worstFound), "-", "<= 3 pictures",
            worstFound <= 3);
  table.row("lost after a card leaves (worst)", Figure("%d pictures", worstLost), "-", "<= 5 pictures (lostAfter + 1)",
            worstLost <= 5);
  const double plainMs = evalset::Mean(plainTilt.detectionMs());
  table.row("tracking, per picture, 20 cards", Figure("%.2f ms", evalset::Median(tracking)),
            Figure("%.1f ms (plain pipeline)", plainMs), "<= 4 ms", evalset::Median(tracking) <= 4);
  table.row("detection, per picture, 20 cards", Figure("%.2f ms", evalset::Median(detection)),
            Figure("%.1f ms (plain pipeline)", plainMs), "<= 20 ms", evalset::Median(detection) <= 20);
  table.row("jitter of a still card", Figure("%.3f px", oursStill.jitter()),
            Figure("%.3f px (plain pipeline)", plainStill.jitter()), "<= the plain pipeline's",
            oursStill.jitter() <= plainStill.jitter());
  std::printf(
      "\ntracking %.2f ms median, detection %.2f ms median (%zu and %zu pictures); plain pipeline %.1f ms a picture\n",
      evalset::Median(tracking), evalset::Median(detection), tracking.size(), detection.size(), plainMs);
  std::printf("jitter of a still card: %.3f px, plain pipeline %.3f px\n", oursStill.jitter(), plainStill.jitter());
  return 0;
}
