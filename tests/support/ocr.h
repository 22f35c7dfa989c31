#pragma once
// Drawn text read back by tesseract's OCR (English model): the words it reads, joined by single
// blanks, or the reason the picture could not be written. `layout` is tesseract's page layout:
// 6 a block of lines, 7 one line. One thread: tests run side by side.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "host/draw/frame_sink.h"
#include "host/draw/png.h"
#include "support/test_host.h"

namespace fc::testing {

inline std::string Ocr(const host::RgbImage& image, const TempDir& dir, int layout = 6) {
  const std::filesystem::path file = dir / "ocr.png";
  std::string error;
  if (!host::WritePngFile(image, file, error)) return error;
  const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + file.string() + "' - --psm " + std::to_string(layout) +
                              " -l eng 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  std::istringstream words(out);
  std::string word, joined;
  while (words >> word) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

}  // namespace fc::testing
