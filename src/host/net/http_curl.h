#pragma once
// HTTP and HTTPS transfers over libcurl's multi interface (see http_curl.cpp).
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/net/http_requests.h"

namespace fc::host {

class CurlFetch;

// One multi handle for every transfer of a host. Driven only from the main thread: by the fetch
// jobs' finished() and waitSome() at frame starts, so bodies arrive while the frame waits.
class CurlDriver : public HttpTransfers, public std::enable_shared_from_this<CurlDriver> {
 public:
  CurlDriver();
  ~CurlDriver();
  CurlDriver(const CurlDriver&) = delete;
  CurlDriver& operator=(const CurlDriver&) = delete;

  void add(CurlFetch& fetch);
  void remove(CurlFetch& fetch);
  void perform();                              // moves every transfer on; reports the ended ones
  void wait(std::chrono::milliseconds limit);  // until a socket is ready or the limit passes
  void shutdown() override;
  std::shared_ptr<FetchJob> start(const std::string& url, ProcessStep process, DeliverStep deliver) override;

 private:
  CURLM* multi_;
  std::vector<CurlFetch*> active_;
};

class CurlFetch : public FetchJob {
 public:
  CurlFetch(std::shared_ptr<CurlDriver> driver, std::string url, ProcessStep process, DeliverStep deliver);
  ~CurlFetch() override;
  bool finished() override;
  void waitSome(std::chrono::milliseconds limit) override;
  void cancel() override;
  long long received() const override { return received_; }
  long long expected() const override { return expected_; }

  CURL* handle() const { return easy_; }
  void transferEnded(CURLcode code);  // called by the driver

 private:
  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self);
  static int onProgress(void* self, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);
  void configure();
  void detach();

  std::shared_ptr<CurlDriver> driver_;
  std::string url_;
  CURL* easy_ = nullptr;
  char errorText_[CURL_ERROR_SIZE] = {};
  bool transferring_ = true;
  bool processing_ = false;
  bool tooLarge_ = false;
  long long received_ = 0;
  long long expected_ = -1;
};

}  // namespace fc::host
