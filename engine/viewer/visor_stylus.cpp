// The stylus, the wheel and the arrow keys on the map: which gesture the zoom and scroll controller
// runs for a stroke, the strokes that select, drag and edit elements, the map cursor, the map's
// rotation, editing on the map and the interface sounds.
//
// Edits of an element (its move, a click edit, a deleted point) run under the element's write lock:
// the element may be the followed route that the reader thread's route following and the detailing
// thread read. No moving object's lock is taken while it is held.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/registra.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// The gesture mode of the controller for a button code: 0 for codes 1 to 64, -1 for the cursor's 0.
int Gesto(int32_t boton) { return (boton - 1) >> 6; }

bool Inercia() { return static_cast<bool>(TConfig::Global().Use_Inertial_Panning_p2); }

// The rotation a map turned back to north-up ends at (radians).
constexpr float kNorteArriba = 0.01f;

DString const& Titulo_Programa() { return TIdiomaDefGPS::Texto('E', 1); }

}  // namespace

// ---- Strokes ----

void TVisor_QuorvGPS_Comun::MouseDown(int32_t x, int32_t y, int32_t boton, double tiempo) {
  // Runs before the dc test, so a stroke wakes the display even when there is no map to act on.
  TDisplayPower::Global().Wake_Up();
  if (dc == nullptr) return;
  TPointIG const p(x, y);
  // A tilt stroke returns before lapiz_abajo is set, so it starts neither a drag nor a tap in
  // MouseUp.
  if (boton == kBotonInclinar) {
    if (dc->mode == 2) dc->TZoomScrolls::MouseDown(Gesto(boton), p, tiempo, 0.0, TZoomScrolls::kModoInclinar);
    return;
  }
  punto_abajo = p;
  punto_lapiz = p;
  lapiz_abajo = true;
  // Forgets an earlier drag; otherwise MouseUp could move an element that this stroke never
  // touched.
  arrastrado = nullptr;
  TElementoGPS* const elegido = datos != nullptr ? datos->seleccionado : nullptr;
  switch (estado) {
    case kEstadoEligePosicion: {
      TPuntoCoord c;
      if (dc->PixelToCoord(p, c)) {
        coordenada_elegida = c;
        if (datos != nullptr) {
          // The pick radius is scaled from pixels to map units: 10 pixels at 2 units per pixel
          // search within 20 units.
          datos->Coords_a_Geocode(c, static_cast<float>(datos->radio_pick) * dc->UnitsPerPixel(), posicion_seleccionada,
                                  16, dc->GetProjectionId(), dc->UnitsPerPixel(), -1.0f);
        }
        // Written after the geocoding call, which is handed the same object, so the position ends
        // as the exact point pressed.
        posicion_seleccionada.posicion = c;
      }
      break;
    }
    case kEstadoMoviendo: {
      // The press first selects what lies under it, which is why the selection is read again below
      // instead of using elegido.
      SetFocus_Objeto_Coords(p, false);
      TElementoGPS* const e = datos != nullptr ? datos->seleccionado : nullptr;
      if (e != nullptr && e->Dragable(1, -1) != 0) {
        arrastrado = e;
        // -1 stands for no single point: MouseUp passes it to Desplaza_a with the element.
        punto_arrastrado = -1;
        ancla_arrastre = p;
        return;
      }
      break;
    }
    case kEstadoEditando: {
      if (elegido == nullptr) break;
      int64_t id = punto_seleccionado;
      TElementoGPS* const tocado = Pick_At_Point(p, id, false);
      if (tocado == nullptr) break;
      // A hit on another element counts only if that element is a part of the one being edited. A
      // negative index leaves the switch, and the stroke goes to the map as a scroll.
      int64_t const indice = tocado != elegido ? elegido->Indice_Subobjeto(tocado) : id;
      if (indice < 0) break;
      if (indice != punto_seleccionado) {
        punto_seleccionado = indice;
        Repaint_View(false);
      }
      arrastrado = elegido;
      punto_arrastrado = static_cast<int32_t>(indice);
      ancla_arrastre = p;
      // Returning here keeps the stroke from the zoom and scroll controller, so the map stays
      // still while the point is dragged.
      return;
    }
    default: {
      SetFocus_Objeto_Coords(p, true);
      if (dc->mode != 2 && seleccionado != nullptr) {
        TPuntoCoord suelo;
        bool const en_suelo = Screen_To_Ground(p, suelo);
        // Emptied before the element is asked, so an element without a hint does not show the text
        // of the previous one. The position changes only when there is text and the pixel meets
        // the ground.
        hint_texto.Empty();
        TPuntoCoord posicion;
        seleccionado->Hint_Elemento(hint_texto, TTemps64_UTC(static_cast<double>(indice_foco)), &posicion,
                                    TTemps64_UTC());
        if (!hint_texto.IsEmpty() && en_suelo) hint_posicion = suelo;
      }
      break;
    }
  }
  dc->TZoomScrolls::MouseDown(Gesto(boton), p, tiempo, 0.0, 0);
}

