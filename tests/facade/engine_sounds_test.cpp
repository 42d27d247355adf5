#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/display_power.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/facade/thread_pitidos.h"
#include "platform/audio_out.h"
#include "platform/file_system.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Records every playback; with `hasta_cancelar` a playback lasts until it is told to end.
struct Oyente : plat::AudioHook {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> oidos;
  std::vector<uint32_t> ganancias;
  bool hasta_cancelar = false;
  std::atomic<bool> cancelado{false};
  bool Play(char const* file, uint32_t gain, std::atomic<bool> const* cancel) override {
    {
      std::lock_guard<std::mutex> l(m);
      oidos.push_back(file != nullptr ? fs::path(plat::SystemName(file)).filename().string() : "");
      ganancias.push_back(gain);
    }
    cv.notify_all();
    if (hasta_cancelar) {
      auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (cancel != nullptr && !cancel->load() && std::chrono::steady_clock::now() < limite) {
        std::this_thread::yield();
      }
      cancelado.store(cancel != nullptr && cancel->load());
    }
    return true;
  }
  bool Espera(size_t n) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, std::chrono::seconds(10), [&] { return oidos.size() >= n; });
  }
};

void Ajuste(char const* clave, char const* valor) { TConfig::Global().WritePrivateProfileString2("Vistas", clave, valor); }

class EngineSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Set_Audio_Hook(&oyente_);
    TConfig::Global().Set_Link_Settings(TConfigComm());
    Ajuste("Volumen", "70");
    Ajuste("Volumen_Voces", "50");
    Ajuste("Volumen_Hardware", "0");
    Ajuste("Volumen_Mute", "0");
  }
  void TearDown() override {
    plat::Set_Audio_Hook(nullptr);
    plat::SetOutputVolume(0xFFFFFFFFu);
    Ajuste("Volumen_Mute", "0");
    TConfig::Global().Set_Link_Settings(TConfigComm());
  }
  Oyente oyente_;
};

uint32_t Ganancia(int v) { return (static_cast<uint32_t>(v) * 65535u / 100u) * 0x10001u; }

// The application's sound operations reach the engine's sound thread: a file plays once at its
// kind's volume; the master volume and the mute are the settings' (or the output's own volume).
TEST_F(EngineSounds, SoundOperationsGoThroughTheSoundThread) {
  TQuorvGPSEngineInterface motor;
  std::string const fichero = plat::InternalName((quorv_test::TempDir() + "/giro.wav").c_str());
  EXPECT_TRUE(motor.PlaySoundW(fichero.c_str(), kWavVoz));
  ASSERT_TRUE(oyente_.Espera(1));
  {
    std::lock_guard<std::mutex> l(oyente_.m);
    EXPECT_EQ(oyente_.oidos, (std::vector<std::string>{"giro.wav"}));
    EXPECT_EQ(oyente_.ganancias[0], Ganancia(35));
  }
  EXPECT_FALSE(TThreadPitidos::Global().Repeat());

  motor.SetSoundVolume(40);
  EXPECT_EQ(motor.GetSoundVolume(), 40);
  DString texto;
  ASSERT_TRUE(TConfig::Global().GetPrivateProfileString2(texto, "Vistas", "Volumen"));
  EXPECT_STREQ(texto.c_str(), "40");
  Ajuste("Volumen_Hardware", "1");
  motor.SetSoundVolume(25);
  EXPECT_EQ(TThreadPitidos::Get_Device_Volume(), 25);
  EXPECT_EQ(motor.GetSoundVolume(), 25);
  plat::SetOutputVolume(Ganancia(60));
  EXPECT_EQ(motor.GetSoundVolume(), 60);
  Ajuste("Volumen_Hardware", "0");
  EXPECT_EQ(motor.GetSoundVolume(), 25);

  EXPECT_FALSE(motor.GetSoundMute());
  motor.SetSoundMute(true);
  EXPECT_TRUE(motor.GetSoundMute());
  ASSERT_TRUE(TConfig::Global().GetPrivateProfileString2(texto, "Vistas", "Volumen_Mute"));
  EXPECT_STREQ(texto.c_str(), "1");
  // Muted: answered, nothing queued.
  EXPECT_TRUE(motor.PlaySoundW(fichero.c_str(), kWavVoz));
  VectorP<TWavConTipo> cola(10, 10, true);
  TThreadPitidos::Global().Copy_Queue(cola);
  EXPECT_EQ(cola.Count(), 0);
  motor.SetSoundMute(false);
  EXPECT_FALSE(motor.GetSoundMute());
}

