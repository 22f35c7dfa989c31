#pragma once
// Requests for web addresses and local files, awaited by stepwise tasks.
//
//   WebRequest     GET of an "http://", "https://" or "file://" URL; the body as bytes or text
//   AudioRequest   the same, with the body decoded as audio of a given format into a clip
//
// A request runs in the background once sent and is handed over at the start of a later frame
// (the next one in the default mode); until then isDone() is false. Afterwards exactly one of
// these holds: the transfer failed (isNetworkError), the server answered with a status of 400 or
// more (isHttpError, error() is the status line), or it succeeded.
// "file://" URLs name device paths ("file:///data/data/<app>/files/x.wav"; one slash more, as
// "file://" + a path that begins with "/" gives, names the same file). Their percent-escapes are
// decoded before the path is checked, and a path that leaves the device folder is refused.
// A folder reads as an empty body. Every call is made on the main thread.
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/files.h"

namespace fc {

class Request : public std::enable_shared_from_this<Request> {
 public:
  virtual ~Request();  // releases
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  const std::string& url() const;
  void Send();                       // starts the transfer; later calls do nothing
  WaitUntil Wait();                  // co_await it: resumes once done or released
  bool isDone() const;               // handed over, with or without an error
  bool isNetworkError() const;       // no answer: refused, cut off, bad URL, missing file...
  bool isHttpError() const;          // the server answered with a status of 400 or more
  long responseCode() const;         // the HTTP status; 0 for files and failed transfers
  const std::string& error() const;  // what went wrong; "" when nothing did
  float downloadProgress() const;    // 0..1 of the body so far; 1 once done without error
  long long bytesReceived() const;   // of the body so far
  long long bytesExpected() const;   // the body's length as the server gave it; -1 while unknown
  // Cancels an unfinished transfer and frees what it fetched; the flags stay as they were.
  void Release();
  bool isReleased() const;

  struct State;  // the host's side of the request

 protected:
  explicit Request(std::string url);
  State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

class WebRequest : public Request {
 public:
  static std::shared_ptr<WebRequest> Get(std::string url);
  const Bytes& bytes() const;  // the body (also of an HTTP error answer)
  std::string text() const;    // the body as text

 private:
  using Request::Request;
};

class AudioRequest : public Request {
 public:
  static std::shared_ptr<AudioRequest> Get(std::string url, AudioFormat format);
  AudioFormat format() const { return format_; }
  // The decoded clip, named by the URL; null until done, and when the body was no audio of the
  // format (error() then says why, while the error flags stay clear).
  std::shared_ptr<SoundClip> clip() const;

 private:
  AudioRequest(std::string url, AudioFormat format) : Request(std::move(url)), format_(format) {}
  AudioFormat format_;
};

}  // namespace fc
