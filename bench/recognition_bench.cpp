// Card recognition on the evaluation set (bench/evalset): accuracy per condition against the
// clips' ground truth, and time per 640x480 picture on one core with 20 cards in the database
// (the demo's ten and ten more drawn from the other animals, bench/evalset/extra_cards.json), as
// the thread's CPU time on a pinned core, so a busy machine does not count against it. Beside
// ours, in the same run, the two peers of bench/evalset/plain_pipeline.h: OpenCV's plain pipeline
// detecting on every picture, and the same following found cards by optical flow between
// detections. FLASHCARDS_EVAL_SCALE shortens every clip (1: the full set, 20,000 card-free
// pictures, of which the peers see the first 2,000). Recall counts the pictures of a whole card
// from its foundAfter-th on (before that no recogniser may say it), and only with the reported
// corners near the truth (evalset::NearEnough); the recall of any report, however far off, is
// printed beside it. How soon cards are found is its own row. FLASHCARDS_EVAL_ONLY picks
// conditions by name, separated by commas ("tilt 70,shake 15-25"), and FLASHCARDS_EVAL_PEERS=0
// leaves the peers out, for tuning one condition; the table's rows then hold only what ran.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_cards.h"
#include "bench_cpu.h"
#include "bench_table.h"
#include "evalset/card_clips.h"
#include "evalset/clip_score.h"
#include "evalset/plain_pipeline.h"
#include "host/recognition/recogniser.h"

