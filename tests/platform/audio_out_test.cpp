#include "platform/audio_out.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_beep.h"
#include "tests/support/test_env.h"

namespace {

// A mono or stereo 16-bit PCM WAV file.
std::string Wav(std::vector<int16_t> const& muestras, int canales, int rate) {
  auto le32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto le16 = [](std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
  };
  uint32_t const datos = static_cast<uint32_t>(muestras.size() * 2);
  std::string s = "RIFF";
  le32(s, 36 + datos);
  s += "WAVEfmt ";
  le32(s, 16);
  le16(s, 1);
  le16(s, static_cast<uint32_t>(canales));
  le32(s, static_cast<uint32_t>(rate));
  le32(s, static_cast<uint32_t>(rate * canales * 2));
  le16(s, static_cast<uint32_t>(canales * 2));
  le16(s, 16);
  s += "data";
  le32(s, datos);
  s.append(reinterpret_cast<char const*>(muestras.data()), datos);
  return s;
}

// The disk driver writes what the device plays, in the device's format (16-bit, the file's rate).
TEST(AudioOut, DiskDriverWritesTheSamplesScaledByTheGain) {
  std::string const salida = quorv_test::TempDir() + "/audio_out.raw";
  std::remove(salida.c_str());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", salida.c_str(), 1);
  constexpr int kRate = 22050;
  std::vector<int16_t> tono(kRate / 20);
  for (size_t i = 0; i < tono.size(); ++i) tono[i] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 440.0 * i / kRate));
  tono[7] = -32768;
  tono[8] = 32767;
  std::string const wav = quorv_test::TempDir() + "/tono.wav";
  ASSERT_TRUE(quorv_test::WriteFileBytes(wav, Wav(tono, 1, kRate)));
  ASSERT_TRUE(plat::SetOutputVolume(0x7FFF7FFFu));
  ASSERT_TRUE(plat::PlayWavFile(wav.c_str()));
  plat::SetOutputVolume(0xFFFFFFFFu);
  std::string const bytes = quorv_test::ReadFileBytes(salida);
  std::vector<int16_t> oido(bytes.size() / 2);
  std::memcpy(oido.data(), bytes.data(), oido.size() * 2);
  // The device is opened paused, and SDL's audio thread writes whole buffers of silence until the queue
  // is unpaused; on a loaded machine one may come first. What was played starts after them.
  constexpr size_t kMuestrasBuffer = 1024;
  size_t inicio = 0;
  while (inicio + kMuestrasBuffer <= oido.size() &&
         std::all_of(oido.begin() + static_cast<std::ptrdiff_t>(inicio),
                     oido.begin() + static_cast<std::ptrdiff_t>(inicio + kMuestrasBuffer), [](int16_t m) { return m == 0; })) {
    inicio += kMuestrasBuffer;
  }
  oido.erase(oido.begin(), oido.begin() + static_cast<std::ptrdiff_t>(inicio));
  ASSERT_GE(oido.size(), tono.size());
  for (size_t i = 0; i < tono.size(); ++i) {
    ASSERT_NEAR(oido[i], tono[i] / 2.0, 1.0) << i;
  }
  for (size_t i = tono.size(); i < oido.size(); ++i) ASSERT_EQ(oido[i], 0) << i;
  // Not a WAV file, and no file: false, and the next file still plays.
  std::string const malo = quorv_test::TempDir() + "/malo.wav";
  quorv_test::WriteFileBytes(malo, "RIFF....WAVEjunk");
  EXPECT_FALSE(plat::PlayWavFile(malo.c_str()));
  EXPECT_FALSE(plat::PlayWavFile((quorv_test::TempDir() + "/no_hay.wav").c_str()));
  EXPECT_TRUE(plat::PlayWavFile(wav.c_str()));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A long file whose playback another thread stops, and one a raised cancel flag ends.
TEST(AudioOut, StopAndCancelEndAPlaybackAtOnce) {
  std::vector<int16_t> largo(22050 * 20);
  std::string const wav = quorv_test::TempDir() + "/largo.wav";
  ASSERT_TRUE(quorv_test::WriteFileBytes(wav, Wav(largo, 1, 22050)));
  for (bool por_flag : {false, true}) {
    SCOPED_TRACE(por_flag);
    std::atomic<bool> cancel{false};
    auto const t0 = std::chrono::steady_clock::now();
    std::thread parador([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (por_flag) {
        cancel.store(true);
      } else {
        plat::StopPlayback();
      }
    });
    EXPECT_TRUE(plat::PlayWavFile(wav.c_str(), &cancel));
    parador.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  }
}

struct Grabadora : plat::AudioHook {
  std::mutex m;
  std::vector<std::pair<std::string, uint32_t>> oidos;
  bool Play(char const* file, uint32_t gain, std::atomic<bool> const*) override {
    std::lock_guard<std::mutex> l(m);
    oidos.emplace_back(file != nullptr ? file : "<tone>", gain);
    return true;
  }
};

TEST(AudioOut, HookSeesPlaysWithTheGainAndTheBeepPlaysItsTone) {
  Grabadora g;
  plat::Set_Audio_Hook(&g);
  plat::SetOutputVolume(0x12345678u);
  uint32_t v = 0;
  ASSERT_TRUE(plat::GetOutputVolume(&v));
  EXPECT_EQ(v, 0x12345678u);
  EXPECT_TRUE(plat::PlayWavFile("x.wav"));
  plat::MessageBeep(plat::kBeepSimple);
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard<std::mutex> l(g.m);
      if (g.oidos.size() >= 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The beep's thread is done with the hook once the flag that lets another beep in is down.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  plat::Set_Audio_Hook(nullptr);
  plat::SetOutputVolume(0xFFFFFFFFu);
  std::lock_guard<std::mutex> l(g.m);
  ASSERT_EQ(g.oidos.size(), 2u);
  EXPECT_EQ(g.oidos[0], (std::pair<std::string, uint32_t>{"x.wav", 0x12345678u}));
  EXPECT_EQ(g.oidos[1].first, "<tone>");
}

}  // namespace
