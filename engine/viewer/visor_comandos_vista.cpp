// The view commands: zoom steps, rotation, tilt, roll and camera height steps, the stylus modes, the
// 3D mode switch, night vision and the catalogue map for the visible area. The map context and its
// zoom and scroll controller do the work; these handlers decide the values. Steps scale with the
// time a key has been held, so that held keys move at a steady rate whatever the repeat rate.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/hal_binding.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// The handlers turn a command and the time its key was held into an amount, pass it to the map
// context dc and mark what changed. Set_3D_Mode chooses the next mode from the present one, the
// configured button and the terrain, then sets a tilt speed and leaves the movement to the camera
// animation. Its test, IsReal3DPosible, is more than a question: it may open a terrain file. Night
// vision and the 3D mode also write to the shared configuration.
constexpr float kPasoGiro = 0.2617994f;
// In radians: 5 degrees for tilt and roll, against 15 for the rotation step.
constexpr float kPasoInclinacion = 0.08726647f;
constexpr float kVelocidadTransicion = 0.1f;
constexpr int32_t kBrilloNocturno = 25;

// A parameter that is a whole number >= 0; false for anything else (empty, text, negative).
bool Numero_Parametro(char const* parametro, int32_t& valor) {
  if (parametro == nullptr || *parametro == '\0') return false;
  char* fin = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good number.
  errno = 0;
  long const v = std::strtol(parametro, &fin, 10);
  // The upper limit keeps the value well inside 32 bits for the cast; on failure valor is not
  // written.
  if (fin == parametro || *fin != '\0' || errno != 0 || v < 0 || v > 1000000) return false;
  valor = static_cast<int32_t>(v);
  return true;
}

void Anota_Modo(bool tres_d) {
  if (TDailyEventLog* diario = TDailyEventLog::Global()) diario->Mode(tres_d);
}

}  // namespace

// ---- Zoom steps ----

void TVisor_QuorvGPS_Comun::Zoom_In_Step(TPointIG const* punto, bool avisa, float factor, int32_t milisegundos) {
  if (dc == nullptr) return;
  if (avisa) Reserved_40();
  if (factor < 0.0f && milisegundos > 0) {
    // A negative factor means that the caller gave none, so it is worked out from the held time.
    // With factor_velocidad at 2, 200 ms give 1 - 200/2000 = 0.9, and 1500 ms give 0.25, raised to
    // the floor of 0.5.
    factor = std::max(0.5f, static_cast<float>(1.0 - milisegundos / (factor_velocidad * 1000.0)));
  }
  // The zoom is held on the given point only in the flat mode; in the others no point is passed.
  TPointIG const* const p = dc->mode == 0 ? punto : nullptr;
  if (factor < 0.0f) {
    dc->ZoomIn(p);
  } else {
    dc->Zoom(factor, p, true);
  }
  dc->MarkChanged(2);
}

void TVisor_QuorvGPS_Comun::Zoom_Out_Step(TPointIG const* punto, bool avisa, float factor, int32_t milisegundos) {
  if (dc == nullptr) return;
  if (avisa) Reserved_40();
  if (factor < 0.0f && milisegundos > 0) {
    factor = std::max(0.5f, static_cast<float>(1.0 - milisegundos / (factor_velocidad * 1000.0)));
  }
  TPointIG const* const p = dc->mode == 0 ? punto : nullptr;
  // Zero is caught along with negative values, because the other branch divides by the factor. A
  // factor of 0.9 zooms out by 1/0.9, about 1.11, the inverse of the zoom-in step.
  if (factor < 1e-6f) {
    dc->ZoomOut(p);
  } else {
    dc->Zoom(1.0 / factor, p, true);
  }
  dc->MarkChanged(2);
}

// ---- Rotation, tilt, roll and camera height ----

