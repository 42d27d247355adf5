// The view after the data changed: the refresh that keeps the screen where it was, the view's
// projection, the visible area, the colouring of tracks by a field, and the capture of the view that
// an opening or a closing restores afterwards.

#include <algorithm>

#include "engine/base/unidades.h"
#include "engine/elements/campo_registrado.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/session_profile.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// A placeholder map for a view that has no size yet.
constexpr int32_t kTamPlaceholder = 500;
constexpr int32_t kModoProyeccionFija = 3;
constexpr double kFactorSinMargen = 0.99;
constexpr double kCrecimientoUTM = 0.1;

// The fields whose colour ramp has four colours, and the one that goes from red to green.
bool Rampa_Cuatro_Colores(TEnumCampo campo) { return campo == 10 || campo == 31 || campo == 60; }
constexpr TEnumCampo kCampoRojoVerde = 33;

}  // namespace

void TVisor_QuorvGPS_Comun::Refresh_View(bool ajustar, TElementoGPS* elemento) {
  if (refresco_suspendido || datos == nullptr || dc == nullptr) return;
  TRectCoord limites;
  bool const hay_limites = datos->Incre_Extremos(limites, true) && limites.Is_Valid();
  dc->data_area = limites;
  dc->data_area_set = hay_limites;
  // The centre and the scale the view had, to come back to them.
  TPuntoCoord centro;
  float escala = 0.0f;
  bool con_escala = dc->GetProjection() != nullptr;
  if (con_escala) {
    centro = dc->GetCenterCoord();
    escala = dc->zoom_scale;
    con_escala = centro.Rellenado() && escala > 0.0f;
  }
  if (Is_View_Empty() || !con_escala) {
    ajustar = true;
    con_escala = false;
  }
  Refresh_Track_Colouring();
  dc->changed = 1;
  dc->Repaint(nullptr);

  TProyeccion buscada;
  if (datos->relieves.Count() > 0) {
    if (TRelieve* relieve = datos->relieves.Get(0)) buscada.Assign(&relieve->View_Projection());
  }
  TCjtoCharts& mapas = datos->maps;
  if (mapas.Has_Maps()) {
    TMapa* unico = mapas.Loaded_Maps.Count() == 1 ? mapas.Get_Map(mapas.Loaded_Maps.Base()) : nullptr;
    bool const rehacer = unico != nullptr && !unico->Es_Vacio() && !(unico->Projection == buscada);
    if (!rehacer) {
      TRectCoord visible;
      if (!ajustar && Visible_Area(1.0, visible)) {
        Notify_Data_Modified(elemento);
        return;
      }
    }
  }
  TMapa* primero = mapas.Get_First_Drawn_Map();
  if (primero != nullptr && primero->Es_Vacio()) {
    dc->DeleteProjection();
    mapas.Vacia();
  }
  if (!mapas.Has_Maps() && hay_limites) {
    int32_t ancho = static_cast<int32_t>(dc->view_width);
    int32_t alto = static_cast<int32_t>(dc->view_height);
    if (ancho <= 0 || alto <= 0) ancho = alto = kTamPlaceholder;
    auto* placeholder = new TMapa(&mapas);
    DString error;
    bool falta = false;
    if (placeholder->Make_Blank(limites, ancho, alto, buscada.Is_Empty() ? nullptr : &buscada) &&
        mapas.Add_Map(placeholder, 0, error, &falta, nullptr, nullptr)) {
      dc->SetViewFactor(1.0);
      Set_View_Projection();
    } else {
      delete placeholder;
      dc->DeleteProjection();
    }
  }
  Notify_Data_Modified(elemento);
  if (ajustar) {
    if (hay_limites) dc->ZoomToRect(limites, true);
  } else if (con_escala) {
    dc->CenterOn(centro, escala);
  }
}

void TVisor_QuorvGPS_Comun::Set_View_Projection() {
  if (dc == nullptr) return;
  TConfig& config = TConfig::Global();
  if (config.PrimaryMapMode == kModoProyeccionFija) {
    TProyeccion fija;
    DString error;
    if (fija.Read_IMP_Projection(config.PrimaryProjection.c_str(), error)) dc->SetProjection(fija);
  } else if (datos != nullptr && datos->maps.Has_Maps()) {
    if (TMapa* primario = datos->maps.Get_Primary_Map()) dc->SetProjection(primario->View_Projection());
  }
  dc->UpdateView();
}

