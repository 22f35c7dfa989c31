#include "language/load_music.h"

#include <memory>

#include "language/pack_install.h"
#include "language/unpack_budget.h"
#include "platform/http.h"
#include "platform/required.h"
#include "platform/settings.h"
#include "platform/zip.h"

namespace fc {

// The key names a folder here and a file on the server, so anything but a plain folder name
// could point the folder test, the URL or the unpacking somewhere else.
void LoadMusic::DoadLanguage(std::string name) {
  if (!pack::IsPlainFolderName(name)) {
    LogError("LoadMusic: the language key \"" + name + "\" is no plain folder name");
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
  StartTask(Wait_LoadDown(yinyue, server + pack::UrlPart(name) + ".zip"));
  if (Required(*this, UILoadGame, "UILoadGame")) UILoadGame.setActive(true);
}

// The request goes with the task's frame on every way out, an early stop included, since the
// task holds the only reference to it.
Task LoadMusic::Wait_LoadDown(std::string ZipID, std::string url) {
  std::shared_ptr<WebRequest> request = WebRequest::Get(std::move(url));
  co_await request->Wait();
  if (request->isNetworkError() || request->isHttpError()) {
    LogError(request->error());
    request->Release();
    co_return;
  }
  LogInfo("下载成功");
  UILoadGame.setActive(false);
  const std::string data = AppDataPath();
  LogInfo(data);
  if (FileResult made = CreateDirectory(data); !made) {
    LogError(made.error);
    request->Release();
    co_return;
  }
  co_await EndOfFrame();
  SaveZip(ZipID, request->bytes());
  request->Release();
}

// Entries are unpacked into a staging folder and moved into the install folder only once the
// whole archive has been read, so a pack that stops half way never counts as installed. The pack
// limits are checked against what the archive declares before anything is written, and against
// what each entry really unpacks to while it is written.
bool LoadMusic::SaveZip(const std::string& ZipID, const Bytes& ZipByte) {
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
  if (result) result = staging.moveIn();
  if (!result) LogError(staging.asInstalled(result.error));
  return result.ok;
}

void LoadMusic::Describe(Schema& s) {
  s.field("yinyue", yinyue);
  s.field("UILoadGame", UILoadGame);
  s.operation("DoadLanguage", &LoadMusic::DoadLanguage);
}

}  // namespace fc