void TVisor_QuorvGPS_Comun::Rotate_Tilt_Step(int32_t id, int32_t milisegundos) {
  if (dc == nullptr) return;
  float giro = kPasoGiro;
  float inclinacion = kPasoInclinacion;
  if (milisegundos > 1) {
    // 300 ms make one whole step, so 150 ms turn the view 7.5 degrees. A time of 1 ms or less
    // counts as a single press and gives the full step.
    float const f = static_cast<float>(milisegundos) * 0.0033333f;
    giro *= f;
    inclinacion *= f;
  }
  switch (id) {
    case 145:
    case 1326:
      dc->AddRotation(giro);
      dc->MarkChanged(4);
      break;
    case 146:
    case 1327:
      dc->AddRotation(-giro);
      dc->MarkChanged(4);
      break;
    case 1336:
      dc->AddTilt(-inclinacion);
      dc->MarkChanged(8);
      break;
    case 1337:
      dc->AddTilt(inclinacion);
      dc->MarkChanged(8);
      break;
    case 1344:
      dc->AddRoll(inclinacion);
      dc->MarkChanged(8);
      break;
    case 1345:
      dc->AddRoll(-inclinacion);
      dc->MarkChanged(8);
      break;
    case 1357:
    case 1358: {
      // The controller moves the view against its vector: a camera going down takes +z.
      double const paso = (milisegundos < 1 ? 30.0 : static_cast<double>(milisegundos)) * 0.25;
      dc->Move_View(vector3D(0.0, 0.0, id == 1357 ? paso : -paso), false, nullptr);
      dc->End_Interaction(true);
      break;
    }
    default:
      break;
  }
  // Keeps the scale within the configured limits.
  dc->Scale_View(1.0f, nullptr);
}

// ---- Stylus modes ----

void TVisor_QuorvGPS_Comun::Set_Stylus_Mode(int32_t modo) {
  if (dc == nullptr || dc->default_mode == modo) return;
  dc->default_mode = modo;
  // A gesture begun under the previous mode must not be finished under the new one.
  gesto_pendiente = false;
  if (modo == TZoomScrolls::kModoZoomBox) dc->MarkChanged(3);
  Update_Checks();
}

// ---- The 3D mode ----

bool TVisor_QuorvGPS_Comun::IsReal3DPosible() {
  if (dc == nullptr || datos == nullptr) return false;
  if (TConfig::Global().OffRoadOnRoadMode == 1) return false;
  TPuntoCoord centro;
  float escala = 0.0f;
  // Written as a negated comparison so that a scale that is not a number is refused too.
  if (!dc->GetCenterAndScale(centro, escala) || !(escala >= 0.01f)) return false;
  // A relief already loaded at the centre settles the question without opening a file.
  if (datos->relieves.Find_Relief_At(centro, false) >= 0) return true;
  if (datos->indice == nullptr) return false;
  int32_t const i = datos->indice->Dem_At(centro);
  if (i < 0 || i >= datos->indice->Dems.Count()) return false;
  // A copy, so the name stays valid whatever opening the file does to the catalogue.
  TStringNomFitx const nombre = datos->indice->Dems[i].nom;
  if (Abre_Archivo(DString(nombre.c_str()), false, nullptr, nullptr) == nullptr) {
    // A model that does not open is not offered again.
    datos->indice->Mark_Excluded(nombre);
    return false;
  }
  TConfig::Global().Recent.Add_File(nombre.c_str());
  return true;
}