void TVisor_QuorvGPS_Comun::MouseMove(int32_t x, int32_t y, int32_t boton, double /*tiempo*/) {
  if (dc == nullptr) return;
  TPointIG const p(x, y);
  if (boton == kBotonRotar || boton == kBotonInclinar) {
    // Mode 0 takes neither rotation nor tilt, and tilt needs mode 2. These moves return before
    // punto_lapiz is updated.
    if (dc->mode == 0) return;
    if (boton == kBotonRotar) {
      dc->TZoomScrolls::MouseMove(Gesto(boton), p, true, TZoomScrolls::kModoRotar, false);
    } else if (dc->mode == 2) {
      dc->TZoomScrolls::MouseMove(Gesto(boton), p, true, TZoomScrolls::kModoInclinar, false);
    }
    return;
  }
  punto_lapiz = p;
  if (boton == 0) return;
  // A drag only repaints as it goes. The element keeps its coordinates until MouseUp, so the write
  // lock is taken once per drag and not at each move.
  if (arrastrado != nullptr) {
    Repaint_View(false);
    return;
  }
  if (submodo_edicion == 3 && edicion2) return;
  dc->TZoomScrolls::MouseMove(Gesto(boton), p, true, 0, Inercia());
  if (dc->inertia_running != 0 || dc->IsAnimating()) Start_CPU100_Mode();
}

void TVisor_QuorvGPS_Comun::MouseUp(int32_t x, int32_t y, int32_t boton) {
  if (!lapiz_abajo) return;
  // Cleared before the dc test, so a release without a map still ends the stroke, and a second
  // release is ignored.
  lapiz_abajo = false;
  if (dc == nullptr) return;
  TPointIG const p(x, y);
  int32_t const dx = std::abs(p.x - punto_abajo.x);
  int32_t const dy = std::abs(p.y - punto_abajo.y);

  if (arrastrado != nullptr) {
    // Each axis is compared on its own: a shift equal to the tolerance on both axes leaves the
    // element in place, one pixel more on either axis moves it.
    if (dx > kToleranciaArrastre || dy > kToleranciaArrastre) {
      TPuntoCoord c;
      if (dc->PixelToCoord(p, c)) {
        // The pixel is converted before the lock is taken, so the lock is held for the move alone.
        TThreadBlockElem cerrojo(arrastrado, BlockElem_Escritura);
        arrastrado->Desplaza_a(c, punto_arrastrado);
      }
      Repaint_View(false);
    }
    arrastrado = nullptr;
    punto_arrastrado = -1;
    return;
  }

  // With no state active the tolerance is 0, so a shift of a single pixel is no tap. Here the two
  // axes are added: 3 across and 4 down count as 7.
  int32_t const tolerancia = estado != kEstadoNinguno ? kToleranciaToque : 0;
  // Called before the tap is decided, so the controller gets the end of the stroke that MouseDown
  // gave it, tap or not.
  bool const usado = dc->TZoomScrolls::MouseUp(Gesto(boton), p, tolerancia, Inercia());
  if (usado || dx + dy > tolerancia) {
    if (dc->inertia_running != 0 || dc->IsAnimating()) Start_CPU100_Mode();
    return;
  }

  // A tap.
  if (datos == nullptr || !datos->maps.Has_Maps()) return;
  TPuntoCoord suelo;
  if (!Screen_To_Ground(p, suelo)) return;
  float const altitud = datos->Get_Altitude(suelo, TPuntoCoord::kSinAltitud);
  suelo.altitud = altitud;
  TElementoGPS* const elegido = datos->seleccionado;
  // From here on a tap matters only while an element is being edited.
  if (estado != kEstadoEditando || elegido == nullptr || boton == kBotonRotar) return;

  if (submodo_edicion > 0) {
    // The arms of the cross grow with the display scale: at scale 2 they are 10 pixels long, and a
    // scale below 1 counts as 1.
    int32_t const medio = 5 * std::max(1, dc->display_scale);
    dc->SetPen(TColorIG(), 2, 0);
    dc->Line(p.x - medio, p.y, p.x + medio, p.y);
    dc->Line(p.x, p.y - medio, p.x, p.y + medio);
  }
  int64_t id = punto_seleccionado;
  TElementoGPS* const tocado = Pick_At_Point(p, id, false);

  // The point index travels to Click_Edit inside a time value. Submode 2 replaces it by the mark
  // for adding, and submode 1 replaces index 0 by the mark for no point.
  double indice = static_cast<double>(punto_seleccionado);
  if (submodo_edicion == 2) {
    indice = static_cast<double>(kPuntoAnyadir);
  } else if (submodo_edicion == 1 && punto_seleccionado == 0) {
    indice = static_cast<double>(kPuntoNinguno);
  }
  TTemps64_UTC par(indice);
  DString texto;
  bool cambio = false;
  {
    // The lock ends with this block, before the repaint and the message box, so a box left open
    // does not hold up the threads that read the element.
    TThreadBlockElem cerrojo(elegido, BlockElem_Escritura);
    cambio = elegido->Click_Edit(suelo, par, tocado, texto, dc->GetProjectionId());
  }
  // Click_Edit may have changed the index, so the selection is taken back from par even when it
  // reports no change.
  punto_seleccionado = static_cast<int64_t>(par.segundos);
  if (cambio) Repaint_View(false);
  // The element's text is shown as it stands, never read as a format.
  if (!texto.IsEmpty()) datos->MessageBox(texto.c_str(), Titulo_Programa().c_str(), 0, 0);
  RegistraComun("edit4", false);
}

