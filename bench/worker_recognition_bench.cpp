// Card recognition in the web build, on a worker, beside the native build on the same pictures:
// the evaluation set's short clips (every condition but the long card-free ones) are drawn once
// here and handed through a pipe (bench/web/clip_stream.h) to the web build's recogniser under
// node (bench/web/recognition_on_worker.cpp), while this program recognises them too. Both
// recognise each clip on a thread of their own (in the web build a Web Worker, as the page's
// recogniser runs on its worker pool) against the same twenty cards, with OpenCV's own threads
// off, each on a core of its own. A picture's time is the native thread's CPU time and node's
// process CPU time (its other threads wait meanwhile). Goals: the same accuracy table, and
// detection within three times native's.
// FLASHCARDS_WEB_RECOGNITION names the web build's program (scripts/bench.sh sets it when
// build-web/ holds one); FLASHCARDS_EVAL_SCALE shortens the clips (default 1: 60 pictures each).
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "bench_cpu.h"
#include "bench_table.h"
#include "web/clip_stream.h"

namespace {

using namespace fc;
using bench::Figure;

// The second core this process may use (the first when there is one only), for node.
int secondCore() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  int first = -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      if (first >= 0) return cpu;
      first = cpu;
    }
  return first;
}

bool isShort(const std::string& condition) { return condition != "card-free" && condition != "card words"; }

bench::ClipPictures draw(const evalset::Clip& clip) {
  bench::ClipPictures out{clip.condition, clip.leastShown, {}, {}};
  for (int i = 0; i < clip.frames; ++i) {
    evalset::Frame frame = clip.frame(i);
    out.pictures.push_back(evalset::GreyPicture(frame.picture));
    frame.picture.release();
    out.truth.push_back(std::move(frame));
  }
  return out;
}

std::map<std::string, bench::ClipFigures> readFigures(const std::filesystem::path& file) {
  std::map<std::string, bench::ClipFigures> figures;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (const auto f = bench::ParseFigures(line)) figures[f->condition] = *f;
  return figures;
}

std::vector<double> all(const std::vector<bench::ClipFigures>& clips, bool detection) {
  std::vector<double> out;
  for (const auto& c : clips) {
    const auto& ms = detection ? c.detectionMs : c.trackingMs;
    out.insert(out.end(), ms.begin(), ms.end());
  }
  return out;
}

