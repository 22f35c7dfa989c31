#include "cards/pronunciation.h"

#include <memory>

#include "audio/music_manger.h"
#include "platform/files.h"
#include "platform/http.h"

namespace fc::pronunciation {
namespace {

using D = load::Direction;
constexpr AudioFormat kOgg = AudioFormat::OggVorbis, kWav = AudioFormat::Wav, kMp3 = AudioFormat::Mpeg;
constexpr Source kPack = Source::Pack, kStore = Source::Store;

// In the order of the enumeration. The folder names are the packs' own and follow no pattern
// ("xibanyayu", "riyu01"): the language pack installer writes them under the same names.
constexpr std::array<Language, 20> kLanguages{{
    {D::Chinese, kPack, "zhongwen01", ".ogg", kOgg, true},
    {D::English, kStore, "english/", "", kWav},
    {D::Japan, kPack, "riyu01", ".wav", kWav},
    {D::Alabai, kPack, "alabo", ".ogg", kOgg},
    {D::Deyu, kPack, "deyu", ".mp3", kMp3},
    {D::Fayu, kPack, "fayu", ".wav", kWav},
    {D::Eyu, kStore, "eyu/", "", kWav},
    {D::Yinduyu, kPack, "yinduyu", ".wav", kWav},
    {D::Xibanya, kPack, "xibanyayu", ".wav", kWav},
    {D::Putaoyayu, kPack, "putaoyayu", ".wav", kWav},
    {D::Wukelanyu, kStore, "wukelan/", "", kWav},
    {D::Hanyu, kPack, "hanyu", ".wav", kWav},
    {D::XibolaiWen, kStore, "xibolaiwen/", "", kWav},
    {D::Yuenanyu, kPack, "yuenanyu", ".wav", kWav},
    {D::Tuerqiyu, kPack, "tuerqiyu", ".wav", kWav},
    {D::Malaiyu, kPack, "malaiyu", ".wav", kWav},
    {D::Yinniyu, kPack, "yinniyu01", ".ogg", kOgg},
    {D::Taiyu, kPack, "taiyu", ".wav", kWav},
    {D::Bosiyu, kStore, "bosiyu/", "", kWav},
    {D::Jiekeyu, kPack, "jiekeyu", ".ogg", kOgg},
}};

void playIfAny(const std::shared_ptr<SoundClip>& clip) {
  // Without a clip the main player is left as it was: nothing new is heard.
  if (clip) MusicManger::Play(clip, false);
}

// The Chinese row checks the request's done flag and logs the clip's length before playing.
void playChecked(const AudioRequest& request) {
  if (!request.isDone()) return;
  std::shared_ptr<SoundClip> clip = request.clip();
  if (!clip) return;
  LogInfo(FormatNumber(clip->length()));
  MusicManger::Play(clip, false);
}

}  // namespace

const Language* Find(load::Direction language) {
  const auto value = static_cast<std::size_t>(language);
  return value < kLanguages.size() ? &kLanguages[value] : nullptr;
}

const Language* FindPack(std::string_view folder) {
  for (const Language& row : kLanguages)
    if (row.source == Source::Pack && row.folder == folder) return &row;
  return nullptr;
}

std::string Location(const Language& row, std::string_view baseName) {
  const std::string n(baseName);
  if (row.source == Source::Store) return std::string(row.folder) + n;
  const std::string file = row.folderPerCard ? n + "/" + n + "02" : n;
  return "/Language/" + std::string(row.folder) + "/" + file + std::string(row.extension);
}

Task Speak(std::function<std::string()> baseName, Detail detail) {
  const load::Direction language = load::LanguageSel;
  const Language* row = Find(language);
  if (!row) co_return;
  const std::string n = baseName();
  if (row->source == Source::Store) {
    playIfAny(LoadClip(Location(*row, n)));
    co_return;
  }
  const bool full = detail == Detail::Full;
  if (full && language == load::Direction::Jiekeyu) LogInfo(std::string(61, 't'));
  // The task owns the request: a task killed while it waits drops it, which releases it.
  std::shared_ptr<AudioRequest> request =
      AudioRequest::Get("file:///" + AppDataPath() + Location(*row, n), row->format);
  request->Send();
  co_await request->Wait();
  const bool chinese = language == load::Direction::Chinese;
  if (full && chinese) LogInfo(FormatNumber(request->downloadProgress()));
  if (request->isNetworkError() || (request->isDone() && !request->clip())) {
    LogError(request->error());  // missing, or there but no audio: nothing new is heard
  } else if (full && chinese) {
    playChecked(*request);
  } else {
    playIfAny(request->clip());
  }
  request->Release();
}

}  // namespace fc::pronunciation
