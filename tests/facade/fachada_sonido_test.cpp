// The facade's sound, display and power operations: what the sound thread, the settings and the
// hardware library's entries receive, and the answer shaped back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/display_power.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/thread_pitidos.h"
#include "tests/facade/fachada_dobles.h"

namespace {

using Lineas = std::vector<std::string>;

// What the hardware entries were called with, and what they answer.
Lineas g_hal;
// Below zero the hardware tells no brightness, and the facade answers from the setting.
int g_brillo = -1;
// 1 when the entry switched the video on, 0 when it was already on.
int g_encendido_si_apagado = 0;
// 1 when the system went to sleep, 0 when it refused.
int g_dormido = 0;

// The entry table holds bare addresses, so the doubles are free functions and keep their record
// and answers in globals, which outlive each test and need resetting.
void Video_On() { g_hal.push_back("HAL_Video_PowerOn"); }
void Video_Off() { g_hal.push_back("HAL_Video_PowerOff"); }
int Video_On_If_Off() {
  g_hal.push_back("HAL_Video_PowerOnIfOff");
  return g_encendido_si_apagado;
}
int Get_Brillo() {
  g_hal.push_back("HAL_GetBrightness");
  return g_brillo;
}
// The value is written as received, which makes the clamping of the facade visible.
void Set_Brillo(int v) { g_hal.push_back(std::string("HAL_SetBrightness ") + std::to_string(v)); }
int Dormir() {
  g_hal.push_back("HAL_SetSysSleep");
  return g_dormido;
}
void Sin_USB() { g_hal.push_back("HAL_DisableUSBFunction"); }

// Every queued sound, as "file kind repeat".
Lineas g_sonidos;
// The flag prints as 1 or 0: a voice sound queued once gives "giro.wav 2 0".
void Sonido(TWavConTipo const& wav, bool repetir) {
  g_sonidos.push_back(std::string(wav.File.c_str()) + " " + std::to_string(wav.Kind) + " " +
                      std::to_string(repetir));
}

// The search resumes one character after each match, so overlapping matches would count too; the
// phrases counted here can't overlap themselves.
size_t Cuenta(std::string const& texto, std::string const& que) {
  size_t n = 0;
  for (size_t p = texto.find(que); p != std::string::npos; p = texto.find(que, p + 1)) ++n;
  return n;
}

// The sleep lines the call added to the engine log: "ok" and "false".
std::string Lineas_Nuevas(std::function<void()> const& llamada) {
  // The log keeps the lines of earlier rows, so only the difference counts: after a row that
  // slept, a refusal still gives "0 1". The log must not shrink between the two readings, since
  // the counts are unsigned and would wrap.
  std::string const antes = quorv_test::Engine_Log_Text();
  llamada();
  std::string const despues = quorv_test::Engine_Log_Text();
  size_t const ok = Cuenta(despues, "SetSysSleep ok") - Cuenta(antes, "SetSysSleep ok");
  size_t const no = Cuenta(despues, "SetSysSleep false") - Cuenta(antes, "SetSysSleep false");
  return std::to_string(ok) + " " + std::to_string(no);
}

// A started engine whose hardware entries record their calls; the engine's own come back before it
// closes.
class SonidoFachada : public quorv_test::FachadaConDobles {
 protected:
  // The order matters: guardadas_ holds the saved entries by position in this array, and TearDown
  // puts them back by the same position. An entry that a test replaces must be listed here, or it
  // would stay replaced.
  static constexpr int kEntradas[] = {kHAL_Video_PowerOn, kHAL_Video_PowerOff,   kHAL_Video_PowerOnIfOff,
                                      kHAL_GetBrightness, kHAL_SetBrightness,    kHAL_SetSysSleep,
                                      kHAL_GetOSVersion,  kHAL_DisableUSBFunction};
  void SetUp() override {
    // The engine starts first, so that the entries saved next are those in place for a running
    // engine.
    FachadaConDobles::SetUp();
    for (int e : kEntradas) guardadas_.push_back(QuorvHAL_Global().entries[e]);
    // The cast drops the signature, so the compiler no longer checks it: each double must match
    // the way its entry is called.
    QuorvHAL_Global().entries[kHAL_Video_PowerOn] = reinterpret_cast<void*>(&Video_On);
    QuorvHAL_Global().entries[kHAL_Video_PowerOff] = reinterpret_cast<void*>(&Video_Off);
    QuorvHAL_Global().entries[kHAL_Video_PowerOnIfOff] = reinterpret_cast<void*>(&Video_On_If_Off);
    QuorvHAL_Global().entries[kHAL_GetBrightness] = reinterpret_cast<void*>(&Get_Brillo);
    QuorvHAL_Global().entries[kHAL_SetBrightness] = reinterpret_cast<void*>(&Set_Brillo);
    QuorvHAL_Global().entries[kHAL_SetSysSleep] = reinterpret_cast<void*>(&Dormir);
    QuorvHAL_Global().entries[kHAL_DisableUSBFunction] = reinterpret_cast<void*>(&Sin_USB);
    g_hal.clear();
    g_sonidos.clear();
    g_brillo = -1;
    g_encendido_si_apagado = 0;
    g_dormido = 0;
    // The tests change these three values, so they are kept here and restored in TearDown.
    brillo_ = motor_->config->Brightness;
    mudo_ = motor_->config->Volumen_Mute;
    volumen_ = TThreadPitidos::Get_Volume();
    TThreadPitidos::Set_Hold_For_Tests(true);
    TThreadPitidos::Set_Request_Hook_For_Tests(&Sonido);
  }
  void TearDown() override {
    TThreadPitidos::Set_Request_Hook_For_Tests(nullptr);
    // The queue is emptied while the hold is still on, so that no sound queued by a test is left
    // when the hold ends.
    TThreadPitidos::Global().Clear_Queue();
    TThreadPitidos::Set_Hold_For_Tests(false);
    // The engine pointer is still null if the start-up failed before creating it.
    if (motor_ != nullptr) {
      motor_->config->Brightness = brillo_;
      motor_->config->Volumen_Mute = mudo_;
      TThreadPitidos::Set_Volume(volumen_);
      for (size_t i = 0; i < guardadas_.size(); ++i) QuorvHAL_Global().entries[kEntradas[i]] = guardadas_[i];
    }
    // Last, because it closes and releases the engine: the settings above are reached through
    // motor_, and the real entries must be back before the close.
    FachadaConDobles::TearDown();
  }

