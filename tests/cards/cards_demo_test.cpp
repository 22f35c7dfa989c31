// The demo's card scene driven by its own script, with the demo's packs in the device folder:
// every card's effect and spoken name, in the order and languages a person hears them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/music_manger.h"
#include "cards/move.h"
#include "language/language_select.h"
#include "language/load.h"
#include "platform/files.h"
#include "support/demo_script.h"

namespace fc {
namespace {

// Notes each clip a player starts: a new carrier, a new clip or a restart from the beginning.
class Heard {
 public:
  void sample(const Ref<AudioPlayer>& player) {
    AudioPlayer* p = player.get();
    if (!p || !p->isPlaying() || !p->clip()) return;
    if (player.gameObject() != carrier_ || p->clip().get() != clip_ || p->time() < time_)
      names.push_back(p->clip()->name());
    carrier_ = player.gameObject();
    clip_ = p->clip().get();
    time_ = p->time();
  }
  std::vector<std::string> names;

 private:
  GameObject carrier_;
  const SoundClip* clip_ = nullptr;
  double time_ = 0;
};

TEST(CardsDemo, TheScriptSpeaksEveryCardInItsLanguageAfterItsEffect) {
  testing::DemoScript demo("Cards", testing::DemoScript::WithPacks);
  Heard effects, names;
  demo.t.host().addHook(host::Host::Slot::AfterFrame, [&] {
    effects.sample(MusicManger::player1);
    names.sample(MusicManger::player);
  });
  demo.run("cards.script");

  EXPECT_EQ(effects.names, (std::vector<std::string>{"yinxiao/cat", "yinxiao/dog", "yinxiao/apple", "yinxiao/duck",
                                                     "yinxiao/banana", "yinxiao/pear", "yinxiao/cat", "yinxiao/dog"}));
  const std::string packs = "file:///" + AppDataPath() + "/Language/";
  EXPECT_EQ(names.names, (std::vector<std::string>{"english/cat", "english/dog", "eyu/apple", packs + "riyu01/duck.wav",
                                                   packs + "deyu/banana.mp3", packs + "zhongwen01/pear/pear02.ogg",
                                                   packs + "jiekeyu/cat.ogg", packs + "jiekeyu/dog.ogg"}))
      << "the dog found and lost in one frame is heard only when the scene speaks the last card again";
  EXPECT_TRUE(demo.t.logged(std::string(61, 't')));
}

}  // namespace
}  // namespace fc