namespace {

using namespace fc;
using bench::Figure;

struct Cards {
  std::vector<cv::Mat> art;                  // the demo's, which the clips show
  std::vector<host::CardFeatures> features;  // the demo's, then the ten extra
  std::vector<cv::Mat> greys;                // the same twenty images, for the peers
};

Cards loadCards(const std::filesystem::path& extraDir) {
  Cards cards;
  for (const bench::BenchCard& card : bench::MakeBenchCards(FLASHCARDS_ASSETS_DIR, FLASHCARDS_BINARY, extraDir)) {
    if (cards.art.size() < evalset::CardNames().size()) cards.art.push_back(cv::imread(card.file.string(), cv::IMREAD_COLOR));
    cards.features.push_back(host::BuildCardFeatures(card.name, card.file));
    cards.greys.push_back(cv::imread(card.file.string(), cv::IMREAD_GRAYSCALE));
  }
  return cards;
}

evalset::ClipScore runOurs(const evalset::Clip& clip, const Cards& cards) {
  const host::RecogniserSettings settings;
  host::Recogniser recogniser(cards.features, std::vector<double>(cards.features.size(), 1.0), settings);
  evalset::ClipScore score(settings.foundAfter - 1, clip.leastShown);
  for (int i = 0; i < clip.frames; ++i) {
    const evalset::Frame frame = clip.frame(i);
    const double start = bench::ThreadCpuMs();
    const host::PictureReport report = recogniser.process(evalset::GreyPicture(frame.picture));
    const double spent = bench::ThreadCpuMs() - start;
    std::vector<evalset::Reported> found;
    for (const auto& c : report.found) found.push_back({c.card, c.seen, evalset::PointsOf(c.corners)});
    score.add(frame, found, report.becameFound, report.becameLost, spent, report.detected);
  }
  return score;
}

// A peer reports what it sees in each picture: found at once, lost at once.
evalset::ClipScore runPeer(const evalset::Clip& clip, const Cards& cards, bool follow, int most) {
  evalset::PlainPipeline peer(cards.greys, follow);
  evalset::ClipScore score(0, clip.leastShown);
  for (int i = 0; i < std::min(clip.frames, most); ++i) {
    const evalset::Frame frame = clip.frame(i);
    const double start = bench::ThreadCpuMs();
    cv::Mat grey;
    cv::cvtColor(frame.picture, grey, cv::COLOR_BGR2GRAY);
    std::vector<evalset::Reported> found;
    for (const auto& s : peer.process(grey)) found.push_back({s.card, true, s.corners});
    score.add(frame, found, {}, {}, bench::ThreadCpuMs() - start, peer.detectedLast());
  }
  return score;
}

struct Peers {
  evalset::ClipScore plain, following;
};

// The conditions FLASHCARDS_EVAL_ONLY names, or every one.
bool picked(const std::string& condition) {
  const char* only = std::getenv("FLASHCARDS_EVAL_ONLY");
  if (!only) return true;
  const std::string list = std::string(",") + only + ",";
  return list.find("," + condition + ",") != std::string::npos;
}

bool isCardFree(const std::string& condition) { return condition == "card-free" || condition == "card words"; }
// The least recall a condition must reach (0: reported only).
double goalOf(const std::string& condition) {
  static const std::map<std::string, double> goals{
      {"tilt 60", 0.95},           {"tilt 70", 0.70},         {"small 1.5-3%", 0.60},     {"small 3-5%", 0.95},
      {"defocus 4-5", 0.90},       {"defocus 7-8", 0},        {"dim room", 0.95},         {"motion blur 8-12", 0.90},
      {"motion blur 15-25", 0.50}, {"shake 15-25", 0.50},     {"partly out 25-50%", 0.95}, {"printed photo", 0.95},
      {"on printed text", 0.90},   {"three cards", 0.95},     {"hand 30-50%", 0.95}};
  const auto it = goals.find(condition);
  return it == goals.end() ? 0.98 : it->second;
}

std::string peerFigure(const char* format, double plain, double following) {
  return Figure(format, plain) + " plain, " + Figure(format, following) + " plain + flow";
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (const int core = bench::PinToOneCore(); core >= 0) std::printf("pinned to core %d\n", core);
  const char* scaleText = std::getenv("FLASHCARDS_EVAL_SCALE");
  const double scale = scaleText ? std::atof(scaleText) : 1.0;
  // One folder per run: two runs at once (conditions tuned side by side) must not share it.
  const auto extraDir = std::filesystem::temp_directory_path() / ("flashcards-bench-cards-" + std::to_string(getpid()));
  const Cards cards = loadCards(extraDir);
  const char* peersText = std::getenv("FLASHCARDS_EVAL_PEERS");
  const bool withPeers = !peersText || std::string(peersText) != "0";
  std::filesystem::remove_all(extraDir);
  bench::Table table;
  std::vector<double> tracking, detection, errors, plainMs, followingMs, plainErrors, followingErrors;
  evalset::ClipScore oursStill;
  Peers still;
  int confusions = 0, worstFound = 0, worstLost = 0;
  std::printf("%-17s %8s %8s %8s %8s %7s %6s %6s %9s %9s %9s %9s\n", "condition", "pictures", "recall", "any", "corners",
              "confuse", "found", "lost", "track ms", "detect ms", "plain", "+flow");
  for (const evalset::Clip& clip : evalset::EvaluationSet(cards.art, scale)) {
    if (!picked(clip.condition)) continue;
    const evalset::ClipScore s = runOurs(clip, cards);
    const int peerPictures = isCardFree(clip.condition) ? std::max(20, static_cast<int>(2000 * scale)) : clip.frames;
    const int peerRun = withPeers ? peerPictures : 0;
    const Peers peers{runPeer(clip, cards, false, peerRun), runPeer(clip, cards, true, peerRun)};
    std::printf("%-17s %8d %7.1f%% %7.1f%% %6.2fpx %7d %6d %6d %9.2f %9.2f %8.1f%% %8.1f%%\n", clip.condition.c_str(),
                clip.frames, 100 * s.recallNear(), 100 * s.recall(), s.medianCornerError(), s.confusions(), s.worstFoundAfter(),
                s.worstLostAfter(), evalset::Mean(s.trackingMs()), evalset::Mean(s.detectionMs()),
                100 * peers.plain.recallNear(), 100 * peers.following.recallNear());
    tracking.insert(tracking.end(), s.trackingMs().begin(), s.trackingMs().end());
    detection.insert(detection.end(), s.detectionMs().begin(), s.detectionMs().end());
    plainMs.insert(plainMs.end(), peers.plain.detectionMs().begin(), peers.plain.detectionMs().end());
    for (const auto* m : {&peers.following.trackingMs(), &peers.following.detectionMs()})
      followingMs.insert(followingMs.end(), m->begin(), m->end());
    confusions += s.confusions();
    if (isCardFree(clip.condition)) {
      table.row("false found events, " + Figure("%d ", clip.frames) + clip.condition + " pictures",
                Figure("%d", s.foundEvents()), "truth: 0", "0", s.foundEvents() == 0);
      const auto perThousand = [](const evalset::ClipScore& c, int pictures) { return 1000.0 * c.falsePictures() / pictures; };
      const double ours = perThousand(s, clip.frames);
      table.row("false pictures per 1,000, " + clip.condition, Figure("%.1f", ours),
                peerFigure("%.1f", perThousand(peers.plain, peerPictures), perThousand(peers.following, peerPictures)),
                "<= 1", ours <= 1);
      continue;
    }
    const std::string peer = peerFigure("%.1f %%", 100 * peers.plain.recallNear(), 100 * peers.following.recallNear());
    const bool beats = s.recallNear() >= peers.plain.recallNear() && s.recallNear() >= peers.following.recallNear();
    const double goal = goalOf(clip.condition);
    if (goal >= 0.98) {
      table.row("recall, " + clip.condition, Figure("%.1f %%", 100 * s.recallNear()), peer, ">= 98 %, beats both peers",
                s.recallNear() >= goal && beats);
      if (clip.picture == evalset::kPicture) {
        errors.push_back(s.medianCornerError());
        plainErrors.push_back(peers.plain.medianCornerError());
        followingErrors.push_back(peers.following.medianCornerError());
      }
      worstFound = std::max(worstFound, s.worstFoundAfter());
      worstLost = std::max(worstLost, s.worstLostAfter());
    } else {
      const std::string wanted = goal > 0 ? Figure(">= %.0f %%, beats both peers", 100 * goal) : "reported, beats both peers";
      table.row("recall, " + clip.condition, Figure("%.1f %%", 100 * s.recallNear()), peer, wanted,
                s.recallNear() >= goal && beats);
    }
    if (clip.condition == "still card") {
      still = peers;
      oursStill = s;
    }
  }
  const double cornerError = evalset::Median(errors);
  table.row("median corner error at 640x480", Figure("%.2f px", cornerError),
            peerFigure("%.2f px", evalset::Median(plainErrors), evalset::Median(followingErrors)), "<= 1.5 px",
            cornerError <= 1.5);
  table.row("confusions between cards", Figure("%d", confusions), "truth: 0", "0", confusions == 0);
  table.row("found after a card is whole (worst)", Figure("%d pictures", worstFound), "-", "<= 3 pictures",
            worstFound <= 3);
  table.row("lost after a card leaves (worst)", Figure("%d pictures", worstLost), "-", "<= 5 pictures (lostAfter + 1)",
            worstLost <= 5);
  const std::string peerMs = peerFigure("%.1f ms", evalset::Median(plainMs), evalset::Median(followingMs));
  table.row("tracking, per picture, 20 cards", Figure("%.2f ms", evalset::Median(tracking)), peerMs, "<= 4 ms",
            evalset::Median(tracking) <= 4);
  table.row("detection, per picture, 20 cards", Figure("%.2f ms", evalset::Median(detection)), peerMs, "<= 20 ms",
            evalset::Median(detection) <= 20);
  table.row("jitter of a still card", Figure("%.3f px", oursStill.jitter()),
            peerFigure("%.3f px", still.plain.jitter(), still.following.jitter()), "<= the peers'",
            oursStill.jitter() <= std::min(still.plain.jitter(), still.following.jitter()));
  std::printf("\ntracking %.2f ms median, detection %.2f ms median (%zu and %zu pictures); peers %s a picture\n",
              evalset::Median(tracking), evalset::Median(detection), tracking.size(), detection.size(), peerMs.c_str());
  return 0;
}
