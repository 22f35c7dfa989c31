// Writes clips of the evaluation set as video files with their ground truth, for the end-to-end
// tests, the demo and anyone tuning the recogniser:
//
//   make_eval_clips ART_DIR OUT_DIR [--only CONDITION...] [--scale S]
//
// ART_DIR holds the card art (the demo's assets/scenes/Cards). For each clip OUT_DIR gets
// NAME.avi (Motion JPEG, 30 pictures a second) and NAME.truth.jsonl, one line per picture:
//   {"picture": 0, "cards": [{"card": "cat", "whole": true, "shown": 1, "corners": [[x, y], ...]}]}
// NAME is the condition with blanks and signs made dashes ("tilt 50" -> tilt-50).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "evalset/card_clips.h"

namespace {

std::string fileName(const std::string& condition) {
  std::string out;
  for (char c : condition) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_eval_clips ART_DIR OUT_DIR [--only CONDITION...] [--scale S]\n";
    return 2;
  }
  const std::filesystem::path artDir = argv[1], outDir = argv[2];
  std::vector<std::string> only;
  double scale = 1;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--scale" && i + 1 < argc)
      scale = std::atof(argv[++i]);
    else if (arg == "--only")
      continue;
    else
      only.push_back(arg);
  }
  std::vector<cv::Mat> art;
  for (const std::string& name : fc::evalset::CardNames()) {
    art.push_back(cv::imread((artDir / (name + ".png")).string(), cv::IMREAD_COLOR));
    if (art.back().empty()) {
      std::cerr << "make_eval_clips: no card art at " << (artDir / (name + ".png")).string() << '\n';
      return 1;
    }
  }
  std::filesystem::create_directories(outDir);
  for (const fc::evalset::Clip& clip : fc::evalset::EvaluationSet(art, scale)) {
    const std::string name = fileName(clip.condition);
    if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
    cv::VideoWriter video((outDir / (name + ".avi")).string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30,
                          clip.picture);
    if (!video.isOpened()) {
      std::cerr << "make_eval_clips: cannot write " << (outDir / (name + ".avi")).string() << '\n';
      return 1;
    }
    std::ofstream truth(outDir / (name + ".truth.jsonl"));
    for (int i = 0; i < clip.frames; ++i) {
      const fc::evalset::Frame frame = clip.frame(i);
      video.write(frame.picture);
      truth << "{\"picture\": " << i << ", \"cards\": [";
      for (std::size_t c = 0; c < frame.truth.size(); ++c) {
        const auto& t = frame.truth[c];
        truth << (c ? ", " : "") << "{\"card\": \"" << fc::evalset::CardNames()[t.card]
              << "\", \"whole\": " << (t.whole ? "true" : "false") << ", \"shown\": " << t.shown
              << ", \"corners\": [";
        for (int k = 0; k < 4; ++k) truth << (k ? ", " : "") << "[" << t.corners[k].x << ", " << t.corners[k].y << "]";
        truth << "]}";
      }
      truth << "]}\n";
    }
    std::cout << name << ": " << clip.frames << " pictures\n";
  }
  return 0;
}