bool TVisor_QuorvGPS_Comun::Visible_Area(double factor, TRectCoord& area) {
  area.Clear();
  if (dc == nullptr || datos == nullptr || !datos->maps.Has_Maps() || dc->GetProjection() == nullptr) return false;
  // The corners go through the view's matrices, which a change of centre or scale leaves behind
  // until the next paint.
  if (!dc->UpdateView()) return false;
  TRectIG r = dc->GetMapRect();
  if (factor < kFactorSinMargen) {
    int32_t const dx = static_cast<int32_t>((1.0 - factor) * (r.right - r.left));
    int32_t const dy = static_cast<int32_t>((1.0 - factor) * (r.bottom - r.top));
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
  }
  if (r.right <= r.left || r.bottom <= r.top) return false;
  // The corners kept in UTM (a growth of a tenth of a metre makes them so), so that the area comes
  // back as it was shown: a rectangle in degrees would hold more than the screen did.
  TPointIG const esquinas[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  for (TPointIG const& esquina : esquinas) {
    TPuntoCoord p;
    if (!dc->PixelToCoord(esquina, p) || !area.Extend(p, kCrecimientoUTM)) {
      area.Clear();
      return false;
    }
  }
  area.Normalize();
  return area.Is_Valid();
}

void TVisor_QuorvGPS_Comun::Refresh_Track_Colouring() {
  if (datos == nullptr) return;
  campo_colorear = TConfig::Global().Colorear;
  limites_coloreo.Read(TConfig::Global().Colorv_Parametros.c_str());
  if (campo_colorear == -1) return;
  TEnumCampo const campo = campo_colorear;
  TVecVuelos& tracks = datos->tracks;
  bool hay = false;
  double minimo = 0.0, maximo = 0.0;
  for (int32_t i = tracks.hijos.Base(); i < tracks.hijos.Base() + tracks.Count(); ++i) {
    if (!tracks.hijos.Exists(i)) continue;
    auto* track = dynamic_cast<TVolGPS*>(&tracks.hijos[i]);
    double a = 0.0, b = 0.0;
    if (track == nullptr || !track->Field_Range(campo, a, b, true, -1, -1)) continue;
    minimo = hay ? std::min(minimo, a) : a;
    maximo = hay ? std::max(maximo, b) : b;
    hay = true;
  }
  if (Rampa_Cuatro_Colores(campo)) {
    parametros_color.Set_Preset_Cold_Warm();
  } else if (campo == kCampoRojoVerde) {
    parametros_color.Set_Preset_Warm_Green();
  } else {
    parametros_color.Set_Preset_Rainbow();
  }
  TEnumTipoMagnitudes const magnitud = Magnitud_Campo(campo);
  double bajo = Unidades_Engine().Convierte_a_Usuario(minimo, magnitud);
  double alto = Unidades_Engine().Convierte_a_Usuario(maximo, magnitud);
  // The limits given for this field stand in for what the tracks give (user units, as shown).
  bool const limites = limites_coloreo.campo == campo;
  if (limites && limites_coloreo.con_minimo) bajo = limites_coloreo.minimo;
  if (limites && limites_coloreo.con_maximo) alto = limites_coloreo.maximo;
  if (hay || (limites && limites_coloreo.con_minimo && limites_coloreo.con_maximo)) parametros_color.Set_Range(bajo, alto);
  for (int32_t i = tracks.hijos.Base(); i < tracks.hijos.Base() + tracks.Count(); ++i) {
    if (!tracks.hijos.Exists(i)) continue;
    auto* track = dynamic_cast<TVolGPS*>(&tracks.hijos[i]);
    if (track == nullptr) continue;
    track->escala_color = &parametros_color;
    track->Colour_By_Field(0);
  }
}

bool TVisor_QuorvGPS_Comun::Capture_View(TSessionProfile& espacio) {
  TRectCoord area;
  if (!Visible_Area(1.0, area)) return false;
  espacio.rect_vista = area;
  espacio.vista_valida = true;
  espacio.modo_3d = dc->mode;
  TProyeccion* proyeccion = dc->GetProjection();
  if (espacio.modo_3d != 0 && proyeccion != nullptr) {
    proyeccion->Unproject_XY(dc->eye.x, dc->eye.y, espacio.ojo, -1);
    espacio.ojo.altitud = static_cast<float>(dc->eye.z);
    proyeccion->Unproject_XY(dc->target.x, dc->target.y, espacio.objetivo, -1);
    espacio.objetivo.altitud = static_cast<float>(dc->target.z);
    espacio.valor_camara1 = dc->tilt;
    espacio.valor_camara2 = dc->rotation;
  }
  return true;
}

void TVisor_QuorvGPS_Comun::Restore_View(TSessionProfile const& espacio) {
  if (dc == nullptr || !espacio.vista_valida || !espacio.rect_vista.Is_Valid()) return;
  if (espacio.modo_3d != 0) {
    dc->mode = espacio.modo_3d;
    dc->SetCamera(espacio.modo_3d, espacio.valor_camara1, espacio.valor_camara2, espacio.ojo, espacio.objetivo);
  } else {
    dc->mode = 0;
    dc->ZoomToRect(espacio.rect_vista, false);
  }
  dc->UpdateView();
  Preferred_3Dmode_Setting() = dc->mode;
}

void TVisor_QuorvGPS_Comun::Rebuild_View(bool restaurar, TSessionProfile const* espacio) {
  if (dc == nullptr) return;
  dc->SetViewFactor(1.0);
  dc->ResetScroll(3);
  Set_View_Projection();
  bool const restaurada = restaurar && espacio != nullptr && espacio->vista_valida;
  if (restaurada) Restore_View(*espacio);
  Refresh_View(false, nullptr);
  dc->Repaint(nullptr);
  if (!restaurada) Zoom_To_All(false, false);
}
