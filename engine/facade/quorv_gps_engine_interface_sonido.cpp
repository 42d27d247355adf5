// The facade's sound, display and power operations: the sound thread's volume and mute, the
// hardware library's brightness, video power and sleep, and the display keep-alive's wake-up.

#include <algorithm>

#include "engine/base/registra.h"
#include "engine/facade/display_power.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/facade/thread_pitidos.h"

namespace {

// The range a requested brightness is held to before it reaches the hardware or the configuration.
constexpr int32_t kBrilloMinimo = 0;
constexpr int32_t kBrilloMaximo = 100;
// What the hardware library answers when it has no brightness to tell.
constexpr int32_t kSinBrillo = -1;

}  // namespace

bool TQuorvGPSEngineInterface::PlaySoundW(TStringNomFitx const& file, TEnumTipoWav kind) {
  return Protegida("PlaySoundW", false, [&] { return TThreadPitidos::Global().Play_Wav(file.c_str(), false, kind); });
}

int32_t TQuorvGPSEngineInterface::GetSoundVolume() {
  return Protegida("GetSoundVolume", int32_t{0}, [] { return TThreadPitidos::Get_Volume(); });
}

void TQuorvGPSEngineInterface::SetSoundVolume(int32_t volume) {
  Protegida("SetSoundVolume", false, [&] {
    TThreadPitidos::Set_Volume(volume);
    return true;
  });
}

bool TQuorvGPSEngineInterface::GetSoundMute() {
  return Protegida("GetSoundMute", false, [] { return TThreadPitidos::Is_Muted(); });
}

void TQuorvGPSEngineInterface::SetSoundMute(bool mute) {
  Protegida("SetSoundMute", false, [&] {
    TThreadPitidos::Set_Muted(mute);
    return true;
  });
}

// The hardware is asked first, since it knows the real level. Only its "no brightness" answer
// falls back to the configuration, where SetBrightness left the last value it was given.
int32_t TQuorvGPSEngineInterface::GetBrightness() {
  return Protegida("GetBrightness", int32_t{0}, [&] {
    int32_t const hardware = QuorvHAL_GetBrightness();
    if (hardware != kSinBrillo) return hardware;
    return static_cast<int32_t>(config->Brightness);
  });
}

void TQuorvGPSEngineInterface::SetBrightness(int32_t brillo) {
  Protegida("SetBrightness", false, [&] {
    // Limited once, so the hardware and the configuration get the same number: a request for 130
    // sets and stores 100, and one for -5 sets and stores 0.
    int32_t const valor = std::clamp(brillo, kBrilloMinimo, kBrilloMaximo);
    QuorvHAL_SetBrightness(valor);
    // Stored whatever the hardware call did, so that GetBrightness has a value to answer on a
    // device that cannot report one.
    config->Brightness = valor;
    return true;
  });
}

void TQuorvGPSEngineInterface::SetVideoPower(bool encendido, bool pantalla_apagada) {
  Protegida("SetVideoPower", false, [&] {
    // Remembered before the hardware is called and whatever that call answers. It is separate from
    // encendido: switching the video off with pantalla_apagada false leaves SetVideoPowerOnIfOff
    // and WakeUpClick free to light the screen again.
    screen_off = pantalla_apagada;
    return encendido ? QuorvHAL_Video_PowerOn() : QuorvHAL_Video_PowerOff();
  });
}

bool TQuorvGPSEngineInterface::SetVideoPowerOnIfOff() {
  // The application switched the screen off on purpose: no tap brings it back behind its back.
  if (screen_off) return true;
  return Protegida("SetVideoPowerOnIfOff", false, [] {
    bool encendido = false;
    // The call must succeed and must also report the video as on; one without the other counts as
    // failure.
    return QuorvHAL_Video_PowerOnIfOff(encendido) && encendido;
  });
}

bool TQuorvGPSEngineInterface::WakeUpClick() {
  // The same flag as in SetVideoPowerOnIfOff but the opposite answer: here false, as nothing was
  // woken.
  if (screen_off) return false;
  return Protegida("WakeUpClick", false, [] { return TDisplayPower::Global().Wake_Up(); });
}

void TQuorvGPSEngineInterface::GoToSleep() {
  Protegida("GoToSleep", false, [&] {
    bool dormido = false;
    // The library fills dormido during the call, so the call has to stand to the left of the
    // flag's test.
    bool const ok = QuorvHAL_SetSysSleep(dormido) && dormido;
    Log_Line(ok ? "SetSysSleep ok" : "SetSysSleep false");
    return ok;
  });
}

void TQuorvGPSEngineInterface::RegisterPowerOff(int32_t) {}

void TQuorvGPSEngineInterface::CancelPowerOff(int32_t, int32_t) {}
