// The audio file output: stands in for the phone's speaker, so a person can listen to a run
// afterwards. Writes 16-bit PCM WAV, clipping sums beyond full scale; the header is kept up to
// date after every write, so a run that is cut short still leaves a playable file.
// Limits: one file per run, written from the main thread as frames go by.
// Depends on: libsndfile.
#include "host/audio/audio_output.h"

#include <stdexcept>

#include <sndfile.h>

namespace fc::host {

WavWriter::WavWriter(const std::filesystem::path& path, int rate, int channels) : path_(path), channels_(channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) throw std::runtime_error("cannot write the audio file " + path.string() + ": " + sf_strerror(nullptr));
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

WavWriter::~WavWriter() { close(); }

bool WavWriter::write(std::span<const float> interleaved, std::string& error) {
  if (!file_) {
    error = "the audio file " + path_.string() + " is closed";
    return false;
  }
  auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels_));
  if (sf_writef_float(file_, interleaved.data(), frames) == frames) return true;
  error = "cannot write the audio file " + path_.string() + ": " + sf_strerror(file_);
  return false;
}

void WavWriter::close() {
  if (file_) sf_close(file_);
  file_ = nullptr;
}

}  // namespace fc::host
