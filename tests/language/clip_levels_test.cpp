// The committed spoken names and card sounds as the app decodes them: none clips, and all are
// about as loud as one another, so a name never jumps out of the mix or drowns in it. (The
// generator's own check, `scripts/make_packs.py --check`, measures them in LUFS and dBTP.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

std::optional<AudioFormat> FormatOf(const fs::path& file) {
  if (file.extension() == ".wav") return AudioFormat::Wav;
  if (file.extension() == ".ogg") return AudioFormat::OggVorbis;
  if (file.extension() == ".mp3") return AudioFormat::Mpeg;
  return std::nullopt;
}

TEST(ClipLevels, EveryNameAndCardSoundPeaksBelowFullScaleAtOneLoudness) {
  const fs::path assets = FLASHCARDS_ASSETS_DIR;
  std::vector<fs::path> clips;
  for (const char* folder : {"packs", "resources/english", "resources/eyu", "resources/wukelan", "resources/xibolaiwen",
                             "resources/bosiyu", "resources/yinxiao"})
    for (const auto& entry : fs::recursive_directory_iterator(assets / folder))
      if (entry.is_regular_file() && FormatOf(entry.path())) clips.push_back(entry.path());
  ASSERT_EQ(clips.size(), 20u * 6 + 6) << "twenty languages of six names, and six card sounds";
  for (const fs::path& clip : clips) {
    SCOPED_TRACE(clip.lexically_relative(assets).string());
    std::ifstream in(clip, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    std::string why;
    const auto decoded = DecodeClip(bytes, clip.string(), *FormatOf(clip), &why);
    ASSERT_TRUE(decoded) << why;
    const std::vector<float>& samples = decoded->samples();
    ASSERT_FALSE(samples.empty());
    double peak = 0, sum = 0;
    std::size_t sounding = 0;
    for (float s : samples) {
      peak = std::max(peak, double(std::fabs(s)));
      if (std::fabs(s) > 1e-3) sum += double(s) * s, ++sounding;
    }
    const double peakDb = 20 * std::log10(peak),
                 rmsDb = 10 * std::log10(sum / double(std::max<std::size_t>(sounding, 1)));
    EXPECT_LT(peakDb, -1.0) << "no clip reaches full scale";
    EXPECT_GT(rmsDb, -26.0) << "not too quiet beside the others";
    EXPECT_LT(rmsDb, -10.0) << "not too loud beside the others";
  }
}

}  // namespace
}  // namespace fc
