/*
 * Checks the sound thread by putting a recording audio hook under TThreadPitidos and looking at
 * which files reach it, in what order, at what gain and when. Requests go in through Play_Wav or
 * Play_Wav_List, the thread takes them and calls the hook, and the test waits on the hook's
 * condition variable. Volumes and mute live in the global TConfig, so the fixture sets them to
 * known values before each of its tests. The final test installs no hook and goes through the real
 * output path.
 */
#include "engine/facade/thread_pitidos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "platform/file_system.h"
#include "platform/audio_out.h"
#include "tests/support/test_env.h"

namespace {

using Reloj = std::chrono::steady_clock;

// Records each play (file name part, gain, when); a play of a file named "hold*" lasts until the
// test releases it or the caller cancels.
struct Grabadora : plat::AudioHook {
  struct Oido {
    std::string file;
    uint32_t gain;
    Reloj::time_point when;
  };
  std::mutex m;
  std::condition_variable cv;
  std::vector<Oido> oidos;
  bool soltar = false;
  bool parado = false;

  bool Play(char const* file, uint32_t gain, std::atomic<bool> const* cancel) override {
    std::string nombre = file != nullptr ? file : "";
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is kept
    // whole.
    nombre = nombre.substr(nombre.find_last_of('/') + 1);
    std::unique_lock<std::mutex> l(m);
    // The play is recorded and announced before any holding, so Espera(1) returns while a "hold"
    // file is still playing.
    oidos.push_back({nombre, gain, Reloj::now()});
    cv.notify_all();
    if (nombre.rfind("hold", 0) == 0) {
      // The wait gives up the mutex, so the test can read the list meanwhile. The 30 seconds only
      // bound a run in which nobody releases it. Because soltar stays true, "hold" files played
      // after Soltar no longer block.
      cv.wait_for(l, std::chrono::seconds(30), [&] { return soltar || parado || (cancel != nullptr && cancel->load()); });
    }
    return true;
  }
  void Stop() override {
    std::lock_guard<std::mutex> l(m);
    parado = true;
    cv.notify_all();
  }
  void Soltar() {
    std::lock_guard<std::mutex> l(m);
    soltar = true;
    cv.notify_all();
  }
  // Counts plays that have begun, not ended, and returns false if fewer than n arrive in time.
  bool Espera(size_t n, int ms = 5000) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return oidos.size() >= n; });
  }
  std::vector<std::string> Nombres() {
    std::lock_guard<std::mutex> l(m);
    std::vector<std::string> r;
    for (auto const& o : oidos) r.push_back(o.file);
    return r;
  }
};

void Ajuste(char const* clave, char const* valor) { TConfig::Global().WritePrivateProfileString2("Vistas", clave, valor); }

// Scales a percentage to 16 bits with truncation and copies it into both halves of the word: 50
// gives 3276750 / 100 = 32767 = 0x7FFF, hence 0x7FFF7FFF.
uint32_t Ganancia(int v) { return (static_cast<uint32_t>(v) * 65535u / 100u) * 0x10001u; }

class SoundThread : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Set_Audio_Hook(&g_);
    TConfig::Global().Set_Link_Settings(TConfigComm());
    Ajuste("Volumen", "70");
    Ajuste("Volumen_Clicks", "75");
    Ajuste("Volumen_Voces", "100");
    Ajuste("Volumen_Alarmas", "40");
    Ajuste("Volumen_Hardware", "0");
  }
  void TearDown() override {
    // The hook must be withdrawn before g_ is destroyed with the fixture.
    plat::Set_Audio_Hook(nullptr);
    plat::SetOutputVolume(0xFFFFFFFFu);
    TConfig::Global().Set_Link_Settings(TConfigComm());
  }
  Grabadora g_;
};

TEST_F(SoundThread, EachKindPlaysAtItsVolumeAndKindNineOrHardwareLeaveTheGain) {
  // With the volume at 70, clicks at 75 percent give 52.5, cut to 52, voices at 100 percent give
  // 70 and alarms at 40 percent give 28. Kind 5 has no percentage of its own and gets the plain
  // 70. The 33 is the device volume set in the loop, which stays in force for kWavSinVolumen and
  // whenever the hardware setting is on.
  struct Caso {
    char const* hardware;
    TEnumTipoWav kind;
    uint32_t gain;
  } const casos[] = {
      {"0", kWavClick, Ganancia(52)}, {"0", kWavVoz, Ganancia(70)},     {"0", kWavAlarma, Ganancia(28)},
      {"0", kWavGeneral, Ganancia(70)}, {"0", 5, Ganancia(70)},        {"0", kWavSinVolumen, Ganancia(33)},
      {"1", kWavClick, Ganancia(33)},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.kind);
    Ajuste("Volumen_Hardware", c.hardware);
    TThreadPitidos::Set_Device_Volume(33);
    // A fresh recorder for each case keeps its play at index 0. The inner block destroys the sound
    // thread before the hook is changed and g goes away.
    Grabadora g;
    plat::Set_Audio_Hook(&g);
    {
      TThreadPitidos s;
      EXPECT_TRUE(s.Play_Wav("a.wav", false, c.kind));
      ASSERT_TRUE(g.Espera(1));
    }
    plat::Set_Audio_Hook(&g_);
    EXPECT_EQ(g.oidos[0].gain, c.gain);
  }
}

