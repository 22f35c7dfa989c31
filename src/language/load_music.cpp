#include "language/load_music.h"

#include <memory>

#include "cards/pronunciation.h"
#include "language/catalogue.h"
#include "language/pack_install.h"
#include "language/pack_names.h"
#include "language/pack_panel.h"
#include "language/unpack_budget.h"
#include "platform/http.h"
#include "platform/required.h"
#include "platform/settings.h"
#include "platform/zip.h"

namespace fc {
namespace {

PackPanel* panelOf(GameObject panel) { return panel ? panel.getComponent<PackPanel>() : nullptr; }

}  // namespace

// The key names a folder here and a file on the server, so anything but a plain folder name
// could point the folder test, the URL or the unpacking somewhere else.
void LoadMusic::DoadLanguage(std::string name) {
  if (!pack::IsPlainFolderName(name)) {
    LogError("LoadMusic: the language key \"" + name + "\" is no plain folder name");
    return;
  }
  // One download at a time: a second press while a pack is on its way fetches nothing more.
  if (!downloading_.empty()) {
    LogInfo("LoadMusic: the " + downloading_ + " pack is still downloading; " + name + " is not fetched meanwhile");
    return;
  }
  const std::string folder = AppDataPath() + "/" + yinyue + "/" + name;
  // Nothing could be installed there, so fetching the pack would only fail again at every start.
  if (IsSymbolicLink(folder) || FileExists(folder)) {
    LogError("LoadMusic: " + folder +
             " is a file or a symbolic link, not a folder; the pack is not fetched until it is removed");
    return;
  }
  if (DirectoryExists(folder)) return;
  const std::string server = PackServerAddress();
  if (server.empty()) {
    LogError("LoadMusic: no pack server address is set");
    return;
  }
  downloading_ = lastKey_ = name;
  StartTask(Wait_LoadDown(yinyue, server + pack::UrlPart(name) + ".zip"));
  if (!Required(*this, UILoadGame, "UILoadGame")) return;
  if (PackPanel* panel = panelOf(UILoadGame)) panel->Downloading(languageName(name));
  UILoadGame.setActive(true);
}

void LoadMusic::Retry() {
  if (!lastKey_.empty()) DoadLanguage(lastKey_);
}

void LoadMusic::Close() {
  if (Required(*this, UILoadGame, "UILoadGame")) UILoadGame.setActive(false);
}

// The request goes with the task's frame on every way out, an early stop included, since the
// task holds the only reference to it. The panel follows the bytes once a frame.
Task LoadMusic::Wait_LoadDown(std::string ZipID, std::string url) {
  struct Done {
    std::string& downloading;
    ~Done() { downloading.clear(); }
  } done{downloading_};
  const std::string key = downloading_;
  std::shared_ptr<WebRequest> request = WebRequest::Get(std::move(url));
  request->Send();
  while (!request->isDone()) {
    if (PackPanel* panel = panelOf(UILoadGame)) panel->Progress(request->bytesReceived(), request->bytesExpected());
    co_await NextFrame();
  }
  const std::string name = languageName(key);
  if (request->isNetworkError() || request->isHttpError()) {
    LogError(request->error());
    request->Release();
    failed(request->isNetworkError() ? "Could not download the " + name + " cards. Check the connection."
                                     : "Could not download the " + name + " cards. Please try again later.");
    co_return;
  }
  LogInfo("下载成功");
  UILoadGame.setActive(false);
  const std::string data = AppDataPath();
  LogInfo(data);
  if (FileResult made = CreateDirectory(data); !made) {
    LogError(made.error);
    request->Release();
    failed("Could not save the " + name + " cards on this phone.");
    co_return;
  }
  co_await EndOfFrame();
  const bool installed = install(ZipID, request->bytes(), &key);
  request->Release();
  if (!installed) failed("Could not install the " + name + " cards. Please try again later.");
}

// A failure shows the panel again, even after the download had hidden it: the pack is not there.
void LoadMusic::failed(const std::string& message) {
  if (!Required(*this, UILoadGame, "UILoadGame")) return;
  if (PackPanel* panel = panelOf(UILoadGame)) panel->Failed(message);
  UILoadGame.setActive(true);
}

bool LoadMusic::SaveZip(const std::string& ZipID, const Bytes& ZipByte) { return install(ZipID, ZipByte, nullptr); }

// Entries are unpacked into a staging folder and moved into the install folder only once the
// whole archive has been read (and the language's spoken names found whole in it), so a pack
// that stops half way never counts as installed. The pack limits are checked against what the
// archive declares before anything is written, and against what each entry really unpacks to.
bool LoadMusic::install(const std::string& ZipID, const Bytes& ZipByte, const std::string* key) {
  if (!pack::IsPlainFolderName(ZipID)) {
    LogError("LoadMusic: the install folder \"" + ZipID + "\" is no plain folder name");
    return false;
  }
  const std::string path = AppDataPath() + "/" + ZipID;
  LogInfo(path);
  if (FileResult made = CreateDirectory(path); !made) {
    LogError(made.error);
    return false;
  }
  if (IsSymbolicLink(path)) {
    LogError("cannot unpack into " + path + ": it is a symbolic link");
    return false;
  }
  pack::StagingFolder staging(path);
  ZipReader zip(ZipByte);
  pack::UnpackBudget budget(PackInstallLimits(), ZipByte.size());
  FileResult result = budget.checkDeclared(zip.declaredTotal(), FreeSpace(AppDataPath()));
  if (result) result = staging.create();
  std::vector<std::uint8_t> scratch;
  for (ZipReader::Next next; result && (next = zip.next()) != ZipReader::Next::End;) {
    result = next == ZipReader::Next::Error ? FileResult::failure(zip.error())
                                            : pack::UnpackEntry(zip, staging.unpacked(), budget, scratch);
  }
  zip.close();
  if (result && key) result = pack::CheckNames(staging.unpacked(), *key);
  if (result) result = staging.moveIn();
  if (!result) LogError(staging.asInstalled(result.error));
  return result.ok;
}

// The language's own name from the catalogue ("Deutsch"); the key when it has none there.
std::string LoadMusic::languageName(const std::string& key) const {
  const pronunciation::Language* language = pronunciation::FindPack(key);
  const auto catalogueKey = language ? catalogue::KeyOf(language->language) : std::nullopt;
  pugi::xml_document doc;
  std::string error;
  if (!catalogueKey || !catalogue::LoadShipped(doc, error)) return key;
  return catalogue::LanguageName(doc, *catalogueKey).value_or(key);
}

void LoadMusic::Describe(Schema& s) {
  s.field("yinyue", yinyue);
  s.field("UILoadGame", UILoadGame);
  s.operation("DoadLanguage", &LoadMusic::DoadLanguage);
  s.operation("Retry", &LoadMusic::Retry);
  s.operation("Close", &LoadMusic::Close);
}

void LoadMusic::DumpState(StateWriter& w) const { w.write("downloading", std::string_view(downloading_)); }

}  // namespace fc
