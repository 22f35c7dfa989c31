#pragma once
// A small card scene for the card tests: one spawner with its two holders, general cards for a
// cat (tag "dongwu") and a dog ("2" variant, tag "shuiguo"), the scene card and the two targets
// that are left alone; templates of their props and lost-card models, and real clips: the
// effects, English names in the resource store and pack files put into the device folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/music_manger.h"
#include "cards/move.h"
#include "host/tracking/tracker.h"
#include "language/load.h"
#include "platform/files.h"
#include "support/audio_assets.h"
#include "support/test_host.h"

namespace fc::testing {

class CardScene : public ::testing::Test {
 protected:
  CardScene() {
    t.writeScene("Cards", R"({"objects":[
      {"name":"Spawner","position":[5,6,7],"components":[{"type":"GameControl","GongJu":"GongJu","Lost":"Lost"}]},
      {"name":"GongJu"},
      {"name":"Lost","active":false},
      {"name":"cat123456","tag":"dongwu","components":[
        {"type":"ImageTargetController","imageName":"catImage","gameControl":"Spawner"}]},
      {"name":"dog2target","tag":"shuiguo","components":[
        {"type":"ImageTargetController","imageName":"dogImage","gameControl":"Spawner"}]},
      {"name":"changjingka","components":[{"type":"ImageTargetController"}]},
      {"name":"tianqi","components":[{"type":"ImageTargetController","gameControl":"Spawner"}]},
      {"name":"wuqiAnimal","components":[{"type":"ImageTargetController","gameControl":"Spawner"}]}]})");
    for (const char* name : {"daoju/catImage", "daoju/dogImage", "cat", "dog", "daoju/dongwu", "daoju/shuiguo"})
      writeTemplate(name);
    resource("tone_2s.wav", "yinxiao/cat.wav");
    resource("tone_3s.wav", "yinxiao/dog.wav");
    resource("speech.wav", "english/cat.wav");
    resource("speech.ogg", "english/dog.ogg");
  }
  // A template whose root is named after the path's last part, with a collider to touch.
  void writeTemplate(const std::string& path, const std::string& components = "") {
    const std::string name = path.substr(path.rfind('/') + 1);
    t.writeResource(
        path + ".json",
        R"({"name":")" + name + R"(","rotation":[10,20,30],"components":[{"type":"BoxCollider"})" + components + "]}");
  }
  void resource(const std::string& data, const std::string& to) {
    std::filesystem::create_directories((t.assets() / "resources" / to).parent_path());
    std::filesystem::copy_file(kAudioData / data, t.assets() / "resources" / to);
  }
  // Puts a committed clip at a device path under the persistent data folder.
  void packFile(const std::string& data, const std::string& location) {
    const std::filesystem::path to = t.deviceDir() / ("data/data/" + t.config().appId + "/files" + location);
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(kAudioData / data, to, std::filesystem::copy_options::overwrite_existing);
  }
  void start() {
    t.loadScene("Cards");
    t.step();
  }
  void found(const std::string& name) {
    t.host().service<host::Tracker>().queue(host::TrackingEvent::Found, name, "test");
  }
  void lost(const std::string& name) {
    t.host().service<host::Tracker>().queue(host::TrackingEvent::Lost, name, "test");
  }
  std::string url(const std::string& location) { return "file:///" + AppDataPath() + location; }
  // What the main player has and whether it plays: "clip name playing|stopped", or "none".
  static std::string mainPlayer() {
    AudioPlayer* p = MusicManger::player.get();
    if (!p || !p->clip()) return "none";
    return p->clip()->name() + (p->isPlaying() ? " playing" : " stopped");
  }
  std::size_t errors() {
    std::size_t n = 0;
    for (const auto& line : t.log()) n += line.error ? 1 : 0;
    return n;
  }

  TestHost t;
};

}  // namespace fc::testing
