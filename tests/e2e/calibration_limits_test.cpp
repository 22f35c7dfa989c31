// Calibration files through the built command: lenses no camera has (focal lengths of 1e308 or
// denormal, far from the picture's size, pixels ten times wider than high) are refused before the
// first frame, so no pose holds infinities; a plausible lens poses the card recognised in a real
// picture at finite places; and a calibration file that is a named pipe is refused at once
// instead of holding the run forever.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "support/flashcards_command.h"
#include "support/media_files.h"
#include "support/test_host.h"

namespace fc {
namespace {

using testing::Quoted;
using Outcome = testing::CommandOutcome;

// Bounded by `timeout`, so a run that would hang fails the test instead (exit 124).
Outcome RunCommand(const testing::TempDir& dir, const std::string& args) {
  return testing::RunFlashcards(dir, args, "timeout 30");
}

std::string Lens(const std::string& fx, const std::string& fy) {
  return R"({"width": 360, "height": 640, "fx": )" + fx + R"(, "fy": )" + fy + R"(, "cx": 180, "cy": 320})";
}

// Whether every number in the dump's positions of the cat target is a number (JSON null is not).
bool CatPlacedAtFinitePlaces(const std::filesystem::path& dump) {
  bool placed = false;
  std::vector<nlohmann::json> todo = nlohmann::json::parse(host::ReadTextFile(dump))["scenes"][0]["objects"];
  while (!todo.empty()) {
    const nlohmann::json object = todo.back();
    todo.pop_back();
    if (object["name"] == "catTarget")
      placed = object["worldPosition"].is_array() &&
               std::all_of(object["worldPosition"].begin(), object["worldPosition"].end(),
                           [](const nlohmann::json& v) { return v.is_number(); });
    for (const auto& child : object["children"]) todo.push_back(child);
  }
  return placed;
}

TEST(CalibrationLimits, LensesNoCameraHasAreRefusedAndAPlausibleOnePosesTheCardAtFinitePlaces) {
  testing::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(testing::WriteCatCardPictures(dir.path()));
  testing::WriteFile(dir / "look.txt", "wait 6\ndump end.json\n");
  const struct {
    const char* what;
    std::string lens;
  } refused[] = {
      {"a focal length of 1e308", Lens("1e308", "1e308")},
      {"a denormal focal length", Lens("1e-310", "1e-310")},
      {"a focal length of a thousandth of the picture", Lens("0.3", "0.6")},
      {"pixels twenty times wider than high", Lens("400", "8000")},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    testing::WriteFile(dir / "cam.json", c.lens);
    const Outcome o = RunCommand(dir, "run look.txt --assets " + Quoted(FLASHCARDS_ASSETS_DIR) +
                                          " --scene Cards --camera held.png --camera-calibration cam.json");
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("flashcards: cam.json: the focal lengths fx and fy must be"), std::string::npos) << o.err;
  }
  testing::WriteFile(dir / "cam.json", Lens("420", "420"));
  const Outcome o = RunCommand(dir, "run look.txt --assets " + Quoted(FLASHCARDS_ASSETS_DIR) +
                                        " --scene Cards --camera held.png --camera-calibration cam.json");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(CatPlacedAtFinitePlaces(dir / "end.json"));
}

TEST(CalibrationLimits, ACalibrationFileThatIsANamedPipeIsRefusedAtOnce) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "cam.json").c_str(), 0600), 0);
  const Outcome o = RunCommand(dir, "run --assets " + Quoted(FLASHCARDS_ASSETS_DIR) +
                                        " --scene Photo --camera-calibration cam.json");
  EXPECT_EQ(o.code, 1) << "124: the run waited on the pipe";
  EXPECT_NE(o.err.find("flashcards: cannot read the calibration file cam.json: not a regular file"), std::string::npos)
      << o.err;
}

}  // namespace
}  // namespace fc