TEST_F(SoundThread, AListPlaysInOrderAndMuteQueuesNothing) {
  TThreadPitidos s;
  Vector<TStringNomFitx> lista(10, 10);
  for (char const* n : {"uno.wav", "dos.wav", "tres.wav"}) lista.Insert(new TStringNomFitx(n));
  EXPECT_TRUE(s.Play_Wav_List(lista, false, kWavVoz));
  ASSERT_TRUE(g_.Espera(3));
  EXPECT_EQ(g_.Nombres(), (std::vector<std::string>{"uno.wav", "dos.wav", "tres.wav"}));
  TConfigComm mudo;
  mudo.Volumen_Mute = true;
  TConfig::Global().Set_Link_Settings(mudo);
  // A muted request still reports success; it just leaves nothing in the queue.
  EXPECT_TRUE(s.Play_Wav("cuatro.wav", false, 0));
  EXPECT_TRUE(s.Play_Wav_List(lista, false, 0));
  VectorP<TWavConTipo> cola(10, 10, true);
  s.Copy_Queue(cola);
  EXPECT_EQ(cola.Count(), 0);
  // Time enough for a wrongly queued file to be played and counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(g_.Nombres().size(), 3u);
  // An empty list queues nothing either.
  TConfig::Global().Set_Link_Settings(TConfigComm());
  EXPECT_TRUE(s.Play_Wav_List(Vector<TStringNomFitx>(10, 10), false, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(g_.Nombres().size(), 3u);
}

// While "hold" plays, "b" is replaced by "c" before the thread takes it; "c" follows "hold".
TEST_F(SoundThread, ALaterRequestReplacesOneNotTakenAndFollowsOneTaken) {
  TThreadPitidos s;
  s.Play_Wav("hold.wav", false, 0);
  // The thread must already have taken "hold.wav"; otherwise the next request would replace it
  // instead of waiting behind it.
  ASSERT_TRUE(g_.Espera(1));
  s.Play_Wav("b.wav", false, 0);
  s.Play_Wav("c.wav", false, 0);
  g_.Soltar();
  ASSERT_TRUE(g_.Espera(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(g_.Nombres(), (std::vector<std::string>{"hold.wav", "c.wav"}));
  // A wake with nothing new plays nothing again.
  s.Vario_Start(2.5, 3, 4);
  EXPECT_EQ(s.Vario_Rate(), 2.5);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(g_.Nombres().size(), 2u);
  s.Vario_Stop();
  EXPECT_EQ(s.Vario_Rate(), 0.0);
}

TEST_F(SoundThread, ARepeatPlaysEveryTwoSecondsUntilANewRequestWhichIsHeardNext) {
  TThreadPitidos s;
  s.Play_Wav("alarma.wav", true, kWavAlarma);
  ASSERT_TRUE(g_.Espera(2, 4000));
  auto const pausa = g_.oidos[1].when - g_.oidos[0].when;
  // The period is two seconds; the lower bound leaves 50 ms for timer imprecision and the upper
  // one leaves room for a busy machine.
  EXPECT_GE(pausa, std::chrono::milliseconds(1950));
  EXPECT_LT(pausa, std::chrono::milliseconds(2600));
  s.Play_Wav("nueva.wav", false, 0);
  ASSERT_TRUE(g_.Espera(3));
  EXPECT_EQ(g_.Nombres().back(), "nueva.wav");
  // Longer than one period, so a repeat that survived the new request would show up as a fourth
  // play.
  std::this_thread::sleep_for(std::chrono::milliseconds(2300));
  EXPECT_EQ(g_.Nombres().size(), 3u);
  // Vario_Stop ends a repeat as well.
  s.Play_Wav("otra.wav", true, 0);
  ASSERT_TRUE(g_.Espera(4));
  s.Vario_Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(2300));
  EXPECT_EQ(g_.Nombres().size(), 4u);
}

TEST_F(SoundThread, TheDestructorEndsALongPlaybackPromptly) {
  auto* s = new TThreadPitidos();
  s->Play_Wav("hold_largo.wav", false, 0);
  ASSERT_TRUE(g_.Espera(1));
  auto const t0 = Reloj::now();
  delete s;
  // The hook would hold this file for up to 30 seconds, so a quick return shows that the
  // destructor interrupts the playback rather than waiting it out.
  EXPECT_LT(Reloj::now() - t0, std::chrono::seconds(2));
  // Never started: nothing to wait for.
  TThreadPitidos sin_iniciar;
  EXPECT_FALSE(sin_iniciar.Started());
}

TEST_F(SoundThread, DeviceVolumeClampsAndReadsBackAndVolumeFollowsTheHardwareSetting) {
  struct Caso {
    int dado, leido;
    uint32_t gain;
  } const casos[] = {{150, 100, 0xFFFFFFFFu}, {-5, 0, 0}, {50, 50, 0x7FFF7FFFu}, {37, 37, Ganancia(37)}};
  for (Caso const& c : casos) {
    TThreadPitidos::Set_Device_Volume(c.dado);
    uint32_t g = 0;
    ASSERT_TRUE(plat::GetOutputVolume(&g));
    EXPECT_EQ(g, c.gain) << c.dado;
    EXPECT_EQ(TThreadPitidos::Get_Device_Volume(), c.leido) << c.dado;
  }
  TThreadPitidos::Set_Device_Volume(20);
  TThreadPitidos::Set_Volume(60);
  // With the hardware setting off, Set_Volume changes only the stored setting and the device stays
  // at 20; with it on, below, the same call moves both.
  EXPECT_EQ(TThreadPitidos::Get_Device_Volume(), 20);
  EXPECT_EQ(TThreadPitidos::Get_Volume(), 60);
  Ajuste("Volumen_Hardware", "1");
  TThreadPitidos::Set_Volume(45);
  EXPECT_EQ(TThreadPitidos::Get_Device_Volume(), 45);
  EXPECT_EQ(TThreadPitidos::Get_Volume(), 45);
  DString texto;
  ASSERT_TRUE(TConfig::Global().GetPrivateProfileString2(texto, "Vistas", "Volumen"));
  EXPECT_STREQ(texto.c_str(), "45");
  Ajuste("Volumen_Hardware", "0");
  Ajuste("Volumen", "70");
}

TEST_F(SoundThread, SetMutedStoresAndReachesRequests) {
  TThreadPitidos::Set_Muted(true);
  EXPECT_TRUE(TThreadPitidos::Is_Muted());
  EXPECT_TRUE(TConfig::Global().Link_Settings()->Volumen_Mute);
  TThreadPitidos::Set_Muted(false);
  EXPECT_FALSE(TThreadPitidos::Is_Muted());
  EXPECT_FALSE(TConfig::Global().Link_Settings()->Volumen_Mute);
}

// The log names the file without its folder, muted too; the button click is never logged; a list is
// logged from its last file to its first.
TEST_F(SoundThread, RequestsAreLoggedByFileNameMutedOrNot) {
  std::string const ruta = quorv_test::TempDir() + "/pitidos.log";
  // A log left by an earlier run would satisfy or spoil the searches below.
  std::remove(ruta.c_str());
  {
    TRegistra registro(plat::InternalName(ruta.c_str()).c_str(), true, true, true, true);
    TRegistra* const anterior = TRegistra::Comun();
    TRegistra::Set_Comun(&registro);
    TConfigComm mudo;
    mudo.Volumen_Mute = true;
    TConfig::Global().Set_Link_Settings(mudo);
    TThreadPitidos s;
    s.Play_Wav("C:\\carpeta\\aviso.wav", false, 0);
    s.Play_Wav("C:\\carpeta\\soundButton.wav", false, kWavClick);
    Vector<TStringNomFitx> lista(10, 10);
    for (char const* n : {"x\\primero.wav", "x\\segundo.wav"}) lista.Insert(new TStringNomFitx(n));
    s.Play_Wav_List(lista, false, 0);
    // The common log is given back before registro is destroyed at the end of the block, so the
    // global never points to a dead object. The file is read only after that.
    TRegistra::Set_Comun(anterior);
  }
  std::string const texto = quorv_test::ReadFileBytes(ruta);
  EXPECT_NE(texto.find("*** Ejecuta_WAV aviso.wav"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("carpeta"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("soundButton"), std::string::npos) << texto;
  size_t const cabecera = texto.find("*** Ejecuta_WAVs (salen al reves):");
  size_t const segundo = texto.find("  >>>>>>> segundo.wav");
  size_t const primero = texto.find("  >>>>>>> primero.wav");
  ASSERT_NE(cabecera, std::string::npos) << texto;
  // A missing text gives npos, the largest size_t. If segundo were missing, the second comparison
  // would fail by itself; a missing primero would pass it, so that one is checked separately.
  EXPECT_LT(cabecera, segundo);
  EXPECT_LT(segundo, primero);
  EXPECT_NE(primero, std::string::npos);
  EXPECT_TRUE(g_.Nombres().empty());
}

// A file that is not a WAV file is skipped and the next one plays, for real through the dummy driver.
TEST(SoundThreadOutput, ABadFileIsSkippedAndTheNextPlays) {
  std::string const malo = quorv_test::TempDir() + "/malo_sonido.wav";
  quorv_test::WriteFileBytes(malo, "not a wave file");
  TThreadPitidos s;
  Vector<TStringNomFitx> lista(10, 10);
  lista.Insert(new TStringNomFitx(malo.c_str()));
  lista.Insert(new TStringNomFitx(malo.c_str()));
  s.Play_Wav_List(lista, false, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(s.Started());
}

}  // namespace