void TVisor_QuorvGPS_Comun::MouseDblClick(int32_t x, int32_t y) {
  TPointIG const p(x, y);
  // One step at 0.65 enlarges the view about 1.54 times (1 / 0.65) when the zoom is made about the
  // pixel.
  ZoomWheel(1, &p, 0.65f);
}

// Returns false when the pick gives the element and point already selected. While editing, only
// the focus fields follow the pick, so the edited element stays selected. The repaint depends on
// the selected element: another point of the same element returns true without one.
bool TVisor_QuorvGPS_Comun::SetFocus_Objeto_Coords(TPointIG const& pixel, bool excluir) {
  int64_t id = indice_foco;
  TElementoGPS* const tocado = Pick_At_Point(pixel, id, excluir);
  seleccionado = tocado;
  indice_foco = id;
  TElementoGPS* const antes = datos != nullptr ? datos->seleccionado : nullptr;
  if (tocado == antes && id == punto_seleccionado) return false;
  if (estado != kEstadoEditando && datos != nullptr) {
    datos->seleccionado = tocado;
    punto_seleccionado = id;
  }
  bool const igual = (datos != nullptr ? datos->seleccionado : nullptr) == antes;
  if (!igual) Repaint_View(false);
  pixel_foco = pixel;
  return true;
}

// ---- Zoom ----

void TVisor_QuorvGPS_Comun::ZoomWheel(int32_t pasos, TPointIG const* pixel, float factor) {
  if (dc == nullptr) return;
  // A followed object keeps the view about itself until the user moves the view.
  if (pixel != nullptr && (dc->change_flags & 1) == 0 && conductor_vista != nullptr) pixel = nullptr;
  if (factor < 0.0f) factor = 0.8f;
  // Zero steps count as one, and the test at the end makes that a step out. Three steps at 0.8
  // give 0.512, so zooming in scales the view by about 1.95.
  int32_t const n = std::max(1, std::abs(pasos));
  float const paso = std::pow(factor, static_cast<float>(n));
  if (pixel != nullptr && dc->mode != 0) {
    TPuntoCoord suelo;
    if (Screen_To_Ground(*pixel, suelo)) {
      dc->Scale_View(pasos > 0 ? 1.0f / paso : paso, nullptr);
      dc->UpdateView();
      // Scaling shifts the ground that was under the pointer. Each pass measures the pixels still
      // missing and moves the view by them, stopping at 2 pixels in total. The limit of ten ends
      // the loop when the correction does not settle, and UpdateView must follow each move so that
      // the next measurement sees it.
      for (int32_t i = 0; i < 10; ++i) {
        TPointIG ahora;
        if (!dc->CoordToPixel(suelo, ahora)) break;
        TPointIG const resto = *pixel - ahora;
        if (std::abs(resto.x) + std::abs(resto.y) <= 2) break;
        dc->Move_View(vector3D(resto.x, resto.y, 0.0), false, nullptr);
        dc->UpdateView();
      }
      dc->End_Interaction(false);
      dc->MarkChanged(2);
      return;
    }
  }
  if (pasos < 1) {
    Zoom_Out_Step(pixel, false, paso, 0);
  } else {
    Zoom_In_Step(pixel, false, paso, 0);
  }
}

