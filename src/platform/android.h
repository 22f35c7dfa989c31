#pragma once
// The phone around the app: which platform runs it, the system browser, quitting, and the few
// Android classes the app calls itself (the current activity, the media scanner).
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

enum class RuntimePlatform { Android, Desktop };

RuntimePlatform CurrentPlatform();
void OpenUrl(std::string_view url);  // hands the address to the system browser
void QuitApp();                      // the app ends after the current frame

// What an Android call throws when it fails (the phone's exception, carried over as its text).
class AndroidError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An Android Context; the app's current activity is one.
class AndroidContext {
 public:
  explicit AndroidContext(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The activity that the engine's Android player exposes. Throws AndroidError when it cannot be had.
AndroidContext CurrentActivity();

// android.media.MediaScannerConnection: asks the phone's media store to index files, so that
// gallery apps list them at once. An object holds an Android object until it is destroyed.
class MediaScannerConnection {
 public:
  // Told of each path once it is scanned: the file's content URI, or "" when it is not indexed.
  class OnScanCompletedListener {
   public:
    virtual ~OnScanCompletedListener() = default;
    virtual void onScanCompleted(const std::string& path, const std::string& uri) = 0;
  };

  // `client` (may be null) would hear of scans made through the connection once connected.
  MediaScannerConnection(const AndroidContext& context, OnScanCompletedListener* client);
  ~MediaScannerConnection();  // releases the Android object
  MediaScannerConnection(const MediaScannerConnection&) = delete;
  MediaScannerConnection& operator=(const MediaScannerConnection&) = delete;

  // Scans `paths`; `mimeTypes` (null: each file's type is guessed from its name) and `callback`
  // may be null. Throws AndroidError when the call fails.
  static void scanFile(const AndroidContext& context, const std::vector<std::string>& paths,
                       const std::vector<std::string>* mimeTypes, OnScanCompletedListener* callback);
};

}  // namespace fc