 private:
  std::vector<void*> guardadas_;
  int32_t brillo_ = 0;
  bool mudo_ = false;
  int32_t volumen_ = 0;
};

// One row per operation: what the entries, the sound thread and the settings received, and the
// answer the application gets.
TEST_F(SonidoFachada, OperationsReachTheSoundThreadTheSettingsAndTheHardware) {
  // The hardware and sound lists are compared whole and in order, so an extra call fails a row
  // just as a missing one does.
  struct Caso {
    char const* nombre;
    std::function<std::string(TQuorvGPSEngineInterface&)> llamada;
    Lineas hardware;
    Lineas sonidos;
    std::string respuesta;
  };
  using M = TQuorvGPSEngineInterface&;
  Caso const casos[] = {
      {"a sound queued once with its kind",
       [](M m) { return std::to_string(m.PlaySoundW(TStringNomFitx("giro.wav"), kWavVoz)); },
       {}, {"giro.wav 2 0"}, "1"},
      {"muted: stored, answered, and nothing queued",
       [](M m) {
         // The "110" reads: muted, stored in the settings, no longer muted. The sound is asked for
         // while muted and must not reach the hook, and the row leaves the sound on again for
         // those that follow.
         m.SetSoundMute(true);
         bool const mudo = m.GetSoundMute();
         m.PlaySoundW(TStringNomFitx("giro.wav"), kWavVoz);
         bool const guardado = m.config->Volumen_Mute;
         m.SetSoundMute(false);
         return std::to_string(mudo) + std::to_string(guardado) + std::to_string(m.GetSoundMute());
       },
       {}, {}, "110"},
      {"the master volume stored and answered",
       [](M m) {
         m.SetSoundVolume(35);
         // The general kind plays at the master volume itself, hence 35 twice.
         int32_t const general = TThreadPitidos::Volume_For_Kind(kWavGeneral);
         return std::to_string(m.GetSoundVolume()) + " " + std::to_string(general);
       },
       {}, {}, "35 35"},
      {"the hardware's brightness when it tells one",
       [](M m) {
         // Set inside the call because the loop puts the answers back to their defaults just
         // before it.
         g_brillo = 40;
         return std::to_string(m.GetBrightness());
       },
       {"HAL_GetBrightness"}, {}, "40"},
      {"a brightness within range passed and stored",
       [](M m) {
         m.SetBrightness(55);
         return std::to_string(static_cast<int32_t>(m.config->Brightness));
       },
       {"HAL_SetBrightness 55"}, {}, "55"},
      {"video on",
       [](M m) {
         m.SetVideoPower(true, false);
         return std::to_string(m.screen_off);
       },
       {"HAL_Video_PowerOn"}, {}, "0"},
      {"video off, the screen left to the keep-alive",
       [](M m) {
         // With false as the second argument, screen_off stays 0 even though the video goes off;
         // the last test passes true and sees it set.
         m.SetVideoPower(false, false);
         return std::to_string(m.screen_off);
       },
       {"HAL_Video_PowerOff"}, {}, "0"},
      {"switched on when it was off",
       [](M m) {
         g_encendido_si_apagado = 1;
         return std::to_string(m.SetVideoPowerOnIfOff());
       },
       {"HAL_Video_PowerOnIfOff"}, {}, "1"},
      {"already on",
       [](M m) { return std::to_string(m.SetVideoPowerOnIfOff()); }, {"HAL_Video_PowerOnIfOff"}, {}, "0"},
      {"a tap on a display the keep-alive switched off wakes it, once",
       [](M m) {
         // The first tap finds the display off and wakes it, the second finds it on: "10". Neither
         // goes through a hardware entry.
         TDisplayPower::Global().Display_Off();
         bool const primero = m.WakeUpClick();
         return std::to_string(primero) + std::to_string(m.WakeUpClick());
       },
       {}, {}, "10"},
      {"the system asleep",
       [](M m) {
         g_dormido = 1;
         return Lineas_Nuevas([&] { m.GoToSleep(); });
       },
       {"HAL_SetSysSleep"}, {}, "1 0"},
      {"the system refused to sleep",
       [](M m) { return Lineas_Nuevas([&] { m.GoToSleep(); }); },
       {"HAL_SetSysSleep"}, {}, "0 1"},
      {"power-off registrations do nothing",
       [](M m) {
         // There is no answer to compare; the row rests on the two empty lists.
         m.RegisterPowerOff(5);
         m.CancelPowerOff(5, 1);
         return std::string();
       },
       {}, {}, ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The records and answers are globals shared by the rows, so each row starts from empty lists
    // and the default answers.
    g_hal.clear();
    g_sonidos.clear();
    g_brillo = -1;
    g_encendido_si_apagado = 0;
    g_dormido = 0;
    // The call runs inside this check, so it must come before those that read what it recorded.
    EXPECT_EQ(c.llamada(*motor_), c.respuesta);
    EXPECT_EQ(g_hal, c.hardware);
    EXPECT_EQ(g_sonidos, c.sonidos);
    EXPECT_TRUE(grabacion_.Toma().empty());
  }
}

// The brightness is kept within 0..100 on its way to the hardware and the setting; a hardware that
// tells none leaves the setting as the answer. While the application keeps the screen off, taps
// neither wake it nor reach the hardware.
TEST_F(SonidoFachada, BrightnessClampAndTheScreenKeptOff) {
  struct Brillo {
    int32_t pedido;
    int32_t pasado;
  };
  // One value beyond each end and the two ends themselves: 150 becomes 100, -5 becomes 0, and 100
  // and 0 pass unchanged.
  for (Brillo b : {Brillo{150, 100}, Brillo{-5, 0}, Brillo{100, 100}, Brillo{0, 0}}) {
    SCOPED_TRACE(b.pedido);
    g_hal.clear();
    motor_->SetBrightness(b.pedido);
    // A list of one line: the value must arrive already clamped, and only once.
    EXPECT_EQ(g_hal, Lineas{std::string("HAL_SetBrightness ") + std::to_string(b.pasado)});
    EXPECT_EQ(static_cast<int32_t>(motor_->config->Brightness), b.pasado);
  }
  // The loop left the setting at 0, so 30 can only come from this assignment.
  motor_->config->Brightness = 30;
  g_brillo = -1;
  EXPECT_EQ(motor_->GetBrightness(), 30);
  // Without the entry the setting answers too.
  QuorvHAL_Global().entries[kHAL_GetBrightness] = nullptr;
  // A null entry must be noticed before calling it; TearDown puts the real one back.
  EXPECT_EQ(motor_->GetBrightness(), 30);

  // True as the second argument means the application itself keeps the screen off, which
  // screen_off records.
  motor_->SetVideoPower(false, true);
  EXPECT_TRUE(motor_->screen_off);
  // This is the state in which a tap woke the display in the table above, so the refusal below is
  // due to screen_off alone.
  TDisplayPower::Global().Display_Off();
  // Drops the power-off call just recorded, so that the empty list below speaks only of the tap
  // and the switch-on.
  g_hal.clear();
  g_encendido_si_apagado = 0;
  EXPECT_FALSE(motor_->WakeUpClick());
  // The double would answer 0 here, so a true answer together with the empty list shows that the
  // entry was not asked.
  EXPECT_TRUE(motor_->SetVideoPowerOnIfOff());
  EXPECT_TRUE(g_hal.empty());
  // Neither call has changed the keep-alive's state: its display is still off.
  EXPECT_FALSE(TDisplayPower::Global().Is_Display_On(false));
  // Switched on by the application again: the next tap wakes the display.
  motor_->SetVideoPower(true, false);
  EXPECT_FALSE(motor_->screen_off);
  // The tap answers true, so switching the video on did not wake the keep-alive's display by
  // itself; it only let taps work again.
  EXPECT_TRUE(motor_->WakeUpClick());
}

}  // namespace
