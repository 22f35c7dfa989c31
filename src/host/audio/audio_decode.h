#pragma once
// Decoding of whole in-memory audio files into float clips (see audio_decode.cpp).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio.h"

namespace fc::host {

// Decodes `size` bytes at `data`. With `expected` set, the bytes must be audio of that format;
// without, any of the three formats is taken. Null when they do not decode, with `error` saying why.
// Safe to call from any thread.
std::shared_ptr<SoundClip> DecodeAudio(const std::uint8_t* data, std::size_t size, std::string name,
                                       std::optional<AudioFormat> expected, std::string& error);

// Whether an MP3 stream opens with the info frame that records its encoder delay and padding.
bool HasMp3LengthTag(const std::uint8_t* data, std::size_t size);

// What a decoder that knows no better adds before the first sample of an MP3 stream:
// the usual encoder delay (576) and the synthesis filter's delay (529).
inline constexpr std::int64_t kMp3StartDelayFrames = 576 + 529;

}  // namespace fc::host
