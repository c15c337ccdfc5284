#pragma once
// What kind of audio a byte buffer holds, judged from its first bytes only. Decoders are picked
// from this, never from a file name: mpg123 happily turns a WAV file into noise.
#include <cstdint>
#include <span>

namespace vz::platform {

enum class AudioFileType { Unknown, Wav, Aiff, Ogg, Flac, Mp3 };

// Needs the first 12 bytes at least; an ID3v2 tag in front is skipped when the buffer holds it.
AudioFileType sniffAudioFileType(std::span<const uint8_t> head);
const char* audioFileTypeName(AudioFileType type);

}  // namespace vz::platform