void report(const std::vector<bench::ClipFigures>& native, const std::map<std::string, bench::ClipFigures>& web) {
  bench::Table table;
  std::printf("\n%-17s %8s | %8s %8s %7s %6s %6s | %8s %8s %7s %6s %6s\n", "condition", "counted", "native", "any",
              "confuse", "found", "lost", "web", "any", "confuse", "found", "lost");
  std::vector<bench::ClipFigures> webClips;
  int differing = 0, nativeConfusions = 0, webConfusions = 0;
  for (const bench::ClipFigures& n : native) {
    const auto it = web.find(n.condition);
    if (it == web.end()) {
      std::printf("%-17s: the web build gave no figures\n", n.condition.c_str());
      table.row("recall on a worker, " + n.condition, "none", Figure("%.1f %%", 100 * n.recallNear), "the same as native",
                false);
      ++differing;
      continue;
    }
    const bench::ClipFigures& w = it->second;
    webClips.push_back(w);
    std::printf("%-17s %8d | %7.1f%% %7.1f%% %7d %6d %6d | %7.1f%% %7.1f%% %7d %6d %6d\n", n.condition.c_str(), n.counted,
                100 * n.recallNear, 100 * n.recall, n.confusions, n.worstFound, n.worstLost, 100 * w.recallNear,
                100 * w.recall, w.confusions, w.worstFound, w.worstLost);
    const bool same = w.counted == n.counted && w.recallNear == n.recallNear && w.confusions == n.confusions;
    differing += same ? 0 : 1;
    nativeConfusions += n.confusions;
    webConfusions += w.confusions;
    table.row("recall on a worker, " + n.condition, Figure("%.1f %%", 100 * w.recallNear),
              Figure("%.1f %% native", 100 * n.recallNear), "the same as native", same);
  }
  table.row("confusions on a worker, short clips", Figure("%d", webConfusions), Figure("%d native", nativeConfusions),
            "the same as native", webConfusions == nativeConfusions);
  const double nativeDetect = evalset::Median(all(native, true)), webDetect = evalset::Median(all(webClips, true));
  const double nativeTrack = evalset::Median(all(native, false)), webTrack = evalset::Median(all(webClips, false));
  table.row("detection on a worker, per picture, 20 cards", Figure("%.2f ms", webDetect),
            Figure("%.2f ms native", nativeDetect), "<= 3x native", webDetect <= 3 * nativeDetect);
  std::printf("\ndetection: web %.2f ms, native %.2f ms median (%.2fx); tracking: web %.2f ms, native %.2f ms (%.2fx); "
              "%d of %zu conditions differ\n",
              webDetect, nativeDetect, webDetect / nativeDetect, webTrack, nativeTrack, webTrack / nativeTrack, differing,
              native.size());
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* webProgram = std::getenv("FLASHCARDS_WEB_RECOGNITION");
  if (!webProgram || !*webProgram) {
    std::fprintf(stderr, "worker_recognition_bench: FLASHCARDS_WEB_RECOGNITION names no web build's program "
                         "(build the web first: ./scripts/web.sh, then scripts/bench.sh)\n");
    return 1;
  }
  const int webCore = secondCore();
  if (const int core = bench::PinToOneCore(); core >= 0) std::printf("native pinned to core %d, node to %d\n", core, webCore);
  cv::setNumThreads(0);  // one thread each, as the page's recogniser
  const char* scaleText = std::getenv("FLASHCARDS_EVAL_SCALE");
  const double scale = scaleText ? std::atof(scaleText) : 1.0;
  const auto scratch = std::filesystem::temp_directory_path() / Figure("flashcards-worker-bench-%d", int(getpid()));
  const std::vector<bench::BenchCard> cards = bench::MakeBenchCards(FLASHCARDS_ASSETS_DIR, FLASHCARDS_BINARY, scratch / "cards");
  std::vector<host::CardFeatures> features;
  std::vector<cv::Mat> art;
  for (const bench::BenchCard& card : cards) {
    features.push_back(host::BuildCardFeatures(card.name, card.file));
    if (art.size() < evalset::CardNames().size()) art.push_back(cv::imread(card.file.string(), cv::IMREAD_COLOR));
  }
  const auto results = scratch / "web.tsv";
  const std::string command = Figure("taskset -c %d ", webCore) + "node --no-experimental-fetch '" + webProgram + "' > '" +
                              results.string() + "'";
  std::FILE* web = popen(command.c_str(), "w");
  if (!web) {
    std::fprintf(stderr, "worker_recognition_bench: cannot start %s\n", command.c_str());
    return 1;
  }
  bench::WriteCards(web, cards);
  std::vector<bench::ClipFigures> native;
  for (const evalset::Clip& clip : evalset::EvaluationSet(art, scale)) {
    if (!isShort(clip.condition)) continue;
    const bench::ClipPictures pictures = draw(clip);
    bench::WriteClip(web, pictures);
    std::fflush(web);
    native.push_back(bench::FiguresOf(clip.condition, bench::RecogniseOnAWorker(features, pictures, bench::ThreadCpuMs)));
    std::printf("%s: native done\n", clip.condition.c_str());
  }
  bench::WriteEnd(web);
  const int status = pclose(web);
  const auto figures = readFigures(results);
  std::filesystem::remove_all(scratch);
  if (status != 0) std::fprintf(stderr, "worker_recognition_bench: the web build's program failed (%d)\n", status);
  report(native, figures);
  return status == 0 ? 0 : 1;
}
