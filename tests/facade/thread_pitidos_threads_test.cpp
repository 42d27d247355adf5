/*
 * Stresses the sound thread from several threads at once, using an audio hook that counts plays
 * and makes each last a few milliseconds. The first test queues from two threads while a setting
 * is rewritten; the second queues clicks while a voice archive is unpacked by the slow-process
 * worker. In both, the TThreadPitidos object lives in an inner block so that it ends before the
 * hook is removed and the counter is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/facade/config.h"
#include "engine/facade/thread_pitidos.h"
#include "platform/audio_out.h"
#include "tests/support/test_env.h"

namespace {

// Counts plays; each lasts a little, so that requests arrive while the thread plays.
struct Contador : plat::AudioHook {
  std::atomic<int> oidos{0};
  bool Play(char const*, uint32_t, std::atomic<bool> const* cancel) override {
    ++oidos;
    // About 5 ms per play, cut short as soon as the caller cancels, so that destroying the sound
    // thread is not delayed.
    for (int i = 0; i < 5 && (cancel == nullptr || !cancel->load()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

// The reader's thread and the UI thread queue at once while the sound thread plays and the UI thread
// changes a volume setting; the last request is always heard.
TEST(SoundThreadThreads, RequestsFromTwoThreadsWhilePlayingAndASettingChanges) {
  Contador c;
  plat::Set_Audio_Hook(&c);
  {
    TThreadPitidos s;
    std::thread lector([&] {
      for (int i = 0; i < 200; ++i) s.Play_Wav("lector.wav", false, kWavVoz);
    });
    for (int i = 0; i < 200; ++i) {
      s.Play_Wav("ui.wav", false, kWavClick);
      if (i % 20 == 0) {
        DString v;
        // Ten writes in all, from 50 at i = 0 to 59 at i = 180.
        v.Dsprintf("%d", 50 + i / 20);
        TConfig::Global().WritePrivateProfileString2("Vistas", "Volumen", v.c_str());
      }
    }
    lector.join();
    s.Play_Wav("ultimo.wav", false, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    VectorP<TWavConTipo> cola(10, 10, true);
    s.Copy_Queue(cola);
    EXPECT_EQ(cola.Count(), 0);
    // Requests not yet taken are replaced by later ones, so the number of plays depends on timing
    // and only a minimum can be checked.
    EXPECT_GE(c.oidos.load(), 1);
  }
  plat::Set_Audio_Hook(nullptr);
  TConfig::Global().WritePrivateProfileString2("Vistas", "Volumen", "70");
}

// The voice store unpacks on the slow-process worker while the UI thread queues clicks.
TEST(SoundThreadThreads, TheVoiceStoreUnpacksWhileClicksAreQueued) {
  ASSERT_TRUE(quorv_test::HavePeer("oggenc"));
  std::string const raiz = quorv_test::NewTempSubdir("voz_hilos");
  std::string const sonidos = raiz + "/symbols/sounds";
  std::filesystem::create_directories(sonidos + "/store");
  std::filesystem::create_directories(raiz + "/f");
  // 44100 zero bytes are 22050 silent 16-bit samples, one second at the mono 22050 Hz rate passed
  // to oggenc.
  quorv_test::WriteFileBytes(raiz + "/f/uno.raw", std::string(44100, '\0'));
  ASSERT_EQ(quorv_test::RunCommand("oggenc -Q -r -C 1 -R 22050 -o '" + raiz + "/f/uno.ogg' '" + raiz + "/f/uno.raw'"), 0);
  // The -C option makes the archive hold the bare name uno.ogg, without folders. The archive's
  // name joins the Codigo and Voz given below, "en" and 1.
  ASSERT_EQ(quorv_test::RunCommand("tar -C '" + raiz + "/f' -cf '" + sonidos + "/store/en1.tar' uno.ogg"), 0);
  Contador c;
  plat::Set_Audio_Hook(&c);
  {
    TThreadPitidos s;
    TDatosCurrentSound d;
    d.Carpeta = sonidos.c_str();
    d.Codigo = "en";
    d.Voz = 1;
    d.Clave = "en\\1";
    DString error;
    std::atomic<bool> listo{false};
    // A plain bool is enough: the worker writes it before storing listo, and it is read only after
    // the join.
    bool ok = false;
    std::thread trabajo([&] {
      ok = Ejecuta_Proceso_Lento(Process_Current_Sound, &d, error, "t", "d", true, nullptr, false, false, nullptr);
      listo.store(true);
    });
    while (!listo.load()) {
      s.Play_Wav("soundButton.wav", false, kWavClick);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    trabajo.join();
    EXPECT_TRUE(ok) << error.c_str();
    EXPECT_TRUE(std::filesystem::exists(sonidos + "/current/uno.wav"));
  }
  plat::Set_Audio_Hook(nullptr);
}

}  // namespace
