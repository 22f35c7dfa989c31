#pragma once
// Pictures and videos made at test time: solid grey pictures written as PNG, and videos made
// from them by the ffmpeg program, so each picture of a video tells its number by its grey.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/draw/png.h"
#include "host/scenes/scene_file.h"
#include "support/archives.h"

namespace fc::testing {

// The grey of picture k: far enough apart that lossy codecs keep them apart.
inline int GreyOf(int k) { return 20 + 18 * k; }

inline host::RgbImage SolidPicture(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  host::RgbImage image(width, height);
  for (int i = 0; i < width * height; ++i) {
    image.pixels[i * 3] = r;
    image.pixels[i * 3 + 1] = g;
    image.pixels[i * 3 + 2] = b;
  }
  return image;
}

inline void WritePng(const std::filesystem::path& file, const host::RgbImage& image) {
  WriteBytes(file, host::encodePng(image));
}

// `count` pictures of GreyOf(k) at `fps`, encoded by ffmpeg with `codec` (its options) into
// `out`, whose extension picks the container.
inline void MakeGreyVideo(const std::filesystem::path& out, int count, int fps, const std::string& codec,
                          int width = 64, int height = 48) {
  const auto frames = out.parent_path() / (out.filename().string() + "-pictures");
  for (int k = 0; k < count; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "p%03d.png", k);
    const auto grey = static_cast<std::uint8_t>(GreyOf(k));
    WritePng(frames / name, SolidPicture(width, height, grey, grey, grey));
  }
  RunTool(
      frames,
      "ffmpeg -hide_banner -loglevel error -y -framerate " + std::to_string(fps) + " -i p%03d.png " + codec + " OUT",
      out);
  std::filesystem::remove_all(frames);
}

// A PNG that claims `width` x `height` RGB pixels in a few dozen bytes: the signature, an IHDR
// written by Python and a few bytes of pixel data behind it.
inline void WriteClaimingPng(const std::filesystem::path& file, long long width, long long height) {
  const std::string script =
      "import struct, sys, zlib\n"
      "def chunk(kind, data):\n"
      "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))\n"
      "header = struct.pack('>IIBBBBB', " + std::to_string(width) + ", " + std::to_string(height) + ", 8, 2, 0, 0, 0)\n"
      "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', header)\n"
      "    + chunk(b'IDAT', zlib.compress(b'\\0' * 16)) + chunk(b'IEND', b''))\n";
  const auto program = file.parent_path() / (file.filename().string() + ".py");
  std::ofstream(program) << script;
  RunTool(file.parent_path(), "python3 " + Quoted(program) + " OUT", file);
  std::filesystem::remove(program);
}

// Two pictures of the demo's camera video written into `dir`: held.png, picture 30, with the whole
// cat card held up, and empty.png, picture 95, the last, the room without it.
inline void WriteCatCardPictures(const std::filesystem::path& dir) {
  const auto video = std::filesystem::path(FLASHCARDS_ASSETS_DIR) / "camera/cat-held-up.mp4";
  for (const auto& [picture, name] : {std::pair{30, "held.png"}, std::pair{95, "empty.png"}})
    RunTool(dir,
            "ffmpeg -loglevel error -y -i " + Quoted(video) + " -vf 'select=eq(n\\," + std::to_string(picture) +
                ")' -frames:v 1 OUT",
            dir / name);
}

// Whether a run's log says the recogniser found `target` and later lost it.
inline ::testing::AssertionResult FoundThenLost(const std::string& log, const std::string& target) {
  const auto found = log.find("camera: found " + target + " in picture ");
  const auto lost = log.find("camera: lost " + target + " in picture ");
  if (found == std::string::npos) return ::testing::AssertionFailure() << target << " never found: " << log;
  if (lost == std::string::npos) return ::testing::AssertionFailure() << target << " never lost: " << log;
  if (lost < found) return ::testing::AssertionFailure() << target << " lost before it was found: " << log;
  return ::testing::AssertionSuccess();
}

// The mean of one channel over a picture's pixels.
inline double MeanChannel(const host::RgbImage& image, int channel) {
  double sum = 0;
  for (std::size_t i = channel; i < image.pixels.size(); i += 3) sum += image.pixels[i];
  return image.pixels.empty() ? 0 : sum / (image.pixels.size() / 3.0);
}

// What ffprobe tells of a media file: {"streams": [{codec_type, codec_name, nb_frames,
// duration, width, height}], "format": {duration}}, or null when it cannot read it.
inline nlohmann::json Probe(const std::filesystem::path& file) {
  const auto report = file.parent_path() / (file.filename().string() + ".probe.json");
  const std::string command =
      "ffprobe -v error -count_frames -show_entries "
      "stream=codec_type,codec_name,nb_read_frames,duration,width,height:format=duration -of json " +
      Quoted(file) + " >" + Quoted(report) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return nullptr;
  auto probe = nlohmann::json::parse(host::ReadTextFile(report));
  std::filesystem::remove(report);
  return probe;
}

// The stream of `type` ("video", "audio") in a probe; null when there is none.
inline const nlohmann::json* StreamOf(const nlohmann::json& probe, const std::string& type) {
  for (const auto& stream : probe["streams"])
    if (stream["codec_type"] == type) return &stream;
  return nullptr;
}

inline double Seconds(const nlohmann::json& value) { return std::stod(value.get<std::string>()); }

}  // namespace fc::testing
