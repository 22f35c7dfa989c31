// The web build's half of the worker recognition benchmark (bench/worker_recognition_bench.cpp
// starts it under node): reads the cards and the clips the native benchmark drew from its
// standard input (clip_stream.h), recognises each clip on a thread of its own, a Web Worker as
// on the page, and writes each clip's figures on its standard output. A picture's time is the
// process's CPU time over it, as node tells it: the thread that reads the clips waits for the
// worker meanwhile, and wasm threads have no clock of their own.
#include <emscripten.h>

#include <opencv2/core.hpp>

#include <cstdio>
#include <exception>

#include "web/clip_stream.h"

namespace {

double processCpuMs() {
  return EM_ASM_DOUBLE({
    const used = process.cpuUsage();
    return (used.user + used.system) / 1000;
  });
}

}  // namespace

int main() {
  cv::setNumThreads(0);  // one thread, as the page's recogniser
  try {
    std::vector<fc::bench::BenchCard> cards;
    std::vector<fc::host::CardFeatures> features;
    while (const auto line = fc::bench::ReadLine(stdin)) {
      if (line->starts_with("card ")) {
        cards.push_back(fc::bench::ParseCard(*line));
        features.push_back(fc::host::BuildCardFeatures(cards.back().name, cards.back().file));
        continue;
      }
      if (*line == "end") return 0;
      const auto clip = fc::bench::ReadClip(stdin, *line);
      if (!clip) {
        std::fprintf(stderr, "recognition on a worker: the clips' stream is cut short or damaged at \"%s\"\n", line->c_str());
        return 1;
      }
      const auto score = fc::bench::RecogniseOnAWorker(features, *clip, processCpuMs);
      std::printf("%s\n", fc::bench::FormatFigures(clip->condition, score).c_str());
      std::fflush(stdout);
    }
    std::fprintf(stderr, "recognition on a worker: the clips' stream ended before its \"end\"\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "recognition on a worker: %s\n", e.what());
  }
  return 1;
}
