#pragma once
// The evaluation set's clips handed from the native benchmark to the web build's recogniser
// (worker_recognition_bench.cpp, recognition_on_worker.cpp) through a pipe, so both recognise
// the very pixels one build drew. Lines of text, each picture's grey pixels after its line:
//   card NAME FILE                    once per card, in the recogniser's order
//   clip PICTURES WIDTH HEIGHT LEASTSHOWN CONDITION   then PICTURES pictures:
//   picture N (CARD WHOLE INVIEW SHOWN X0 Y0 X1 Y1 X2 Y2 X3 Y3){N}   then WIDTH x HEIGHT bytes
//   end
// and back, one line per clip: CONDITION<TAB>the figures of FormatFigures.
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_cards.h"
#include "evalset/card_clips.h"
#include "evalset/clip_score.h"
#include "host/recognition/recogniser.h"

namespace fc::bench {

struct ClipPictures {
  std::string condition;
  double leastShown = 1;  // evalset::Clip's
  std::vector<evalset::Frame> truth;  // each picture's truth (its BGR picture is not kept)
  std::vector<host::GreyImage> pictures;
};

// Recognises the clip against `cards` on a thread of its own, as the app does on its worker
// pool (in the web build a Web Worker), timing each picture with `cpuMs` read on that thread.
template <class CpuMs>
evalset::ClipScore RecogniseOnAWorker(const std::vector<host::CardFeatures>& cards, const ClipPictures& clip, CpuMs cpuMs) {
  const host::RecogniserSettings settings;
  evalset::ClipScore score(settings.foundAfter - 1, clip.leastShown);
  std::thread worker([&] {
    host::Recogniser recogniser(cards, std::vector<double>(cards.size(), 1.0), settings);
    for (std::size_t i = 0; i < clip.pictures.size(); ++i) {
      const double start = cpuMs();
      const host::PictureReport report = recogniser.process(clip.pictures[i]);
      const double spent = cpuMs() - start;
      std::vector<evalset::Reported> found;
      for (const auto& c : report.found) found.push_back({c.card, c.seen, evalset::PointsOf(c.corners)});
      score.add(clip.truth[i], found, report.becameFound, report.becameLost, spent, report.detected);
    }
  });
  worker.join();
  return score;
}

inline void WriteCards(std::FILE* out, const std::vector<BenchCard>& cards) {
  for (const BenchCard& card : cards) std::fprintf(out, "card %s %s\n", card.name.c_str(), card.file.c_str());
}

inline void WriteClip(std::FILE* out, const ClipPictures& clip) {
  const int width = clip.pictures.empty() ? evalset::kWidth : clip.pictures[0].width;
  const int height = clip.pictures.empty() ? evalset::kHeight : clip.pictures[0].height;
  std::fprintf(out, "clip %zu %d %d %.9g %s\n", clip.pictures.size(), width, height, clip.leastShown,
               clip.condition.c_str());
  for (std::size_t i = 0; i < clip.pictures.size(); ++i) {
    std::fprintf(out, "picture %zu", clip.truth[i].truth.size());
    for (const evalset::TruthCard& t : clip.truth[i].truth) {
      std::fprintf(out, " %d %d %d %.9g", t.card, int(t.whole), int(t.inView), t.shown);
      for (const cv::Point2f& p : t.corners) std::fprintf(out, " %.9g %.9g", p.x, p.y);
    }
    std::fputc('\n', out);
    std::fwrite(clip.pictures[i].pixels.data(), 1, clip.pictures[i].pixels.size(), out);
  }
}

inline void WriteEnd(std::FILE* out) { std::fputs("end\n", out); }

inline std::optional<std::string> ReadLine(std::FILE* in) {
  std::string line;
  for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) line += char(c);
  if (line.empty() && std::feof(in)) return std::nullopt;
  return line;
}

// A "card" line's card.
inline BenchCard ParseCard(const std::string& line) {
  const auto blank = line.find(' ', 5);
  return {line.substr(5, blank - 5), line.substr(blank + 1)};
}

// The clip whose "clip" line is `header`; nothing at "end" or when the stream is cut short.
inline std::optional<ClipPictures> ReadClip(std::FILE* in, const std::string& header) {
  std::istringstream head(header);
  std::string word;
  std::size_t count = 0;
  int width = 0, height = 0;
  ClipPictures clip;
  if (!(head >> word >> count >> width >> height >> clip.leastShown) || word != "clip") return std::nullopt;
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return std::nullopt;
  std::getline(head >> std::ws, clip.condition);
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<std::string> line = ReadLine(in);
    std::istringstream fields(line.value_or(""));
    std::size_t cards = 0;
    if (!(fields >> word >> cards) || word != "picture") return std::nullopt;
    evalset::Frame frame;
    for (std::size_t c = 0; c < cards; ++c) {
      evalset::TruthCard t;
      int whole = 0, inView = 0;
      fields >> t.card >> whole >> inView >> t.shown;
      for (cv::Point2f& p : t.corners) fields >> p.x >> p.y;
      t.whole = whole != 0;
      t.inView = inView != 0;
      frame.truth.push_back(t);
    }
    host::GreyImage picture(width, height);
    if (!fields || std::fread(picture.pixels.data(), 1, picture.pixels.size(), in) != picture.pixels.size())
      return std::nullopt;
    clip.truth.push_back(std::move(frame));
    clip.pictures.push_back(std::move(picture));
  }
  return clip;
}

// A clip's figures as one line, and back: pictures counted, recall near and any, confusions,
// worst found and lost after, then every detection time and every tracking time (ms).
inline std::string FormatFigures(const std::string& condition, const evalset::ClipScore& s) {
  std::ostringstream out;
  out.precision(9);
  out << condition << '\t' << s.countedFrames() << ' ' << s.recallNear() << ' ' << s.recall() << ' ' << s.confusions()
      << ' ' << s.worstFoundAfter() << ' ' << s.worstLostAfter() << '\t';
  for (double ms : s.detectionMs()) out << ms << ' ';
  out << '\t';
  for (double ms : s.trackingMs()) out << ms << ' ';
  return out.str();
}

struct ClipFigures {
  std::string condition;
  int counted = 0, confusions = 0, worstFound = 0, worstLost = 0;
  double recallNear = 0, recall = 0;
  std::vector<double> detectionMs, trackingMs;
};

inline ClipFigures FiguresOf(const std::string& condition, const evalset::ClipScore& s) {
  return {condition, s.countedFrames(), s.confusions(), s.worstFoundAfter(), s.worstLostAfter(),
          s.recallNear(), s.recall(), s.detectionMs(), s.trackingMs()};
}

inline std::optional<ClipFigures> ParseFigures(const std::string& line) {
  std::istringstream in(line);
  ClipFigures f;
  std::string numbers, detection, tracking;
  if (!std::getline(in, f.condition, '\t') || !std::getline(in, numbers, '\t')) return std::nullopt;
  std::getline(in, detection, '\t');
  std::getline(in, tracking);
  std::istringstream head(numbers), d(detection), t(tracking);
  if (!(head >> f.counted >> f.recallNear >> f.recall >> f.confusions >> f.worstFound >> f.worstLost)) return std::nullopt;
  for (double ms; d >> ms;) f.detectionMs.push_back(ms);
  for (double ms; t >> ms;) f.trackingMs.push_back(ms);
  return f;
}

}  // namespace fc::bench