// ---- Keys and the map cursor ----

bool TVisor_QuorvGPS_Comun::CursorFlechas_KeyUp(int32_t tecla, int32_t tiempo) {
  if (dc == nullptr) return false;
  if (cursor_mapa != nullptr && cursor_mapa->activo) {
    if (Is_View_Empty()) return false;
    if (!cursor_mapa->Move_Key(tecla, *dc)) return false;
    TPointIG pixel(cursor_mapa->pixel_x, cursor_mapa->pixel_y);
    int64_t id = indice_foco;
    TElementoGPS* const tocado = Pick_At_Point(pixel, id, false);
    // The selection follows the cursor, except in editing, where the edited element must stay
    // selected.
    if (datos != nullptr && tocado != datos->seleccionado && estado != kEstadoEditando) {
      datos->seleccionado = tocado;
      punto_seleccionado = id;
    }
    // The cursor keeps its ground: when it comes near an edge it steps back inside and the map
    // scrolls with it.
    TRectIG const r = dc->GetClientRectV();
    TPointIG salto(0, 0);
    // In a view narrower than two margins both tests of an axis can hold, and the later one, right
    // or bottom, wins.
    if (pixel.x < r.left + kMargenCursor) salto.x = kMargenCursor;
    if (pixel.x > r.right - kMargenCursor) salto.x = -kMargenCursor;
    if (pixel.y < r.top + kMargenCursor) salto.y = kMargenCursor;
    if (pixel.y > r.bottom - kMargenCursor) salto.y = -kMargenCursor;
    if (salto.x != 0 || salto.y != 0) {
      cursor_mapa->pixel_x += salto.x;
      cursor_mapa->pixel_y += salto.y;
      dc->ScrollByPixels(salto);
      // The coordinate is read again after the scroll, from the shifted pixel, so that pixel and
      // ground agree for the next key.
      dc->PixelToCoord(TPointIG(cursor_mapa->pixel_x, cursor_mapa->pixel_y), cursor_mapa->coordenada);
    }
  } else if (dc->default_mode != TZoomScrolls::kModoRotar) {
    // A key time of 600 gives 0.5, and a negative time passes -1. Codes 37 to 40 are the Windows
    // keys left, up, right and down, and each calls the scroll named for the opposite side.
    double const fraccion = tiempo >= 0 ? static_cast<double>(tiempo) / 1200.0 : -1.0;
    switch (tecla) {
      case 37:
        dc->ScrollRight(fraccion);
        break;
      case 38:
        dc->ScrollDown(fraccion);
        break;
      case 39:
        dc->ScrollLeft(fraccion);
        break;
      case 40:
        dc->ScrollUp(fraccion);
        break;
      default:
        return false;
    }
  } else {
    // A key time of 100 gives 5.01, and a negative time gives a fixed 15. Left and right turn
    // three times as much as up and down tilt: 15.03 against 5.01.
    double const cantidad = tiempo >= 0 ? static_cast<double>(tiempo) * 0.0501 : 15.0;
    switch (tecla) {
      case 37:
        dc->Rotate_View(vector2D(-3.0 * cantidad, 0.0), false);
        break;
      case 39:
        dc->Rotate_View(vector2D(3.0 * cantidad, 0.0), false);
        break;
      case 38:
        dc->Rotate_View(vector2D(0.0, -cantidad), false);
        break;
      case 40:
        dc->Rotate_View(vector2D(0.0, cantidad), false);
        break;
      default:
        return false;
    }
  }
  Repaint_View(false);
  return true;
}

void TVisor_QuorvGPS_Comun::CursorFlechas_Click() {
  if (cursor_mapa == nullptr || !cursor_mapa->activo) return;
  int32_t const x = cursor_mapa->pixel_x;
  int32_t const y = cursor_mapa->pixel_y;
  // Press and release fall on the same pixel, so the shift is 0 and stays within the tolerance of
  // a tap. Button 0 gives the controller gesture mode -1.
  MouseDown(x, y, 0, 0.0);
  MouseUp(x, y, 0);
}

