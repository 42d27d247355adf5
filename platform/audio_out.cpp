#include "platform/audio_out.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

namespace {

std::atomic<AudioHook*> g_hook{nullptr};
std::atomic<uint32_t> g_gain{0xFFFFFFFFu};
// Raised by StopPlayback; each playback clears it when it begins.
std::atomic<uint64_t> g_stop_generation{0};
std::mutex g_init_mutex;

// The audio subsystem is held for one playback at a time and let go after it, so that nothing of SDL
// stays behind once the last user is done (its shared state goes with the last subsystem).
class AudioInit {
 public:
  AudioInit() {
    std::lock_guard<std::mutex> lock(g_init_mutex);
    ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  ~AudioInit() {
    if (!ok_) return;
    std::lock_guard<std::mutex> lock(g_init_mutex);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  AudioInit(AudioInit const&) = delete;
  AudioInit& operator=(AudioInit const&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// Scales interleaved 16-bit samples by the gain of their channel.
void ApplyGain(int16_t* samples, size_t count, int channels, uint32_t gain) {
  uint32_t const left = gain & 0xFFFFu;
  uint32_t const right = channels >= 2 ? (gain >> 16) & 0xFFFFu : left;
  if (left == 0xFFFFu && right == 0xFFFFu) return;
  for (size_t i = 0; i < count; ++i) {
    uint32_t const g = (channels >= 2 && (i % static_cast<size_t>(channels)) == 1) ? right : left;
    int32_t const v = static_cast<int32_t>(samples[i]) * static_cast<int32_t>(g) / 0xFFFF;
    samples[i] = static_cast<int16_t>(v);
  }
}

// Converts `data` of `formato` to 16-bit signed samples at the same rate and channels, scales them and
// plays them on a device of its own, waiting until the device's queue has drained.
bool PlayConverted(SDL_AudioSpec const& formato, uint8_t const* data, uint32_t length, uint64_t generation,
                   std::atomic<bool> const* cancel) {
  auto const seguir = [&] { return g_stop_generation.load() == generation && (cancel == nullptr || !cancel->load()); };
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, formato.format, formato.channels, formato.freq, AUDIO_S16SYS, formato.channels, formato.freq) < 0) {
    return false;
  }
  std::vector<uint8_t> buffer(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  if (length > 0) std::memcpy(buffer.data(), data, length);
  cvt.buf = buffer.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) < 0) return false;
  size_t const bytes = cvt.needed != 0 ? static_cast<size_t>(cvt.len_cvt) : length;
  auto* samples = reinterpret_cast<int16_t*>(buffer.data());
  ApplyGain(samples, bytes / 2, formato.channels, g_gain.load());

  SDL_AudioSpec wanted;
  SDL_zero(wanted);
  wanted.freq = formato.freq;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = formato.channels;
  wanted.samples = 1024;
  SDL_AudioSpec obtained;
  SDL_AudioDeviceID const device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) return false;
  bool ok = SDL_QueueAudio(device, buffer.data(), static_cast<uint32_t>(bytes)) == 0;
  if (ok) {
    SDL_PauseAudioDevice(device, 0);
    while (SDL_GetQueuedAudioSize(device) > 0 && seguir()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The last buffer taken from the queue is still being played.
    if (seguir()) {
      int const ms = static_cast<int>(1000LL * obtained.samples / std::max(obtained.freq, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(ms + 10));
    }
  }
  SDL_CloseAudioDevice(device);
  return ok;
}

}  // namespace

bool PlayWavFile(char const* path, std::atomic<bool> const* cancel) {
  uint64_t const generation = g_stop_generation.load();
  if (AudioHook* hook = g_hook.load()) return hook->Play(path != nullptr ? path : "", g_gain.load(), cancel);
  if (path == nullptr) return false;
  AudioInit audio;
  if (!audio.ok()) return false;
  SDL_AudioSpec formato;
  uint8_t* data = nullptr;
  uint32_t length = 0;
  if (SDL_LoadWAV(path, &formato, &data, &length) == nullptr) return false;
  bool const ok = PlayConverted(formato, data, length, generation, cancel);
  SDL_FreeWAV(data);
  return ok;
}

bool PlayPcm16(int16_t const* samples, size_t count, int32_t rate) {
  uint64_t const generation = g_stop_generation.load();
  if (AudioHook* hook = g_hook.load()) return hook->Play(nullptr, g_gain.load(), nullptr);
  if (samples == nullptr || rate <= 0) return false;
  AudioInit audio;
  if (!audio.ok()) return false;
  SDL_AudioSpec formato;
  SDL_zero(formato);
  formato.freq = rate;
  formato.format = AUDIO_S16SYS;
  formato.channels = 1;
  return PlayConverted(formato, reinterpret_cast<uint8_t const*>(samples), static_cast<uint32_t>(count * 2), generation,
                       nullptr);
}

void StopPlayback() {
  g_stop_generation.fetch_add(1);
  if (AudioHook* hook = g_hook.load()) hook->Stop();
}

bool GetOutputVolume(uint32_t* volume) {
  if (volume == nullptr) return false;
  *volume = g_gain.load();
  return true;
}

bool SetOutputVolume(uint32_t volume) {
  g_gain.store(volume);
  return true;
}

void Set_Audio_Hook(AudioHook* hook) { g_hook.store(hook); }

}  // namespace plat
