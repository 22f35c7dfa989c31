// The app's current activity and Android's media scanner (platform/android.h) on the simulated
// phone. Stands in for the engine's Android player and android.media.MediaScannerConnection:
// each scan request is recorded (the dump lists them) and logged as "media scan: PATH". On
// android the simulated media store gives every file that exists a content URI and tells the
// callback; on the desktop platform nothing else happens.
// Limits: no real media store; a scan completes within the call. Depends on the running Host,
// the files layer, the log.
#include "host/phone/android_services.h"

#include <string>

#include "host/loop/host.h"
#include "host/loop/log.h"
#include "platform/android.h"
#include "platform/files.h"

namespace fc::host {

void AndroidServices::checkFault() const {
  if (fault_) throw AndroidError(*fault_);
}

void AndroidServices::scan(MediaScanRequest request,
                           const std::function<void(const std::string&, const std::string&)>& onScanned) {
  checkFault();
  request.frame = host_.frame();
  for (const auto& path : request.paths) host_.log().info("media scan: " + path);
  scans_.push_back(request);
  if (host_.config().platform != RuntimePlatform::Android || !onScanned) return;
  for (const auto& path : request.paths)
    onScanned(path, FileExists(path) ? "content://media/external/images/media/" + std::to_string(nextMediaId_++) : "");
}

}  // namespace fc::host

namespace fc {
namespace {
host::AndroidServices& android() { return host::Host::current().service<host::AndroidServices>(); }
}  // namespace

AndroidContext CurrentActivity() {
  android().checkFault();
  return AndroidContext(host::Host::current().config().appId + "/.MainActivity");
}

MediaScannerConnection::MediaScannerConnection(const AndroidContext&, OnScanCompletedListener*) {
  android().checkFault();
  android().hold();
}

MediaScannerConnection::~MediaScannerConnection() {
  if (host::Host::exists()) android().release();
}

void MediaScannerConnection::scanFile(const AndroidContext&, const std::vector<std::string>& paths,
                                      const std::vector<std::string>* mimeTypes, OnScanCompletedListener* callback) {
  host::MediaScanRequest request{0, paths, mimeTypes != nullptr, callback != nullptr};
  std::function<void(const std::string&, const std::string&)> tell;
  if (callback)
    tell = [callback](const std::string& path, const std::string& uri) { callback->onScanCompleted(path, uri); };
  android().scan(std::move(request), tell);
}

}  // namespace fc