void TVisor_QuorvGPS_Comun::Toggle_Map_Cursor() {
  if (cursor_mapa == nullptr || dc == nullptr) return;
  if (cursor_mapa->activo) {
    cursor_mapa->activo = false;
  } else if (!Is_View_Empty()) {
    cursor_mapa->Center(*dc);
  }
  Update_Checks();
  Repaint_View(false);
}

// ---- Rotation ----

void TVisor_QuorvGPS_Comun::Rotate_To(float angulo) {
  if (dc == nullptr) return;
  float const actual = dc->GetRotation();
  float const d = Angle_Difference(angulo, actual);
  velocidad_rotacion = d > 0.0f ? 0.05f : -0.05f;
  // The target is kept within one turn, so that a map turned back to north reads as north-up.
  rotacion_objetivo = Angle_Difference(actual + d, 0.0f);
  dc->camera_animation = true;
  Start_CPU100_Mode();
}

void TVisor_QuorvGPS_Comun::Toggle_Track_Up() {
  if (dc == nullptr) return;
  TConfig& cfg = TConfig::Global();
  // A map turned back to north stops at 0.01 rad; the rounding of that turn does not count as rotated.
  bool const girado = std::fabs(Angle_Difference(dc->GetRotation(), 0.0f)) > kNorteArriba + 1e-4f;
  // Track-up is switched on only from a map that already points north. A map turned by hand is
  // first brought back to north, and the next call switches the mode on.
  if (static_cast<int>(cfg.TrackUp_MovingMap) == 0 && !girado) {
    cfg.TrackUp_MovingMap = 1;
  } else {
    cfg.TrackUp_MovingMap = 0;
    Rotate_To(kNorteArriba);
  }
  Update_Checks();
}

// ---- Editing ----

TRuta* TVisor_QuorvGPS_Comun::Edit_Route(TElementoGPS* elemento) {
  if (datos == nullptr || elemento == nullptr) return nullptr;
  TRuta* const ruta = datos->Find_Route(elemento);
  if (ruta == nullptr) return nullptr;
  datos->seleccionado = ruta;
  estado = kEstadoEditando;
  TBalizasBase* const lista = ruta->lista_puntos;
  // The smaller of the two counts is used, so the index fits both: counts of 5 and 4 select point
  // 3. A missing or empty list gives -1, which is no point.
  int32_t const n = lista != nullptr ? std::min(lista->Numero(), lista->balizas.Count()) : 0;
  punto_seleccionado = n - 1;
  Repaint_View(false);
  return ruta;
}

void TVisor_QuorvGPS_Comun::Delete_Selected_Point() {
  TElementoGPS* const elegido = datos != nullptr ? datos->seleccionado : nullptr;
  // Without a selected point nothing goes: counting "none" down would make the next tap append.
  if (elegido == nullptr || punto_seleccionado < 0) return;
  bool borrado = false;
  {
    TThreadBlockElem cerrojo(elegido, BlockElem_Escritura);
    borrado = elegido->Elimina_SubObjeto(static_cast<int32_t>(punto_seleccionado));
  }
  // The selection steps back to the point before the deleted one, from 3 to 2, and never falls
  // below the mark for no point. A refused deletion leaves it alone.
  if (borrado) punto_seleccionado = std::max<int64_t>(punto_seleccionado - 1, kPuntoNinguno);
  Repaint_View(false);
}

// ---- Interface sounds ----

void TVisor_QuorvGPS_Comun::Play_Interface_Sound(int32_t id) {
  struct TSonido {
    int32_t id;
    // Ends in its dot, since only "wav" is appended.
    char const* base;
    bool actual;
    TEnumTipoWav tipo;
  };
  static constexpr TSonido kSonidos[] = {{2430, "soundClick.", false, 0},
                                         {2431, "300.", true, 2},
                                         {2432, "soundMaxVelocityReached.", false, 3},
                                         {2433, "soundClick.", false, 1}};
  for (TSonido const& s : kSonidos) {
    if (s.id != id) continue;
    DString nombre = TStringNomFitx::Ret_Path_Exe();
    // Id 2431 gives "\symbols\sounds\current\300.wav" under the program's folder; 2430 and 2433
    // share one file and differ only in the type passed on.
    nombre << "\\symbols\\sounds\\" << (s.actual ? "current\\" : "") << s.base << "wav";
    TThreadPitidos::Global().Play_Wav(nombre.c_str(), false, s.tipo);
    return;
  }
}
