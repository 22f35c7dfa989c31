// A thousand cards in the database: the demo's ten and 990 generated ones (evalset/generated_cards.h),
// written as a scene's card images. Measured: building the card database from the images, starting
// with it (reading it and readying the recogniser, in a process of its own so its memory is its
// own), and on clips of the evaluation set, detection time, recall and confusions with all 1,000
// cards beside the same with 20 (building on the cores the benchmark may use, the rest on one). Beside ours, in the same run, the plain OpenCV pipeline of
// bench/evalset/plain_pipeline.h (brute-force matching against every card) started with the same
// cards and timed on the same pictures. Times are the thread's CPU time on a pinned core, so a
// busy machine does not count against them; start-up and building are also given as wall time.
// FLASHCARDS_EVAL_SCALE shortens the clips (1: the full clips). `--ours` leaves the peer out, for a
// quick look while tuning (the peer takes seconds a picture with 1,000 cards).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_cpu.h"
#include "bench_table.h"
#include "evalset/card_clips.h"
#include "evalset/clip_score.h"
#include "evalset/generated_cards.h"
#include "evalset/plain_pipeline.h"
#include "host/recognition/card_database.h"
#include "host/recognition/recogniser.h"

namespace {

using namespace fc;
using bench::Figure;
namespace fs = std::filesystem;

constexpr int kMany = 1000, kFew = 20;
const char* const kScene = "Many";
// The clips a child meets most, whose recall is held to within 2 points of the same with 20 cards.
const std::set<std::string> kConditions{"still card", "tilt 30", "tilt 60", "small 1.5-3%", "small 3-5%", "scale 15%", "two cards",
                                        "motion blur", "on printed text", "card words"};
constexpr int kPeerPictures = 12;  // the peer takes seconds a picture with 1,000 cards

double wallMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double maxRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The card names of the scene: the demo's ten first (the clips show them), then generated ones.
std::vector<std::string> cardNames(int count) {
  std::vector<std::string> names = evalset::CardNames();
  for (int i = 0; static_cast<int>(names.size()) < count; ++i) names.push_back(evalset::GeneratedCardName(i));
  names.resize(count);
  return names;
}

void writeScene(const fs::path& assets) {
  const fs::path folder = assets / "scenes" / kScene;
  fs::create_directories(folder);
  const auto names = cardNames(kMany);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const fs::path to = host::CardImagePath(assets, kScene, names[i]);
    if (i < evalset::CardNames().size())
      fs::copy_file(host::CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", names[i]), to, fs::copy_options::overwrite_existing);
    else
      cv::imwrite(to.string(), evalset::GeneratedCardArt(static_cast<int>(i - evalset::CardNames().size())));
  }
}

std::vector<host::CardFeatures> prepare(const fs::path& assets, int count) {
  std::vector<host::CardFeatures> cards;
  for (auto& c : host::PrepareCards(assets, kScene, cardNames(count), [](const std::string& line) {
         std::fprintf(stderr, "%s\n", line.c_str());
       })) {
    if (!c.features) throw std::runtime_error("a card is refused: " + c.refused);
    cards.push_back(std::move(*c.features));
  }
  return cards;
}

// The start of a run in a process of its own: the database read, the recogniser readied and one
// picture looked at. Prints wall ms, CPU ms and the most memory the process held.
int startOnly(const fs::path& assets, int count, bool peer) {
  const auto wall = std::chrono::steady_clock::now();
  const double cpu = bench::ThreadCpuMs();
  const auto names = cardNames(count);
  if (peer) {
    std::vector<cv::Mat> greys;
    for (const auto& n : names) greys.push_back(cv::imread(host::CardImagePath(assets, kScene, n).string(), cv::IMREAD_GRAYSCALE));
    evalset::PlainPipeline pipeline(greys, false);
    std::printf("%.1f %.1f %.1f\n", wallMs(wall), bench::ThreadCpuMs() - cpu, maxRssMb());
    return 0;
  }
  host::Recogniser recogniser(prepare(assets, count), std::vector<double>(count, 1.0), {});
  const double wallSpent = wallMs(wall), cpuSpent = bench::ThreadCpuMs() - cpu;
  recogniser.process(evalset::GreyPicture(cv::Mat(evalset::kHeight, evalset::kWidth, CV_8UC3, cv::Scalar(90, 120, 150))));
  std::printf("%.1f %.1f %.1f\n", wallSpent, cpuSpent, maxRssMb());
  return 0;
}

struct Start {
  double wallMs = 0, cpuMs = 0, rssMb = 0;
};

Start measureStart(const fs::path& assets, int count, bool peer) {
  const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --start '" + assets.string() + "' " +
                              std::to_string(count) + (peer ? " peer" : "");
  std::FILE* out = popen(command.c_str(), "r");
  Start s;
  if (!out || std::fscanf(out, "%lf %lf %lf", &s.wallMs, &s.cpuMs, &s.rssMb) != 3)
    throw std::runtime_error("the start-up run failed: " + command);
  pclose(out);
  return s;
}

evalset::ClipScore runOurs(const evalset::Clip& clip, const std::vector<host::CardFeatures>& cards) {
  const host::RecogniserSettings settings;
  host::Recogniser recogniser(cards, std::vector<double>(cards.size(), 1.0), settings);
  evalset::ClipScore score(settings.foundAfter - 1);
  for (int i = 0; i < clip.frames; ++i) {
    const evalset::Frame frame = clip.frame(i);
    const host::GreyImage grey = evalset::GreyPicture(frame.picture);
    const double start = bench::ThreadCpuMs();
    const host::PictureReport report = recogniser.process(grey);
    const double spent = bench::ThreadCpuMs() - start;
    std::vector<evalset::Reported> found;
    for (const auto& c : report.found) found.push_back({c.card, c.seen, evalset::PointsOf(c.corners)});
    score.add(frame, found, report.becameFound, report.becameLost, spent, report.detected);
  }
  return score;
}

evalset::ClipScore runPeer(const evalset::Clip& clip, evalset::PlainPipeline& peer, int most) {
  evalset::ClipScore score;
  for (int i = 0; i < std::min(clip.frames, most); ++i) {
    const evalset::Frame frame = clip.frame(i);
    cv::Mat grey;
    cv::cvtColor(frame.picture, grey, cv::COLOR_BGR2GRAY);
    const double start = bench::ThreadCpuMs();
    std::vector<evalset::Reported> found;
    for (const auto& s : peer.process(grey)) found.push_back({s.card, true, s.corners});
    score.add(frame, found, {}, {}, bench::ThreadCpuMs() - start, peer.detectedLast());
  }
  return score;
}

std::vector<cv::Mat> greysOf(const fs::path& assets, int count) {
  std::vector<cv::Mat> greys;
  for (const auto& n : cardNames(count)) greys.push_back(cv::imread(host::CardImagePath(assets, kScene, n).string(), cv::IMREAD_GRAYSCALE));
  return greys;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc >= 4 && std::string(argv[1]) == "--start") {
    bench::PinToOneCore();
    return startOnly(argv[2], std::atoi(argv[3]), argc > 4);
  }
  const bool withPeer = !(argc >= 2 && std::string(argv[1]) == "--ours");
  const char* scaleText = std::getenv("FLASHCARDS_EVAL_SCALE");
  const double scale = scaleText ? std::atof(scaleText) : 1.0;
  const fs::path assets = fs::temp_directory_path() / ("flashcards-thousand-" + std::to_string(getpid()));
  writeScene(assets);
  bench::Table table;

