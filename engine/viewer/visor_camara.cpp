// The camera that follows the moving map: the element that drives the view, its heading-up rotation
// and speed-dependent zoom, and the choice of the catalogue map that shows a position.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "platform/message_beep.h"
#include "platform/tick_count.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// An element's rotation at or below this is no rotation.
constexpr float kSinRumbo = -10.0f;
// Element scales above this are kept by the placement.
constexpr float kEscalaMinima = 0.0001f;
// Placements of PlaceCoordAt: pan, and pan with the zoom towards the scale.
constexpr int kColocaConEscala = 1;
constexpr int kColocaYZoom = 3;
// The central area of centre mode 1 and mode 3, as a part of the client rectangle on every side.
constexpr float kMargenZona = 0.15f;
constexpr float kMargenSiempre = 0.4999f;
// A paint this slow (ms) takes the view driver at once.
constexpr uint32_t kPintadoLento = 500;
// Radians per 100 ms above which the rotation animation counts as running.
constexpr float kGiroAnimado = 0.0001f;
// Catalogue kinds: on-road and off-road maps, and every kind.
constexpr uint32_t kMascaraCarretera = 1;
constexpr uint32_t kMascaraCampo = 2;
constexpr uint32_t kMascaraTodas = 65535;
// The view is zoomed again when the first zoom left it outside these.
constexpr double kRatioAlto = 1.001;
constexpr double kRatioBajo = 0.995;

float Normaliza(float a) {
  if (!std::isfinite(a)) return 0.0f;
  a = std::fmod(a, 2.0f * kPi);
  if (a > kPi) a -= 2.0f * kPi;
  if (a < -kPi) a += 2.0f * kPi;
  return a;
}

}  // namespace

float TVisor_QuorvGPS_Comun::Auto_Zoom_Factor(float velocidad, IDC_QuorvGPS& contexto) {
  TConfig& c = TConfig::Global();
  if (static_cast<int>(c.Autozoom_MovingMap) == 0 || !(velocidad > -0.5f) || static_cast<int>(c.OffRoadOnRoadMode) != 1) {
    return -1.0f;
  }
  bool const tres_d = contexto.mode != 0;
  float a = tres_d ? static_cast<float>(c.Autozoom_Scale_0Kmh_3D) : static_cast<float>(c.Autozoom_Scale_0Kmh_2D);
  float b = tres_d ? static_cast<float>(c.Autozoom_Scale_100Kmh_3D) : static_cast<float>(c.Autozoom_Scale_100Kmh_2D);
  if (!(a >= 0.001f)) a = 1.0f;
  if (!(b >= 0.001f)) b = 2.77777f;
  return 1.0f / std::max(a, b * velocidad * 3.6f * 0.01f);
}

void TVisor_QuorvGPS_Comun::Set_View_Driver(TElementoGPS* elemento, bool animar, int32_t duracion) {
  // A slow last paint takes the element at once too.
  if (!animar || duracion_ultimo_pintado.load() >= kPintadoLento || !Start_View_Flight(elemento, duracion)) {
    // A flight still running would hand the camera to its element when it ends.
    if (elemento != &transicionador) {
      transicionador.Stop();
      elemento_a_seguir = nullptr;
    }
    conductor_vista = elemento;
  }
}

void TVisor_QuorvGPS_Comun::Place_View_On_Mobile() {
  if (datos == nullptr) return;
  TDatosMovilMovingMap* movil = datos->flota.Get_Current_Mobile();
  if (movil != nullptr && conductor_vista != movil) Set_View_Driver(movil, false, -1);
}

