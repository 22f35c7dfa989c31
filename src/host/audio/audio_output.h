#pragma once
// A WAV file that a mix is written to as it is made (see audio_output.cpp): the sound
// service's default sink.
#include <filesystem>
#include <string>

#include "host/audio/audio_sink.h"

typedef struct sf_private_tag SNDFILE;

namespace fc::host {

class WavWriter : public AudioSink {
 public:
  // Writes at a temporary name beside `path`, which replaces the file at close(); throws
  // std::runtime_error naming it, with the reason, when it cannot be written.
  WavWriter(const std::filesystem::path& path, int rate, int channels);
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends interleaved frames; false with `error` set when the file takes no more.
  bool write(std::span<const float> interleaved, std::string& error) override;
  void finish() override { close(); }
  void close();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path temp_;  // renamed to path_ when closed
  int channels_;
  SNDFILE* file_ = nullptr;
};

}  // namespace fc::host
