// Audio decoding: stands in for the phone's media decoders. Whole WAV, Ogg Vorbis and MP3 files
// held in memory are decoded with libsndfile (through its virtual I/O, no temporary files) into
// interleaved float samples at the file's own rate and channel count.
// Limits: the whole clip is decoded at once and kept in memory (up to kMaxSamples). MP3 streams
// without the info frame that records their encoder delay are taken to come from the common
// encoder: its usual start delay is dropped, so their length is right to within one MPEG frame.
// Depends on: libsndfile (with its mpg123 and Vorbis decoders).
#include "host/audio/audio_decode.h"

#include <algorithm>
#include <cstring>

#include <sndfile.h>

namespace fc::host {
namespace {

constexpr std::size_t kMaxSamples = std::size_t{1} << 27;  // 512 MiB of floats
constexpr std::size_t kChunkFrames = 16384;

struct MemoryFile {
  const std::uint8_t* data;
  sf_count_t size;
  sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return static_cast<MemoryFile*>(user)->size; }
sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  f->pos = std::clamp<sf_count_t>(base + offset, 0, f->size);
  return f->pos;
}

sf_count_t memRead(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t n = std::clamp<sf_count_t>(f->size - f->pos, 0, count);
  if (n > 0) std::memcpy(out, f->data + f->pos, static_cast<std::size_t>(n));
  f->pos += n;
  return n;
}

const char* formatName(AudioFormat format) {
  switch (format) {
    case AudioFormat::OggVorbis:
      return "Ogg Vorbis";
    case AudioFormat::Wav:
      return "WAV";
    case AudioFormat::Mpeg:
      return "MP3";
  }
  return "audio";
}

std::optional<AudioFormat> formatOf(int sfFormat) {
  switch (sfFormat & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
      return AudioFormat::Wav;
    case SF_FORMAT_OGG:
      return AudioFormat::OggVorbis;
    case SF_FORMAT_MPEG:
      return AudioFormat::Mpeg;
    default:
      return std::nullopt;
  }
}

struct SndfileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// Reads every frame; the header's frame count is only a hint (MP3 streams estimate it).
bool readAll(SNDFILE* file, const SF_INFO& info, std::vector<float>& samples, std::string& error) {
  auto channels = static_cast<std::size_t>(info.channels);
  // Capped before it is narrowed: a size_t of 32 bits (the web build's) would wrap a long count.
  const std::size_t hint =
      info.frames > 0 ? static_cast<std::size_t>(std::min<sf_count_t>(info.frames, kMaxSamples / channels)) * channels
                      : 0;
  samples.resize(std::min(hint + channels, kMaxSamples));
  std::size_t filled = 0;
  for (;;) {
    if (samples.size() - filled < channels) {
      if (samples.size() >= kMaxSamples) {
        error = "longer than the longest clip accepted";
        return false;
      }
      samples.resize(std::min(samples.size() + kChunkFrames * channels, kMaxSamples));
    }
    auto room = static_cast<sf_count_t>((samples.size() - filled) / channels);
    sf_count_t got = sf_readf_float(file, samples.data() + filled, room);
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got) * channels;
  }
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    error = sf_strerror(file);
    return false;
  }
  samples.resize(filled);
  return true;
}

std::size_t id3v2Length(const std::uint8_t* data, std::size_t size) {
  if (size < 10 || std::memcmp(data, "ID3", 3) != 0) return 0;
  std::size_t body =
      (std::size_t{data[6]} << 21) | (std::size_t{data[7]} << 14) | (std::size_t{data[8]} << 7) | data[9];
  return 10 + body + ((data[5] & 0x10) ? 10 : 0);
}

}  // namespace

bool HasMp3LengthTag(const std::uint8_t* data, std::size_t size) {
  std::size_t at = id3v2Length(data, size);
  std::size_t end = std::min(size, at + 4096);
  while (at + 4 <= end && !(data[at] == 0xFF && (data[at + 1] & 0xE0) == 0xE0)) ++at;
  if (at + 4 > end) return false;
  bool mpeg1 = ((data[at + 1] >> 3) & 3) == 3;
  bool mono = ((data[at + 3] >> 6) & 3) == 3;
  bool crc = (data[at + 1] & 1) == 0;
  std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  std::size_t tag = at + 4 + (crc ? 2 : 0) + sideInfo;
  return tag + 4 <= size && (std::memcmp(data + tag, "Xing", 4) == 0 || std::memcmp(data + tag, "Info", 4) == 0);
}

std::shared_ptr<SoundClip> DecodeAudio(const std::uint8_t* data, std::size_t size, std::string name,
                                       std::optional<AudioFormat> expected, std::string& error) {
  MemoryFile memory{data, static_cast<sf_count_t>(size)};
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  SF_INFO info{};
  SndfilePtr file(sf_open_virtual(&io, SFM_READ, &info, &memory));
  if (!file) {
    error = sf_strerror(nullptr);
    return nullptr;
  }
  std::optional<AudioFormat> found = formatOf(info.format);
  if (!found || (expected && *expected != *found)) {
    error = std::string("not ") + (expected ? formatName(*expected) : "WAV, Ogg Vorbis or MP3") + " audio";
    return nullptr;
  }
  std::vector<float> samples;
  if (!readAll(file.get(), info, samples, error)) return nullptr;
  if (*found == AudioFormat::Mpeg && !HasMp3LengthTag(data, size)) {
    auto drop = std::min(samples.size(), static_cast<std::size_t>(kMp3StartDelayFrames * info.channels));
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  // Headers alone, or a stream cut before its first whole packet: nothing to play, and saying so
  // names what is wrong, where a clip of no length would play silence without a word.
  if (samples.empty()) {
    error = "it holds no audio samples";
    return nullptr;
  }
  return std::make_shared<SoundClip>(std::move(name), info.samplerate, info.channels, std::move(samples));
}

}  // namespace fc::host

namespace fc {

std::shared_ptr<SoundClip> DecodeClip(const Bytes& data, std::string name, AudioFormat format, std::string* error) {
  std::string reason;
  auto clip = host::DecodeAudio(data.data(), data.size(), std::move(name), format, reason);
  if (!clip && error) *error = std::move(reason);
  return clip;
}

}  // namespace fc