bool TVisor_QuorvGPS_Comun::Recenter_CamaraExaclava() {
  bool colocado = false;
  try {
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
      if (conductor_vista == nullptr || dc == nullptr || Has_State()) return false;
      TConfig& c = TConfig::Global();
      TPuntoCoord posicion;
      float rumbo = kSinRumbo;
      bool rota = true;
      float velocidad = -1.0f;
      int32_t tipo_camara = 1;
      float escala = -1.0f;
      int32_t const tipo = dc->mode == 2 ? 3 : 1;
      if (!conductor_vista->GetCoordsView(0, posicion, rumbo, rota, velocidad, tipo_camara, tipo, escala)) {
        return false;
      }
      int const colocacion = escala > kEscalaMinima ? kColocaConEscala : kColocaYZoom;
      bool sin_recentrar = centrado_pausado;
      bool sin_zoom = centrado_pausado;
      bool sin_giro = centrado_pausado;
      if (dc->change_flags != 0) {
        TTempsUTC ahora;
        ahora.Set_Ahora();
        if (ahora > dc->recenter_time) {
          if ((dc->change_flags & 1) != 0) {
            TElementoGPS* const antes = conductor_vista;
            Reset_Camera_Mode();
            if (conductor_vista != antes && vuelta == 0) continue;
          } else {
            dc->change_flags = 0;
          }
        }
        int const f = dc->change_flags;
        if ((f & 1) != 0) sin_recentrar = true;
        if ((f & 2) != 0) sin_zoom = true;
        if ((f & 4) != 0) sin_giro = true;
      }
      // A rotation animation turns the map itself: the camera neither turns nor zooms meanwhile.
      if (std::fabs(velocidad_rotacion) > kGiroAnimado) {
        sin_zoom = true;
        sin_giro = true;
      }
      int32_t const centro = static_cast<int>(c.CenterMode_MovingMap);
      bool const rumbo_arriba = static_cast<int>(c.TrackUp_MovingMap) != 0;
      // The view's tick, which the animations read too.
      uint32_t const ahora_tick = Tick_Vista();
      if (!sin_recentrar && rumbo > kSinRumbo) {
        float const r = Normaliza(rumbo);
        float const deseada = rumbo_arriba && (centro == kCentradoAncla || centro == kCentradoSiempre) ? -r : 0.0f;
        bool const libre = static_cast<int>(c.ModeBearing) != 1 || !rota;
        if (!sin_giro && libre) {
          float divisor = datos != nullptr ? datos->divisor_tiempo_replay : 1.0f;
          if (!(divisor > 0.0f)) divisor = 1.0f;
          float const ms = static_cast<float>(plat::TickElapsed(tick_camara, ahora_tick));
          float const paso = static_cast<float>(c.MapRotatingSpeed) * 0.001f * ms / divisor;
          float const diferencia = Normaliza(deseada - dc->rotation);
          if (std::fabs(diferencia) <= paso) {
            dc->SetRotation(deseada);
            girando = false;
          } else {
            dc->SetRotation(Normaliza(dc->rotation + (diferencia > 0.0f ? paso : -paso)));
            girando = true;
          }
        }
      }
      tick_camara = ahora_tick;
      bool zoom_automatico = false;
      if (!sin_zoom) {
        float const z = Auto_Zoom_Factor(velocidad, *dc);
        if (z > 0.0f) {
          escala = z;
          zoom_automatico = true;
        }
      }
      if (sin_recentrar || centro == kCentradoNinguno) return false;
      TRectIG const rect = dc->GetMapRect();
      TPointIG ancla{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
      if (movil_pixel_x != kPosicionMovilSinFijar && movil_pixel_y != kPosicionMovilSinFijar) {
        ancla = TPointIG{movil_pixel_x, movil_pixel_y};
      }
      if (centro == kCentradoAncla) {
        if (rumbo_arriba && tipo_camara != 2 && movil_pixel_x2 != kPosicionMovilSinFijar &&
            movil_pixel_y2 != kPosicionMovilSinFijar) {
          ancla = TPointIG{movil_pixel_x2, movil_pixel_y2};
        }
      } else if (dc->mode == 0 && !zoom_automatico && centro == kCentradoZona) {
        auto const mx = static_cast<int>(static_cast<float>(rect.right - rect.left) * kMargenZona);
        auto const my = static_cast<int>(static_cast<float>(rect.bottom - rect.top) * kMargenZona);
        TPointIG pixel;
        if (dc->CoordToPixel(posicion, pixel) && pixel.x >= rect.left + mx && pixel.x <= rect.right - mx &&
            pixel.y >= rect.top + my && pixel.y <= rect.bottom - my) {
          return false;
        }
      }
      (void)kMargenSiempre;
      conductor_vista->SetViewedPos(posicion);
      TRepaintOptions sin_repintar;
      sin_repintar.skip = 1;
      dc->PlaceCoordAt(posicion, ancla, escala, colocacion, &sin_repintar);
      colocado = true;
      // The camera still moves: frames follow one another until it settles.
      if (dc->IsAnimating() || girando) Start_CPU100_Mode();
      return true;
    }
    return colocado;
  } catch (...) {
    RegistraComun("catch(...) en TVisor_QuorvGPS_Comun::Recenter_CamaraExaclava 0", false);
    plat::MessageBeep(0);
    return colocado;
  }
}