  // Building: every card's features from its image, and the database file.
  auto wall = std::chrono::steady_clock::now();
  double cpu = bench::ThreadCpuMs();
  std::vector<host::CardFeatures> many = prepare(assets, kMany);
  {
    std::ofstream(host::CardDatabasePath(assets, kScene), std::ios::binary) << host::WriteCardDatabase(many);
  }
  const double buildWall = wallMs(wall), buildCpu = bench::ThreadCpuMs() - cpu;
  std::printf("build of %d cards: %.1f s wall (the cards are built on up to 8 threads; %.1f s CPU on this one)\n",
              kMany, buildWall / 1e3, buildCpu / 1e3);
  bench::PinToOneCore();  // the rest is timed on one core

  const Start ours = measureStart(assets, kMany, false), oursFew = measureStart(assets, kFew, false);
  const Start peer = withPeer ? measureStart(assets, kMany, true) : Start{},
              peerFew = withPeer ? measureStart(assets, kFew, true) : Start{};
  std::printf("start-up with %d cards: ours %.2f s wall (%.2f s CPU), %.0f MB; plain pipeline %.2f s, %.0f MB\n", kMany,
              ours.wallMs / 1e3, ours.cpuMs / 1e3, ours.rssMb, peer.wallMs / 1e3, peer.rssMb);
  std::printf("start-up with %d cards: ours %.2f s, %.0f MB; plain pipeline %.2f s, %.0f MB\n", kFew, oursFew.wallMs / 1e3,
              oursFew.rssMb, peerFew.wallMs / 1e3, peerFew.rssMb);