// The facade makes the engine's sound thread and deletes it at its end: a playback that runs then is
// ended, and the destructor waits for the thread before freeing what it uses (ASan sees the rest).
TEST_F(EngineSounds, TheFacadesEndEndsTheSoundThread) {
  oyente_.hasta_cancelar = true;
  auto const inicio = std::chrono::steady_clock::now();
  {
    TQuorvGPSEngineInterface motor;
    TThreadPitidos* const hilo = &TThreadPitidos::Global();
    EXPECT_FALSE(hilo->Started());
    EXPECT_TRUE(motor.PlaySoundW("largo.wav", kWavAlarma));
    ASSERT_TRUE(oyente_.Espera(1));
    EXPECT_EQ(&TThreadPitidos::Global(), hilo);
  }
  EXPECT_TRUE(oyente_.cancelado.load());
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
  // Without a facade the engine's code still finds a sound thread, a new one not yet started.
  EXPECT_FALSE(TThreadPitidos::Global().Started());
  oyente_.hasta_cancelar = false;
  // A second facade plays through the engine's thread as well.
  {
    TQuorvGPSEngineInterface motor;
    EXPECT_TRUE(motor.PlaySoundW("otro.wav", kWavGeneral));
    ASSERT_TRUE(oyente_.Espera(2));
  }
}

// A tap through the facade wakes a display the engine switched off, and only then answers true.
TEST(EngineWakeUp, WakeUpClickWakesTheDisplay) {
  TQuorvGPSEngineInterface motor;
  TDisplayPower::Global().Display_On();
  EXPECT_FALSE(motor.WakeUpClick());
  TDisplayPower::Global().Display_Off();
  EXPECT_TRUE(motor.WakeUpClick());
  EXPECT_TRUE(TDisplayPower::Global().Is_Display_On(true));
  EXPECT_FALSE(motor.WakeUpClick());
}

// The viewer's second start step puts the voice in place unless the language question is pending:
// the voice store's marker "blankfile" goes in either case of the key.
using EngineStartSound = quorv_test::MotorConVentana;

TEST_F(EngineStartSound, SecondStartStepChecksTheVoiceUnlessTheLanguageIsAsked) {
  std::string const actual = quorv_test::TempDir() + "/symbols/sounds/current";
  fs::create_directories(actual);
  struct Caso {
    int preguntar;  // -1: left at its default, which is to ask
    bool comprueba;
  };
  for (Caso const& c : {Caso{-1, false}, Caso{1, false}, Caso{0, true}}) {
    SCOPED_TRACE(c.preguntar);
    TQuorvGPSEngineInterface motor;
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
    TConfig::Global().WritePrivateProfileString2("General", "num_idioma", "0");
    TConfig::Global().WritePrivateProfileString2("General", "voice", "1");
    if (c.preguntar >= 0) TConfig::Global().Preguntar_Idiomas_Inicio = c.preguntar != 0;
    ASSERT_TRUE(quorv_test::WriteFileBytes(actual + "/current.ini", "en\\1\n"));
    ASSERT_TRUE(quorv_test::WriteFileBytes(actual + "/blankfile", ""));
    motor.visor->Carga_AutoOpen2();
    EXPECT_EQ(fs::exists(actual + "/blankfile"), !c.comprueba);
    EXPECT_EQ(quorv_test::ReadFileBytes(actual + "/current.ini"), "en\\1\n");
    motor.Close(true);
    TConfig::Global().Preguntar_Idiomas_Inicio = true;
  }
}

}  // namespace