void TVisor_QuorvGPS_Comun::Zoom_To_Map_Scale(double factor) {
  if (datos == nullptr || dc == nullptr || !datos->maps.Has_Maps()) return;
  double const mapa = datos->maps.Primary_Map_Scale();
  if (!(mapa >= 1e-8) || !(factor > 0.0)) return;
  double const objetivo = mapa * factor;
  for (int paso = 0; paso < 2; ++paso) {
    double const actual = static_cast<double>(dc->GetScale());
    if (!(actual > 0.0)) return;
    double const ratio = objetivo / actual;
    if (paso == 1 && ratio <= kRatioAlto && ratio >= kRatioBajo) break;
    dc->changed = 1;
    dc->Scale_View(static_cast<float>(ratio), nullptr);
  }
}

bool TVisor_QuorvGPS_Comun::Open_Catalogue_Map_At(TPuntoCoord const& punto, float /*escala*/, bool conservar,
                                                  TStringNomFitx& nombre, int32_t modo, TElementoGPS* elemento) {
  if (datos == nullptr || datos->indice == nullptr) return false;
  TIndiceMapas& indice = *datos->indice;
  bool const carretera = TConfig::Global().OffRoadOnRoadMode == 1;
  uint32_t const mascara = carretera ? kMascaraCarretera : kMascaraCampo;
  if (carretera && elemento != nullptr) {
    DString texto;
    elemento->Nom__Elemento(texto);
    if (!texto.IsEmpty()) return false;
    VectorP<TMapa> lista(0, 10, false);
    TEntradasRetenidas retenidas;
    indice.Maps_At(punto, lista, false, nullptr, false, mascara, retenidas);
    for (int32_t i = 0; i < lista.Count(); ++i) {
      TMapa& entrada = lista[i];
      if (entrada.Auto_Choice_Excluded != 0 || datos->maps.Find_Loaded_By_File_Name(entrada.nom) != nullptr) continue;
      TStringNomFitx const fichero = entrada.nom;
      if (Open_Map(fichero, 1, false, nullptr, nullptr) != nullptr) {
        nombre = fichero;
        return true;
      }
      // Not tried again at every fix.
      indice.Mark_Excluded(fichero);
      return false;
    }
    return false;
  }
  float objetivo = -1.0f;
  if (modo == 2 && dc != nullptr) objetivo = dc->GetScale();
  if (modo == 3 || modo == 4) objetivo = static_cast<float>(datos->maps.Primary_Map_Scale());
  int32_t elegido = indice.Choose_Map_At(punto, true, objetivo, modo, mascara);
  if (elegido < 0) elegido = indice.Choose_Map_At(punto, true, objetivo, modo, kMascaraTodas);
  if (elegido < 0 || !indice.Maps.Exists(elegido)) return false;
  TChartIndex& entrada = indice.Maps[elegido];
  TStringNomFitx const fichero = entrada.nom;
  TMapa* primero = datos->maps.Get_First_Drawn_Map();
  if (primero != nullptr && datos->maps.Has_Maps()) {
    if (std::strcmp(primero->nom.c_str(), fichero.c_str()) == 0) return false;
    // A finer map already drawn at the point stays.
    if (primero->Pixels_Per_Metre_At(0, &punto) > entrada.Pixels_Per_Metre_At(0, &punto) && !primero->Es_Vacio() &&
        (primero->Get_Kind_Flags() & mascara) != 0 && primero->Contains_Coord(punto, 0)) {
      return false;
    }
  }
  if (modo == 4) Close_All_Of_Kind(kCerrarMapas);
  if (Open_Map(fichero, 1, false, nullptr, nullptr) == nullptr) {
    // Not tried again at every fix: the next choice takes another entry.
    indice.Mark_Excluded(fichero);
    return false;
  }
  nombre = fichero;
  TMapa* abierto = datos->maps.Find_Loaded_By_File_Name(fichero);
  if (abierto != nullptr && abierto != datos->maps.Get_First_Drawn_Map()) {
    datos->maps.Move_To_Draw_Front(abierto);
    Refresh_View(false, abierto);
  }
  (void)conservar;
  return true;
}