void TVisor_QuorvGPS_Comun::Set_3D_Mode(char const* parametro) {
  if (dc == nullptr) return;
  TConfig& cfg = TConfig::Global();
  int32_t const actual = dc->mode;
  // The map set shows terrain when a relief is loaded or the catalogue has one here.
  bool const terreno = datos != nullptr && (datos->relieves.Count() > 0 || IsReal3DPosible());
  int32_t siguiente = actual + 1;
  if (siguiente == 2 && !IsReal3DPosible()) siguiente = 3;
  if (siguiente > 2) siguiente = 0;
  int32_t boton = cfg.Mode3Dbutton;
  // Button setting 3 means automatic: 2 with terrain, 1 without. From the flat mode with terrain
  // the next mode goes from 1 to 2; without terrain it stays 1. From mode 2 the count reaches 3
  // and returns to 0.
  if (boton == 3) boton = terreno ? 2 : 1;
  if (boton == 2 && siguiente == 1) siguiente = 2;
  if (siguiente == 2 && !terreno) siguiente = 0;
  int32_t pedido = 0;
  bool const con_parametro = Numero_Parametro(parametro, pedido);
  // A number in the parameter replaces the mode worked out above; other text leaves the cycle in
  // force.
  if (con_parametro) siguiente = pedido;

  if (siguiente == 2) {
    if (IsReal3DPosible() && dc->GetProjection() != nullptr) {
      TPuntoCoord const bajo = dc->GetCenterCoord();
      float const suelo = datos->Get_Altitude(bajo, TPuntoCoord::kSinAltitud);
      // How far the eye lies below the ground: with ground at 350 and the eye at 300 it must rise
      // 50. The vector is negative because the view moves against it. datos is not null here, as
      // IsReal3DPosible has checked it.
      double const subir = static_cast<double>(suelo) - dc->eye.z;
      if (subir > 0.0) dc->Move_View(vector3D(0.0, 0.0, -subir * dc->zoom_scale), false, nullptr);
      RegistraComun("---> Entramos en modo 3D+", false);
      bool const desde_plano = actual == 0;
      dc->mode = 2;
      cfg.Preferred_3Dmode = 2;
      dc->UpdateCamera3D();
      Repaint_View(false);
      Update_Checks();
      // The tilt is animated only when coming from the flat mode with the camera still nearly
      // level; otherwise it is already tilted and the change is finished.
      if (dc->GetTilt() > 0.1f || !desde_plano) {
        Anota_Modo(true);
        return;
      }
      velocidad_tilt = kVelocidadTransicion;
      dc->camera_animation = true;
      if (Start_CPU100_Mode()) {
        Repaint_View(false);
        Update_Checks();
      }
      Anota_Modo(true);
      return;
    }
    // Mode 2 was wanted but cannot be had here. Mode 1 takes its place if it was asked for by
    // parameter and the button stands for 1; otherwise the view goes flat.
    siguiente = (boton == 1 && con_parametro) ? 1 : 0;
  }

  Anota_Modo(siguiente != 0);
  if (actual == siguiente) return;
  if (actual == 2 && siguiente == 1) {
    Global_Release_Textures();
    dc->Leave3DMode(false);
    Update_Checks();
    return;
  }
  if (siguiente != 0) {
    dc->mode = siguiente;
    velocidad_tilt = actual == 0 ? kVelocidadTransicion : -kVelocidadTransicion;
  } else {
    // On the way to flat dc->mode is not changed here; only the negative tilt speed is set for the
    // animation.
    velocidad_tilt = -kVelocidadTransicion;
  }
  dc->camera_animation = true;
  if (Start_CPU100_Mode()) {
    Repaint_View(false);
    Update_Checks();
  }
}

// ---- Night vision ----

void TVisor_QuorvGPS_Comun::Set_Night_Vision(char const* parametro) {
  TConfig& cfg = TConfig::Global();
  if (parametro == nullptr || *parametro == '\0') {
    cfg.Vision_Nocturna = static_cast<int>(cfg.Vision_Nocturna) == 0 ? 1 : 0;
  } else {
    // atoi gives 0 for text that is not a number, which turns night vision off.
    cfg.Vision_Nocturna = std::atoi(parametro);
  }
  // Called after the setting is stored, so a skin that reads it finds the new value.
  if (callback_skin_changed != nullptr) callback_skin_changed(callback_skin_changed_user);
  bool const noche = static_cast<int>(cfg.Vision_Nocturna) != 0;
  QuorvHAL_SetBrightness(noche ? kBrilloNocturno : static_cast<int>(cfg.Brightness));
  Repaint_View(false);
}

void TVisor_QuorvGPS_Comun::Apply_Night_Vision() {
  // An explicit "1" or "0" applies the stored setting again; an empty parameter would reverse it.
  Set_Night_Vision(static_cast<int>(TConfig::Global().Vision_Nocturna) != 0 ? "1" : "0");
}

// ---- The catalogue map for the visible area ----

bool TVisor_QuorvGPS_Comun::Open_Catalogue_Map_For_Area(TPointIG const& a, TPointIG const& b, float escala) {
  if (dc == nullptr || datos == nullptr || datos->indice == nullptr) return false;
  TPuntoCoord ca;
  TPuntoCoord cb;
  if (!dc->PixelToCoord(a, ca) || !dc->PixelToCoord(b, cb)) return false;
  int32_t const i = datos->indice->Best_Map_Containing(ca, cb, true);
  if (i >= 0 && i < datos->indice->Maps.Count()) {
    TStringNomFitx const nombre = datos->indice->Maps[i].nom;
    TMapa* const primero = datos->maps.Get_First_Drawn_Map();
    // The best map is already the first one drawn, so nothing is opened and the result is false.
    if (primero != nullptr && std::strcmp(primero->nom.c_str(), nombre.c_str()) == 0) return false;
    return Abre_Archivo(DString(nombre.c_str()), false, nullptr, nullptr) != nullptr;
  }
  TStringNomFitx nombre;
  // No catalogue map holds both corners, so one is looked for at the first corner alone.
  return Open_Catalogue_Map_At(ca, escala, false, nombre, 1, nullptr);
}
