// Speaking a card's name: the twenty languages' files and formats, the log lines that only XuanZe
// writes, missing and broken files, and tasks that outlive their card or its language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cards/card_scene.h"
#include "cards/image_target_controller.h"
#include "support/archives.h"

namespace fc {
namespace {

using D = load::Direction;

// Starts the pronunciation tasks, XuanZe on a card and XuanZe2 on the loader, from actions queued
// on the host, then steps frames and checks what the main player holds and what was logged. The
// chosen language is the static load::LanguageSel, which has to be set before the task starts. A
// clip from the resource store plays in the frame that starts the task, while a pack file plays a
// frame later, when its request has ended; the number of steps in each test follows from this.
class PronunciationTest : public testing::CardScene {
 protected:
  PronunciationTest() { start(); }
  ImageTargetController* cat() { return t.object("cat123456").getComponent<ImageTargetController>(); }
  // Starts XuanZe on the cat's target, which the scene card shows for the purpose.
  void speak(const std::string& name, D language) {
    // The queued action runs inside the step below, so the language must be in place by now. When
    // speak returns, one frame has passed and the task has made its choice.
    load::LanguageSel = language;
    t.host().queueAction([this, name] {
      cat()->gameObject().setActive(true);
      cat()->StartTask(cat()->XuanZe(name));
    });
    t.step();
  }
  // Made on first use, so tests of XuanZe alone run without a loader. The XML file is written
  // before the component is added, because load takes the language from it: riyu sets LanguageSel
  // to Japan, replacing whatever a test chose earlier.
  load* loader() {
    if (!loaderObject) {
      WriteText(AppDataPath() + "/yuyankind.xml", "<yuyan><kind>riyu</kind></yuyan>");
      loaderObject = CreateObject("Loader");
      loaderObject.addComponent<load>();
      t.step();
    }
    return loaderObject.getComponent<load>();
  }
  GameObject loaderObject;
};

TEST_F(PronunciationTest, EachOfTheTwentyLanguagesPlaysItsOwnFileInItsOwnFormat) {
  struct Row {
    D language;
    const char* location;
    const char* data;
  };  // data: "" for the resource store
  // A pack location starts with a slash and is relative to the app's data folder; a store location
  // is a resource name without extension. Chinese alone has a folder for each card and a numbered
  // file, so cat becomes cat/cat02.ogg.
  const Row rows[] = {
      {D::Chinese, "/Language/zhongwen01/cat/cat02.ogg", "speech.ogg"},
      {D::English, "english/cat", ""},
      {D::Japan, "/Language/riyu01/cat.wav", "speech.wav"},
      {D::Alabai, "/Language/alabo/cat.ogg", "speech.ogg"},
      {D::Deyu, "/Language/deyu/cat.mp3", "speech.mp3"},
      {D::Fayu, "/Language/fayu/cat.wav", "speech.wav"},
      {D::Eyu, "eyu/cat", ""},
      {D::Yinduyu, "/Language/yinduyu/cat.wav", "speech.wav"},
      {D::Xibanya, "/Language/xibanyayu/cat.wav", "speech.wav"},
      {D::Putaoyayu, "/Language/putaoyayu/cat.wav", "speech.wav"},
      {D::Wukelanyu, "wukelan/cat", ""},
      {D::Hanyu, "/Language/hanyu/cat.wav", "speech.wav"},
      {D::XibolaiWen, "xibolaiwen/cat", ""},
      {D::Yuenanyu, "/Language/yuenanyu/cat.wav", "speech.wav"},
      {D::Tuerqiyu, "/Language/tuerqiyu/cat.wav", "speech.wav"},
      {D::Malaiyu, "/Language/malaiyu/cat.wav", "speech.wav"},
      {D::Yinniyu, "/Language/yinniyu01/cat.ogg", "speech.ogg"},
      {D::Taiyu, "/Language/taiyu/cat.wav", "speech.wav"},
      {D::Bosiyu, "bosiyu/cat", ""},
      {D::Jiekeyu, "/Language/jiekeyu/cat.ogg", "speech.ogg"},
  };
  // All files are laid out before anything is spoken, so a language that reached for another's
  // file would find it and be caught by the clip's name.
  for (const Row& row : rows) {
    const bool store = row.data[0] == '\0';
    // Every file decodes only as its own format, so a wrong format plays nothing.
    if (store && row.language != D::English) resource("speech.wav", std::string(row.location) + ".wav");
    if (!store) packFile(row.data, row.location);
  }
  for (const Row& row : rows) {
    const auto value = static_cast<int>(row.language);
    const bool store = row.data[0] == '\0';
    const std::string expected = store ? row.location : url(row.location);
    speak("cat", row.language);
    if (store) {
      EXPECT_EQ(mainPlayer(), expected + " playing") << value << ": a shipped clip plays in the found frame";
      continue;
    }
    // The player may still hold the previous row's clip here, so the check is that the new one has
    // not started, not that there is none.
    EXPECT_NE(mainPlayer(), expected + " playing") << value << ": a pack file needs its request";
    t.step();
    EXPECT_EQ(mainPlayer(), expected + " playing") << value;
  }
  EXPECT_EQ(errors(), 0u);
}

TEST_F(PronunciationTest, ChineseLogsTheProgressAndTheClipLengthBeforePlaying) {
  packFile("speech.ogg", "/Language/zhongwen01/cat/cat02.ogg");
  speak("cat", D::Chinese);
  t.step();
  // Both 1.5 lines carry the same number, one written by XuanZe and one by the player; the XuanZe2
  // test below relies on only the second remaining.
  EXPECT_EQ(t.logTexts(), (std::vector<std::string>{"1", "1.5", "1.5"}))
      << "progress, length, then the player's own line";
  EXPECT_EQ(mainPlayer(), url("/Language/zhongwen01/cat/cat02.ogg") + " playing");
}

TEST_F(PronunciationTest, CzechLogsSixtyOneLettersTBeforeItsRequest) {
  packFile("speech.ogg", "/Language/jiekeyu/cat.ogg");
  speak("cat", D::Jiekeyu);
  // Looking between the two steps fixes the order: the line is already there while the player has
  // nothing yet.
  EXPECT_EQ(t.logTexts(), std::vector<std::string>{std::string(61, 't')});
  EXPECT_EQ(mainPlayer(), "none");
  t.step();
  EXPECT_EQ(mainPlayer(), url("/Language/jiekeyu/cat.ogg") + " playing");
}

TEST_F(PronunciationTest, APackLanguageWithoutItsPackLogsOneErrorAndPlaysNothing) {
  speak("cat", D::Fayu);
  t.step(3);
  // The whole log is counted, not only its errors, so a progress or length line after the failed
  // request would fail the test too.
  ASSERT_EQ(t.log().size(), 1u);
  EXPECT_TRUE(t.log()[0].error);
  EXPECT_NE(t.log()[0].text.find("/Language/fayu/cat.wav"), std::string::npos) << t.log()[0].text;
  EXPECT_EQ(mainPlayer(), "none");
  EXPECT_EQ(cat()->runningTasks(), 0u);
}

TEST_F(PronunciationTest, AFileThatIsNoAudioOfItsFormatPlaysNothingKeepsTheOldClipAndSaysWhy) {
  packFile("speech.wav", "/Language/riyu01/cat.wav");
  packFile("speech.ogg", "/Language/riyu01/dog.wav");  // Ogg bytes where WAV belongs
  speak("cat", D::Japan);
  t.step();
  speak("dog", D::Japan);
  t.step(2);
  // The failed dog must not clear or stop the player: the cat's clip from the earlier request is
  // still on it.
  EXPECT_EQ(mainPlayer(), url("/Language/riyu01/cat.wav") + " playing");
  ASSERT_EQ(errors(), 1u);
  const std::string& said = t.log().back().text;
  EXPECT_NE(said.find("/Language/riyu01/dog.wav"), std::string::npos) << said;
  EXPECT_NE(said.find("not WAV"), std::string::npos) << "the decoder's reason: " << said;
  EXPECT_EQ(cat()->runningTasks(), 0u);
}

// Files made by ffmpeg that decode to no samples: an Ogg Vorbis stream of headers alone, one cut
// off inside its first audio page, and a WAV header with an empty data chunk. Each is one error
// line naming the file and saying it has no samples; nothing plays.
TEST_F(PronunciationTest, AFileWithNoSamplesPlaysNothingAndSaysSoNamingIt) {
  testing::TempDir made;
  // Needs a shell and ffmpeg with libvorbis. Asserting the exit status stops the test here if the
  // files could not be made, before a missing one confuses the cases below.
  ASSERT_EQ(std::system(("cd " + made.path().string() +
                         " && ffmpeg -loglevel error -y -f lavfi -i anullsrc=r=22050:cl=mono -t 0 -c:a libvorbis "
                         "headers.ogg && ffmpeg -loglevel error -y -f lavfi -i anullsrc=r=22050:cl=mono -t 0 empty.wav")
                            .c_str()),
            0);
  const Bytes speech = testing::ReadBytes(testing::kAudioData / "speech.ogg");
  const std::string ogg(speech.begin(), speech.end());
  // Every Ogg page starts with the mark OggS. Searching from 1 skips the first page's mark at 0,
  // the inner find gives the second page and the outer one the third.
  const std::size_t firstAudioPage = ogg.find("OggS", ogg.find("OggS", 1) + 1);  // after the two header pages
  ASSERT_NE(firstAudioPage, std::string::npos);
  // The 400 bytes reach into the third page without completing it, so the stream has its headers
  // but no whole page of audio.
  testing::WriteBytes(made / "cut.ogg", Bytes(speech.begin(), speech.begin() + firstAudioPage + 400));
  const struct {
    const char* file;
    D language;
    const char* location;
  } cases[] = {
      {"headers.ogg", D::Chinese, "/Language/zhongwen01/cat/cat02.ogg"},
      {"cut.ogg", D::Chinese, "/Language/zhongwen01/cat/cat02.ogg"},
      {"empty.wav", D::Japan, "/Language/riyu01/cat.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path to = t.deviceDir() / ("data/data/" + t.config().appId + "/files" + c.location);
    std::filesystem::create_directories(to.parent_path());
    // The first two cases share one location, so the second file has to replace the first.
    std::filesystem::copy_file(made / c.file, to, std::filesystem::copy_options::overwrite_existing);
    // The log is kept from case to case, so each one is measured from the count before it and must
    // add exactly one error.
    const std::size_t before = errors();
    speak("cat", c.language);
    t.step(2);
    EXPECT_EQ(mainPlayer(), "none");
    ASSERT_EQ(errors(), before + 1);
    const std::string& said = t.log().back().text;
    EXPECT_NE(said.find(c.location), std::string::npos) << said;
    EXPECT_NE(said.find("it holds no audio samples"), std::string::npos) << said;
  }
}

TEST_F(PronunciationTest, ALanguageOutsideTheTableEndsTheTaskAtOnceSilently) {
  // The two values lie just past either end of twenty languages counted from 0.
  for (int value : {-1, 20}) speak("cat", static_cast<D>(value));
  t.step();
  EXPECT_TRUE(t.log().empty());
  EXPECT_EQ(mainPlayer(), "none");
  EXPECT_EQ(cat()->runningTasks(), 0u);
}

TEST_F(PronunciationTest, TheLanguageIsReadWhenTheTaskStartsNotWhenItsRequestEnds) {
  packFile("speech.mp3", "/Language/deyu/cat.mp3");
  speak("cat", D::Deyu);
  // The task has already run its first frame and asked for the German file; if it read the
  // language again when the request ended, the English clip would be expected instead.
  load::LanguageSel = D::English;
  t.step();
  EXPECT_EQ(mainPlayer(), url("/Language/deyu/cat.mp3") + " playing");
}

TEST_F(PronunciationTest, ACardLostAndHiddenBeforeItsFileIsReadIsNotPronounced) {
  packFile("speech.wav", "/Language/riyu01/cat.wav");
  load::LanguageSel = D::Japan;
  found("cat123456");
  lost("cat123456");
  t.step();
  EXPECT_FALSE(t.object("cat123456").activeSelf());
  EXPECT_EQ(cat()->runningTasks(), 0u) << "hiding the card killed its task and dropped its request";
  // These extra frames give a request that had survived the hiding time to play its clip or log an
  // error.
  t.step(3);
  EXPECT_EQ(mainPlayer(), "none");
  EXPECT_EQ(errors(), 0u);

  found("cat123456");  // the same card left tracked is heard
  t.step(2);
  EXPECT_EQ(mainPlayer(), url("/Language/riyu01/cat.wav") + " playing");
}

TEST_F(PronunciationTest, XuanZe2SpeaksTheBaseNameOfTheCardFoundLastWithoutXuanZesLines) {
  packFile("speech.wav", "/Language/riyu01/dog.wav");
  packFile("speech.ogg", "/Language/zhongwen01/dog/dog02.ogg");
  // The loader must come before the cards are found, as creating it sets the language they are
  // spoken in.
  load* l = loader();
  EXPECT_EQ(load::LanguageSel, D::Japan);
  found("cat123456");
  found("dog2target");
  t.step(2);
  // Finding the dog has already played this same clip, so without the stop the check below would
  // pass even if XuanZe2 did nothing.
  MusicManger::Stop();
  t.host().queueAction([l] { l->StartTask(l->XuanZe2()); });
  t.step(2);
  EXPECT_EQ(mainPlayer(), url("/Language/riyu01/dog.wav") + " playing");

  // The language is changed without touching the XML file or the loader: XuanZe2 goes by the
  // static value when it starts.
  load::LanguageSel = D::Chinese;
  const std::size_t before = t.log().size();
  t.host().queueAction([l] { l->StartTask(l->XuanZe2()); });
  t.step(2);
  EXPECT_EQ(mainPlayer(), url("/Language/zhongwen01/dog/dog02.ogg") + " playing");
  ASSERT_EQ(t.log().size(), before + 1) << "no progress and no length line, only the player's";
  EXPECT_EQ(t.log().back().text, "1.5");
}

TEST_F(PronunciationTest, XuanZe2WithNoCardFoundYetAsksForTheFileWithAnEmptyName) {
  load* l = loader();
  t.host().queueAction([l] { l->StartTask(l->XuanZe2()); });
  t.step(2);
  ASSERT_GE(errors(), 1u);
  // With the loader's Japanese and an empty card name, the path is /Language/riyu01/ followed
  // directly by .wav. The request is still made and ends as an error that names this path.
  EXPECT_NE(t.log().back().text.find(AppDataPath() + "/Language/riyu01/.wav"), std::string::npos)
      << t.log().back().text;
  EXPECT_EQ(mainPlayer(), "none");
}

}  // namespace
}  // namespace fc
