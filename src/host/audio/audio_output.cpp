// The audio file output: stands in for the phone's speaker, so a person can listen to a run
// afterwards. Writes 16-bit PCM WAV, clipping sums beyond full scale, to a temporary name beside
// the file, renamed over it when the run closes it: a refused or failed run leaves an earlier
// file as it was. The header is kept up to date after every write, so the temporary file of a
// run cut short still plays.
// Limits: one file per run, written from the main thread as frames go by.
// Depends on: libsndfile.
#include "host/audio/audio_output.h"

#include <stdexcept>

#include <sndfile.h>

#include "host/formats/output_file.h"
#include "host/phone/temp_names.h"

namespace fc::host {

WavWriter::WavWriter(const std::filesystem::path& path, int rate, int channels)
    : path_(path), temp_(TempNameBeside(path.string())), channels_(channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  if (const std::string fault = OutputFault(path); !fault.empty())
    throw std::runtime_error("cannot write the audio file " + path.string() + ": " + fault);
  file_ = sf_open(temp_.c_str(), SFM_WRITE, &info);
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
  if (!file_) return;
  sf_close(file_);
  file_ = nullptr;
  std::error_code ec;
  std::filesystem::rename(temp_, path_, ec);
}

}  // namespace fc::host