  const std::vector<host::CardFeatures> few(many.begin(), many.begin() + kFew);
  std::vector<cv::Mat> art;
  for (const auto& n : evalset::CardNames())
    art.push_back(cv::imread(host::CardImagePath(FLASHCARDS_ASSETS_DIR, "Cards", n).string(), cv::IMREAD_COLOR));
  evalset::PlainPipeline peerMany(greysOf(assets, withPeer ? kMany : 0), false), peerFewCards(greysOf(assets, kFew), false);
  std::vector<double> detectMany, detectFew, followMany, followFew, peerMsMany, peerMsFew;
  int confusions = 0;
  double worstDrop = 0;
  bool cardFreeClean = true;
  std::printf("%-16s %8s %9s %9s %8s %8s\n", "condition", "pictures", "recall 20", "recall 1k", "ms 20", "ms 1k");
  for (const evalset::Clip& clip : evalset::EvaluationSet(art, scale)) {
    if (!kConditions.contains(clip.condition)) continue;
    const evalset::ClipScore withFew = runOurs(clip, few), withMany = runOurs(clip, many);
    detectFew.insert(detectFew.end(), withFew.detectionMs().begin(), withFew.detectionMs().end());
    detectMany.insert(detectMany.end(), withMany.detectionMs().begin(), withMany.detectionMs().end());
    followFew.insert(followFew.end(), withFew.trackingMs().begin(), withFew.trackingMs().end());
    followMany.insert(followMany.end(), withMany.trackingMs().begin(), withMany.trackingMs().end());
    const int peerPictures = withPeer ? kPeerPictures : 0;
    const evalset::ClipScore peerOnMany = runPeer(clip, peerMany, peerPictures), peerOnFew = runPeer(clip, peerFewCards, peerPictures);
    peerMsMany.insert(peerMsMany.end(), peerOnMany.detectionMs().begin(), peerOnMany.detectionMs().end());
    peerMsFew.insert(peerMsFew.end(), peerOnFew.detectionMs().begin(), peerOnFew.detectionMs().end());
    confusions += withMany.confusions();
    if (clip.condition == "card words") {
      cardFreeClean = withMany.falsePictures() == 0 && withFew.falsePictures() == 0;
      std::printf("%-16s %8d %8d f %8d f\n", clip.condition.c_str(), clip.frames, withFew.falsePictures(), withMany.falsePictures());
      continue;
    }
    worstDrop = std::max(worstDrop, withFew.recallNear() - withMany.recallNear());
    std::printf("%-16s %8d %8.1f%% %8.1f%% %8.2f %8.2f\n", clip.condition.c_str(), clip.frames, 100 * withFew.recallNear(),
                100 * withMany.recallNear(), evalset::Median(withFew.detectionMs()), evalset::Median(withMany.detectionMs()));
    table.row("recall with 1,000 cards, " + clip.condition, Figure("%.1f %%", 100 * withMany.recallNear()),
              Figure("%.1f %% with 20 cards", 100 * withFew.recallNear()), "within 2 points of 20 cards",
              withFew.recallNear() - withMany.recallNear() <= 0.02);
  }
  const double msMany = evalset::Median(detectMany), msFew = evalset::Median(detectFew);
  const std::string peerMs = Figure("%.0f ms plain", evalset::Median(peerMsMany)) + Figure(" (%.1f ms with 20)", evalset::Median(peerMsFew));
  table.row("detection, per picture, 1,000 cards", Figure("%.2f ms", msMany), peerMs, "<= 20 ms", msMany <= 20);
  table.row("detection, per picture, 20 cards", Figure("%.2f ms", msFew), Figure("%.1f ms plain", evalset::Median(peerMsFew)),
            "-", true);
  table.row("following a found card, per picture, 1,000 cards", Figure("%.2f ms", evalset::Median(followMany)),
            Figure("%.2f ms with 20 cards", evalset::Median(followFew)), "<= 4 ms", evalset::Median(followMany) <= 4);
  table.row("confusions between cards, 1,000 cards", Figure("%d", confusions), "truth: 0", "0", confusions == 0);
  table.row("false pictures, card words, 1,000 cards", cardFreeClean ? "0" : "some", "truth: 0", "0", cardFreeClean);
  table.row("memory (max RSS), started with 1,000 cards", Figure("%.0f MB", ours.rssMb), Figure("%.0f MB plain", peer.rssMb),
            "<= 200 MB", ours.rssMb <= 200);
  table.row("start-up with the database, 1,000 cards", Figure("%.2f s", ours.wallMs / 1e3),
            Figure("%.2f s plain (from the images)", peer.wallMs / 1e3), "<= 2 s", ours.wallMs <= 2000);
  table.row("building the database, 1,000 cards", Figure("%.1f s", buildWall / 1e3), "-", "<= 30 s", buildWall <= 30000);
  std::printf("\ndetection median %.2f ms with %d cards, %.2f ms with %d (plain pipeline %s); worst recall drop %.1f points\n",
              msMany, kMany, msFew, kFew, peerMs.c_str(), 100 * worstDrop);
  fs::remove_all(assets);
  return 0;
}
