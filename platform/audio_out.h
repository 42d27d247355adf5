#pragma once

// The sound output: WAV files played one at a time, synchronously, at the output's own gain. The
// gain has the wave-output form, 0 to 0xFFFF per channel in one 32-bit value (left in the low word,
// right in the high word); it scales the samples played and leaves the desktop's mixer alone.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/export.h"

namespace plat {

// Plays the WAV file and returns when it has been heard, or when StopPlayback ended it. False when
// the file cannot be opened, is not a WAV file SDL reads, or no output device opens. A raised
// `cancel` ends the playback too (its owner's stop request, which no StopPlayback can miss).
PLATFORM_API bool PlayWavFile(char const* path, std::atomic<bool> const* cancel = nullptr);

// Plays 16-bit signed mono samples at `rate`, as PlayWavFile does (the built-in tones).
PLATFORM_API bool PlayPcm16(int16_t const* samples, size_t count, int32_t rate);

// Ends the playback that runs now at once; from any thread. Later playbacks are not affected.
PLATFORM_API void StopPlayback();

// The output gain (0xFFFFFFFF, full on both channels, at the start). Any thread.
PLATFORM_API bool GetOutputVolume(uint32_t* volume);
PLATFORM_API bool SetOutputVolume(uint32_t volume);

// Tests only: what a playback does instead of playing. Play sees the file (null for built-in tones),
// the gain at that moment and the caller's cancel flag (may be null), and answers the playback's
// result; Stop sees every StopPlayback.
class PLATFORM_API AudioHook {
 public:
  virtual ~AudioHook() = default;
  virtual bool Play(char const* file, uint32_t gain, std::atomic<bool> const* cancel) = 0;
  virtual void Stop() {}
};
// Null: play for real. The hook must outlive every playback that may still call it.
PLATFORM_API void Set_Audio_Hook(AudioHook* hook);

}  // namespace plat
