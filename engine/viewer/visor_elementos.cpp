// The commands of an element's context menu and of the element lists: what each does with the
// waypoint file, track, route, map, relief or mobile it was given, and the answers of their questions.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/balizas.h"
#include "engine/elements/callback_message_box.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/manager_tramos.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/gps/thread_comm.h"
#include "engine/base/unidades.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/point_reducer.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

constexpr uint32_t kFlagsInformacion = 64;
constexpr uint32_t kFlagsError = 16;
constexpr uint32_t kFlagsSiNo = 4;
// The yes/no value 4 plus 32; both kinds of question are answered with kRespuestaSi.
constexpr uint32_t kFlagsSiNoPregunta = 36;
constexpr int32_t kRespuestaSi = 6;
// A mobile's leg is never cut nor copied.
constexpr int32_t kTipoTramoMovil = 17;
constexpr int32_t kModoTramosRuta = 5;
// Smallest target passed on when making a route from a track; lower answers are raised to it.
constexpr double kObjetivoMinimoRuta = 3.0;
constexpr int32_t kMinimoPuntosReduccion = 2;
// Altitudes above this are no measurement.
constexpr float kAltitudImposible = 10000.0f;
// A timed track longer than this asks before its times are replaced.
constexpr double kDuracionMinima = 1.0;
constexpr TEnumTipoMagnitudes kMagnitudVelocidad = 3;
constexpr int32_t kModoGuardar = 3;
constexpr int32_t kTipoFicheroTrack = 0;


DString const& Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

// A whole number typed by the user; false for anything else.
bool Entero(char const* texto, long& valor) {
  // Spaces after the number are accepted and any other trailing text is not: "12 " passes, "12 m"
  // fails. The value may be overwritten even when the answer is false, so callers must test the
  // result before using it.
  if (texto == nullptr) return false;
  char* fin = nullptr;
  valor = std::strtol(texto, &fin, 10);
  if (fin == texto) return false;
  while (*fin == ' ') ++fin;
  return *fin == 0;
}

bool Real(char const* texto, double& valor) {
  if (texto == nullptr) return false;
  char* fin = nullptr;
  // strtod also accepts "nan", which the test !(valor > 0.0) in Answer_Track_Speed turns away.
  valor = std::strtod(texto, &fin);
  if (fin == texto) return false;
  while (*fin == ' ') ++fin;
  return *fin == 0;
}

}  // namespace

// ---- Lookups ----

TVolGPS* TVisor_QuorvGPS_Comun::Loaded_Track(TElementoGPS* elemento) {
  if (datos == nullptr || elemento == nullptr) return nullptr;
  // The cast is made only for an element found in the list of loaded tracks. The answer methods
  // count on this: a track closed while its question was open is no longer found and the answer is
  // dropped.
  return datos->tracks.hijos.Find(elemento) >= 0 ? static_cast<TVolGPS*>(elemento) : nullptr;
}

TRuta* TVisor_QuorvGPS_Comun::Loaded_Route(TElementoGPS* elemento) {
  if (datos == nullptr || elemento == nullptr) return nullptr;
  // Same rule as for tracks: no cast unless the element is among the loaded routes.
  return datos->rutas.hijos.Find(elemento) >= 0 ? static_cast<TRuta*>(elemento) : nullptr;
}

TMapa* TVisor_QuorvGPS_Comun::Loaded_Map(TElementoGPS* elemento) {
  if (datos == nullptr || elemento == nullptr) return nullptr;
  // A relief is the map of itself in the drawing order. Compared as elements: the element need not
  // be a map at all.
  auto& mapas = datos->maps.Loaded_Maps;
  for (int32_t i = mapas.Base(); i < mapas.Base() + mapas.Count(); ++i) {
    if (mapas.Exists(i) && static_cast<TElementoGPS*>(&mapas[i]) == elemento) return &mapas[i];
  }
  return nullptr;
}

// ---- The executor ----

bool TVisor_QuorvGPS_Comun::Execute_Element_Command(int32_t id, TElementoGPS* elemento, TElementoGPS* segundo,
                                                     char const* parametro, int32_t milisegundos) {
  // Without an element or data, the general executor gets the command with the second element in
  // its place. For the ids listed below, true means the id was taken care of, not that something
  // happened: an element of the wrong kind is passed over quietly.
  if (elemento == nullptr || datos == nullptr) return Execute_Command(id, segundo, parametro, milisegundos);
  switch (id) {
    case 751:
      Reserved_45();
      [[fallthrough]];
    case 151:
    case 282:
    case 354:
    case 451:
    case 653:
    case 851:
    case 1251:
      Show_Properties(elemento, 1);
      return true;
    case 123:
    case 157:
      Zoom_To_Element(elemento, -1.0, 100.0, false);
      return true;
    case 150:
      Show_Point_Attachment(elemento, parametro);
      return true;
    case 280:
      if (TDatosMovilMovingMap* movil = datos->Find_Mobile(elemento)) Select_Mobile(movil);
      return true;
    case 286:
      if (TDatosMovilMovingMap* movil = datos->Find_Mobile(elemento)) Go_To_Mobile(movil);
      return true;
    // Accepted without any action, so these ids do not go on to the general executor.
    case 285:
    case 375:
    case 654:
      return true;
    case 353:
      Toggle_Map_Visible(elemento);
      return true;
    case 355:
      if (TMapa* mapa = Loaded_Map(elemento)) Make_Primary_Map(mapa);
      return true;
    case 357:
    case 358: {
      TMapa* mapa = Loaded_Map(elemento);
      // An element that is not a loaded map may still be a relief, which moves in the same drawing
      // order.
      if (mapa == nullptr) mapa = datos->Find_DEM(elemento);
      if (mapa != nullptr) {
        if (id == 357) {
          datos->maps.Move_To_Draw_Back(mapa);
        } else {
          datos->maps.Move_To_Draw_Front(mapa);
        }
        Refresh_View(false, nullptr);
      }
      return true;
    }
    case 361:
      Open_Element_Map(elemento);
      return true;
    case 368:
      if (TMapa* mapa = Loaded_Map(elemento)) {
        DString error;
        mapa->Load_Image(2, error, nullptr, 0, nullptr, nullptr);
      }
      return true;
    case 374:
    case 581:
    case 752:
      Reserved_45();
      Save_Element_Of_Viewer(elemento, false);
      return true;
    case 582:
    case 753:
      Reserved_45();
      Save_Element_As(elemento, false);
      return true;
    case 580:
      if (elemento->Modificado()) Save_Element(TCallbackMessageBox::Global(), *elemento);
      return true;
    case 403:
    case 406:
    case 407:
      // These ids act on the element itself, not on the second one as in the default case, and the
      // general executor's answer is ignored.
      Execute_Command(id, elemento, parametro, milisegundos);
      return true;
    case 453:
      if (elemento->Tipo_Obj() == TipoObj_Baliza) {
        // The type test has to come before the cast; the lookup then gives the held waypoint or
        // null, and null starts no navigation.
        TBaliza* baliza = datos->Find_Held_Waypoint(static_cast<TBaliza*>(elemento));
        if (baliza != nullptr) Moving_Map_Goto_Waypoint(baliza, nullptr, false, 0);
      }
      return true;
    case 454:
    case 756:
    case 855:
      Send_To_GPS(elemento);
      return true;
    case 758:
      if (TVolGPS* track = Loaded_Track(elemento)) Play_Track(track);
      return true;
    case 761:
      if (TVolGPS* track = Loaded_Track(elemento)) Play_Track_From_Point(track, std::max(Selected_Point_Of(track), 0));
      // With no selected point on this track the index is -1, and playing starts from point 0.
      return true;
    case 767:
      Show_Track_Sections(elemento);
      return true;
    case 850: {
      // A route is tried before a track; either can be followed, from its selected point or from
      // the start.
      TTrackRutaBase* linea = Loaded_Route(elemento);
      if (linea == nullptr) linea = Loaded_Track(elemento);
      if (linea != nullptr) Follow_Route_From(linea, std::max(Selected_Point_Of(elemento), 0), true);
      return true;
    }
    case 853:
      Follow_Element_Route(elemento);
      return true;
    case 868: {
      TPuntoCoord posicion;
      DString nombre;
      if (Selected_Point_Position(elemento, posicion, nombre)) Moving_Map_Goto_Position(posicion, nombre.c_str());
      return true;
    }
    case 1609:
      Delete_Selected_Point();
      return true;
    case 2202:
      if (TVolGPS* track = Loaded_Track(elemento)) {
        DString mensaje;
        bool hecho = false;
        {
          // The inner block ends the clock object before the result message is shown, so it does
          // not last while the user reads.
          TRelojTierra espera(true);
          hecho = datos->Set_Track_Altitudes(*track, mensaje, true);
        }
        Refresh_View(false, nullptr);
        datos->MessageBox(mensaje.c_str(), Titulo().c_str(), hecho ? kFlagsInformacion : kFlagsError, 0);
      }
      return true;
    case 2215:
      if (TVolGPS* track = Loaded_Track(elemento)) {
        // The user is asked about the signature first; a refusal leaves the times untouched
        // because the second call is then not made.
        if (datos->Confirm_Cancel_Signature(*track, false) && Recompute_Track_Times(*track)) {
          Refresh_View(false, nullptr);
        }
      }
      return true;
    case 597:
      elemento->flags |= TElementoGPS::kFlagVisible;
      elemento->Visible_Modificado();
      Refresh_View(false, nullptr);
      return true;
    case 598:
      Delete_File_Disk(elemento);
      return true;
    case 599:
      Rename_Element(elemento);
      return true;
    case 650:
      Close_Relief(elemento);
      return true;
    case 750:
    case 852:
      Close_Element(elemento);
      return true;
    case 754:
      if (TVolGPS* track = Loaded_Track(elemento)) {
        // The subject is stored before the question is asked. The reply comes back through
        // Answer_Route_From_Track, which recognises it by the pending kind passed here.
        sujeto_pendiente = track;
        Ask_Input_Text(TIdiomaDefGPS::Texto('J', 36).c_str(), Titulo().c_str(), DString("10"),
                       kPendienteRutaDeTrack, 0);
      }
      return true;
    case 768:
      // Works on the selected track and not on the element given, because the point index belongs
      // to the selection.
      if (TVolGPS* track = Loaded_Track(seleccionado)) {
        if (datos->Confirm_Cancel_Signature(*track, false) && track->New_Segment_At(indice_punto_seleccionado)) {
          Refresh_View(false, nullptr);
          if (dc != nullptr) dc->Repaint(nullptr);
        }
      }
      return true;
    case 769:
      Delete_Selected_Segment(elemento);
      return true;
    case 786: {
      // The children are collected into a separate list first, so closing them does not change the
      // list being walked.
      VectorP<TElementoGPS> hijos(0, 10, false);
      elemento->ObtenHijos(hijos);
      Close_Elements(hijos);
      return true;
    }
    case 788:
      Save_Subtrack(elemento);
      return true;
    case 854:
      if (TRuta* ruta = Loaded_Route(elemento)) {
        ruta->Invert();
        Notify_Data_Modified(ruta);
        if (dc != nullptr) dc->Repaint(nullptr);
      }
      return true;
    case 861:
      if (TRuta* ruta = Loaded_Route(elemento)) Track_From_Route(ruta);
      return true;
    case 866:
      if (TRuta* ruta = Loaded_Route(elemento)) {
        ruta->flags &= ~TElementoGPS::kFlagVacio;
        Save_Element_As(ruta, false);
      }
      return true;
    case 2206:
      if (TVolGPS* track = Loaded_Track(elemento)) {
        if (datos->Confirm_Cancel_Signature(*track, false)) {
          track->Trim_Stationary_Ends(false);
          Refresh_View(false, nullptr);
          datos->MessageBox(TIdiomaDefGPS::Texto('I', 120).c_str(), Titulo().c_str(),
                            kFlagsInformacion, 0);
        }
      }
      return true;
    case 2207:
      if (TVolGPS* track = Loaded_Track(elemento)) {
        DString defecto;
        // The default is the current number of points. Accepting it unchanged leaves the track as
        // it is, since Answer_Reduce_Track refuses any target that is not smaller.
        defecto.strcatnum(track->Num_Points());
        sujeto_pendiente = track;
        Ask_Input_Text(TIdiomaDefGPS::Texto('I', 232).c_str(), Titulo().c_str(), defecto,
                       kPendienteReducirTrack, 0);
      }
      return true;
    case 2208:
      Ask_Track_Speed(elemento);
      return true;
    case 2209:
      if (TVolGPS* track = Loaded_Track(elemento)) {
        Clean_Track(*track);
        Refresh_View(false, nullptr);
      }
      return true;
    case 2601:
    case 2602: {
      TElementoGPS* padre = elemento->GetPadre();
      // Id 2601 moves the element one place towards the start and 2602 one towards the end. The
      // view is refreshed only if the parent really moved it.
      if (padre != nullptr && padre->Desplaza_Orden_hijo(elemento, id == 2601 ? -1 : 1)) {
        Refresh_View(false, nullptr);
        if (dc != nullptr) dc->Repaint(nullptr);
      }
      return true;
    }
    default:
      // Unlisted ids go on with the second element, not with the one the menu was opened on.
      return Execute_Command(id, segundo, parametro, milisegundos);
  }
}

// ---- Handlers ----

void TVisor_QuorvGPS_Comun::Select_Mobile(TDatosMovilMovingMap* movil) {
  if (datos == nullptr || movil == nullptr) return;
  // Read before the selection, after which this mobile would be the current one in each case and
  // the view would never be centred.
  bool const ya_actual = datos->flota.Get_Current_Mobile() == movil;
  datos->flota.Select_Mobile(movil);
  datos->seleccionado = movil;
  // The selection is kept both in the data and in the viewer; the two are set together.
  seleccionado = movil;
  // While the view follows the current mobile it comes to this one by itself.
  if (centrado_pausado && !ya_actual && movil->hay_posicion_vista && dc != nullptr) {
    dc->CenterOn(movil->posicion_vista, dc->zoom_scale);
  }
  if (dc != nullptr) dc->Repaint(nullptr);
}

void TVisor_QuorvGPS_Comun::Toggle_Map_Visible(TElementoGPS* elemento) {
  TMapa* mapa = Loaded_Map(elemento);
  if (mapa == nullptr) return;
  if (mapa->Is_Catalogue_Entry()) {
    mapa->flags ^= TElementoGPS::kFlagVisible;
    mapa->Visible_Modificado();
  }
  Close_Map_Of_View(mapa);
}

void TVisor_QuorvGPS_Comun::Close_Relief(TElementoGPS* elemento) {
  if (datos == nullptr) return;
  // Selection and replay are let go before the element is deleted, so neither is left pointing at
  // it.
  datos->seleccionado = nullptr;
  datos->track_replay = nullptr;
  Delete_Element(elemento);
  Refresh_View(false, nullptr);
  if (dc != nullptr) dc->Repaint(nullptr);
}

void TVisor_QuorvGPS_Comun::Delete_Selected_Segment(TElementoGPS* elemento) {
  if (datos == nullptr || elemento == nullptr || elemento->tipo_obj == kTipoTramoMovil) return;
  TVolGPS* track = Loaded_Track(elemento);
  TDatosMovilMovingMap* movil = datos->Find_Mobile(elemento);
  // The element may be a mobile instead of a track; then the track it is recording is the one cut.
  if (track == nullptr && movil != nullptr) track = movil->track;
  if (track == nullptr || indice_punto_seleccionado < 0) return;
  // Asked only once there is a track and a selected point, so the user is not questioned about a
  // deletion that could not happen.
  if (datos->MessageBox(TIdiomaDefGPS::Texto('I', 215).c_str(), Titulo().c_str(),
                        kFlagsSiNoPregunta, 0) != kRespuestaSi) {
    return;
  }
  // A track in use by a mobile is cut through the mobile, any other directly.
  if (movil != nullptr && movil->track == track) {
    movil->Delete_Track_Segment(indice_punto_seleccionado);
  } else {
    track->Delete_Segment(indice_punto_seleccionado);
  }
  Refresh_View(false, nullptr);
}

void TVisor_QuorvGPS_Comun::Save_Subtrack(TElementoGPS* elemento) {
  if (elemento == nullptr || elemento->tipo_obj == kTipoTramoMovil) return;
  TVolGPS* track = Loaded_Track(elemento);
  if (track == nullptr) return;
  int32_t const n = track->Num_Points();
  int32_t const sel = indice_punto_seleccionado;
  // The selection index may belong to another line or be -1, so it is checked against this track
  // before use.
  if (sel < 0 || sel >= n) return;
  int32_t primero = -1;
  // The piece runs between two points with extras. With such points at 4, 10 and 20, selecting 9
  // gives 4 to 10, while selecting 10 gives 10 to 20, because the backward search includes the
  // selected point and the forward one starts after it.
  for (int32_t i = sel; i >= 0; --i) {
    TPuntVol* p = track->Point(i);
    if (p != nullptr && p->Has_Extras()) {
      primero = i;
      break;
    }
  }
  int32_t ultimo = -1;
  // The test on primero skips this search when no start was found.
  for (int32_t i = sel + 1; primero >= 0 && i < n; ++i) {
    TPuntVol* p = track->Point(i);
    if (p != nullptr && p->Has_Extras()) {
      ultimo = i;
      break;
    }
  }
  // At least one point must lie between the ends: 4 to 6 is accepted, 4 to 5 is not.
  if (primero < 0 || ultimo < 0 || ultimo - primero < 2) return;
  // Lives until the answer, which the request gives in place.
  TVolGPS parte(nullptr);
  if (!parte.Copy_From(*track, primero, ultimo)) return;
  // The copied piece has its derived data worked out anew for its own range before it is saved.
  parte.Recalculate(true);
  TStringNomFitx nombre(track->nom.c_str());
  // The proposed name keeps the track's folder and adds a suffix: "paseo.gpx" becomes
  // "paseo_subtrack.TRK".
  DString base = track->nom.nom_fitx_sinext();
  base += "_subtrack";
  nombre.Set_nom_fitx_sinext(base.c_str());
  nombre.Cambia_Ext("TRK");
  parte.nom = nombre;
  parte.flags &= ~TElementoGPS::kFlagVacio;
  if (!TOpenFileNameQuorv::Ask_Host(kTipoFicheroTrack, nombre, kModoGuardar,
                                    TIdiomaDefGPS::Texto('H', 93).c_str(), nullptr, nullptr, 0, 0)) {
    return;
  }
  // The dialog writes the user's choice into nombre, which replaces the proposed name. If the
  // dialog is cancelled, the piece is simply discarded.
  parte.nom = nombre;
  Save_Element(TCallbackMessageBox::Global(), parte);
}

TVolGPS* TVisor_QuorvGPS_Comun::Track_From_Route(TRuta* ruta) {
  if (datos == nullptr || ruta == nullptr) return nullptr;
  // Naming the parent here does not put the track in its list; Add_Child does that further down.
  // Until then this method owns it, so both failure paths delete it.
  auto* track = new TVolGPS(&datos->tracks);
  DString nombre("Track from ");
  nombre += ruta->nom.nom_fitx_sinext();
  nombre += ".trk";
  track->nom = nombre.c_str();
  if (!datos->Track_From_Route(*track, *ruta)) {
    delete track;
    return nullptr;
  }
  if (datos->Find_Element_By_File(track->nom.c_str()) != nullptr) {
    // A track of that name is loaded already: it stays, and so does the user's work in it.
    delete track;
    return nullptr;
  }
  // From here on the loaded tracks hold the new one, and the pointer returned is only a reference
  // to it.
  datos->tracks.Add_Child(track, -1);
  Refresh_View(false, nullptr);
  track->TeModifique();
  track->flags |= TElementoGPS::kFlagVacio;
  return track;
}

void TVisor_QuorvGPS_Comun::Answer_Route_From_Track(char const* texto) {
  // A reply counts only while its own question is open. The pending kind is cleared before the
  // text is read, so a second reply is ignored and a text that is not a number uses the question
  // up.
  if (tipo_pendiente != kPendienteRutaDeTrack) return;
  tipo_pendiente = 0;
  // Looked up again, because the track may have been closed since the question was asked.
  TVolGPS* track = Loaded_Track(static_cast<TElementoGPS*>(sujeto_pendiente));
  long valor = 0;
  if (track == nullptr || !Entero(texto, valor)) return;
  // 10 stays 10, while 1, 0 or a negative number becomes 3.
  double const objetivo = valor < 3 ? kObjetivoMinimoRuta : static_cast<double>(valor);
  datos->Route_From_Track(*track, kModoTramosRuta, objetivo);
  Refresh_View(false, nullptr);
  if (dc != nullptr) dc->Repaint(nullptr);
}

void TVisor_QuorvGPS_Comun::Answer_Reduce_Track(char const* texto) {
  if (tipo_pendiente != kPendienteReducirTrack) return;
  tipo_pendiente = 0;
  TVolGPS* track = Loaded_Track(static_cast<TElementoGPS*>(sujeto_pendiente));
  long valor = 0;
  if (track == nullptr || !Entero(texto, valor)) return;
  // For a track of 100 points the accepted answers are 2 to 99; outside that range nothing changes
  // and no message is shown.
  if (valor < kMinimoPuntosReduccion || valor >= track->Num_Points()) return;
  // The source works on the track itself, so the reduction happens in place and not on a copy.
  TReduceSource fuente(track);
  TPointReducer reductor(fuente);
  reductor.Reduce(static_cast<int32_t>(valor));
  Refresh_View(false, nullptr);
}

void TVisor_QuorvGPS_Comun::Ask_Track_Speed(TElementoGPS* elemento) {
  TVolGPS* track = Loaded_Track(elemento);
  if (track == nullptr) return;
  // Only a track that has times and lasts longer than the minimum has something to lose, so only
  // then is this question asked. A refusal stops here, before the question about the signature.
  if (!track->sin_tiempos && track->Duration() > kDuracionMinima) {
    if (datos->MessageBox(TIdiomaDefGPS::Texto('I', 223).c_str(), Titulo().c_str(), kFlagsSiNo,
                          0) != kRespuestaSi) {
      return;
    }
  }
  if (!datos->Confirm_Cancel_Signature(*track, false)) return;
  DString defecto;
  defecto.strcatnum(track->Num_Points());
  sujeto_pendiente = track;
  Ask_Input_Text(TIdiomaDefGPS::Texto('E', 5).c_str(), Titulo().c_str(), defecto,
                 kPendienteVelocidadTrack, 0);
}

void TVisor_QuorvGPS_Comun::Answer_Track_Speed(char const* texto) {
  if (tipo_pendiente != kPendienteVelocidadTrack) return;
  tipo_pendiente = 0;
  TVolGPS* track = Loaded_Track(static_cast<TElementoGPS*>(sujeto_pendiente));
  double valor = 0.0;
  // Written as a negated comparison so that a NaN is refused along with zero and negative numbers.
  if (track == nullptr || !Real(texto, valor) || !(valor > 0.0)) return;
  // The number is typed in the user's own unit and converted before use; the result is tested
  // again because the conversion could still yield nothing usable.
  double const metrico = Unidades_Engine().Convierte_a_Metrico(valor, kMagnitudVelocidad);
  if (!(metrico > 0.0)) return;
  // The new times start at the present moment, unlike Recompute_Track_Times, which keeps the
  // track's own start.
  track->Set_Times_From(TTemps64_UTC(Reloj_UTC_Ahora()), metrico);
  Refresh_View(false, nullptr);
}

void TVisor_QuorvGPS_Comun::Clean_Track(TVolGPS& track) {
  std::vector<int32_t> malos;
  track.Find_Spikes(malos);
  TReduceSource fuente(&track);
  // Removed from the highest index down, because each removal shifts the points after it: with 3
  // and 7, taking 3 first would make 7 point at the wrong one. This needs Find_Spikes to deliver
  // its indices in ascending order.
  for (auto i = malos.rbegin(); i != malos.rend(); ++i) fuente.Remove_Point(*i);
  for (int32_t i = 0; i < track.Num_Points(); ++i) {
    TPuntVol* p = track.Point(i);
    // Only the altitude is discarded; the point and its place stay in the track.
    if (p != nullptr && p->posicion.altitud > kAltitudImposible) p->posicion.altitud = TPuntoCoord::kSinAltitud;
  }
  track.TeModifique();
  // Recalculated last, once points and altitudes have their final values.
  track.Recalculate(true);
}

// ---- Points, playing, sending and sections ----

int32_t TVisor_QuorvGPS_Comun::Selected_Point_Of(TElementoGPS const* linea) const {
  // The selected index means something only for the selected element. Any other line gets -1,
  // which callers either test for or raise to 0.
  if (linea == nullptr || linea != seleccionado) return -1;
  return indice_punto_seleccionado;
}

void TVisor_QuorvGPS_Comun::Show_Point_Attachment(TElementoGPS* elemento, char const* parametro) {
  TContenedor* contenedor = nullptr;
  // A selected point of a loaded track takes precedence over the element given, which is
  // considered only when there is no such point.
  TVolGPS* track = Loaded_Track(seleccionado);
  int32_t const punto = Selected_Point_Of(track);
  if (track != nullptr && punto >= 0) {
    TThreadBlockElem bloqueo(track, BlockElem_Lectura);
    if (TPuntVol* p = track->Point(punto)) {
      contenedor = p->adjuntos;
      // The point's own attachments come first; if it has none, those of its stretch are used.
      if ((contenedor == nullptr || contenedor->ficheros.Count() == 0) && p->tramo != nullptr) {
        contenedor = p->tramo->adjuntos;
      }
    }
  } else if (elemento != nullptr && elemento->Tipo_Obj() == TipoObj_Baliza) {
    contenedor = elemento->GetContenedor(-1);
  }
  if (contenedor == nullptr || contenedor->ficheros.Count() == 0) return;
  int32_t indice = kAdjuntosTodos;
  if (parametro != nullptr && parametro[0] != '\0') {
    VectorP<TFitxCont>& ficheros = contenedor->ficheros;
    for (int32_t i = ficheros.Base(); i < ficheros.Base() + ficheros.Count(); ++i) {
      if (!ficheros.Exists(i)) continue;
      DString const nombre(ficheros[i].nom.c_str());
      // The parameter may match either the whole stored name or the nom_fitx_ext form. The first
      // match wins, and without a match the index stays at kAdjuntosTodos.
      if (nombre == parametro || DString(ficheros[i].nom.nom_fitx_ext()) == parametro) {
        indice = i;
        break;
      }
    }
  }
  // The attachment viewer tells its own failures.
  Open_Attachment(contenedor, 0, indice);
}

void TVisor_QuorvGPS_Comun::Send_To_GPS(TElementoGPS* elemento) {
  if (datos == nullptr || elemento == nullptr) return;
  // The lookups run in order and each is made only if the earlier ones failed, so at most one of
  // the four pointers is set.
  TRuta* ruta = Loaded_Route(elemento);
  TVolGPS* track = ruta == nullptr ? Loaded_Track(elemento) : nullptr;
  TBalizas* fichero = ruta == nullptr && track == nullptr ? datos->Find_Waypoint_File(elemento) : nullptr;
  TBaliza* baliza = nullptr;
  if (ruta == nullptr && track == nullptr && fichero == nullptr && elemento->Tipo_Obj() == TipoObj_Baliza) {
    baliza = datos->Find_Held_Waypoint(static_cast<TBaliza*>(elemento));
  }
  // Tested before the live link is stopped, so an element that cannot be sent does not interrupt
  // it.
  if (ruta == nullptr && track == nullptr && fichero == nullptr && baliza == nullptr) return;
  // The transfer owns the serial port while the live link is down.
  bool const vivo = Stop_Live_Sources();
  try {
    if (ruta != nullptr) {
      datos->Upload_Route(*ruta);
    } else if (track != nullptr) {
      datos->Comm_GPS().Upload_Tracks(*track);
    } else if (fichero != nullptr) {
      datos->Comm_GPS().Upload_Waypoints(*fichero);
    } else {
      // The upload takes a whole waypoint file, so a single waypoint travels as a copy inside a
      // temporary one. The original stays in its own file.
      TBalizas copias(nullptr);
      auto* copia = new TBaliza(&copias);
      *copia = *baliza;
      if (copias.Insert_Waypoint(copia, -1, false) < 0) {
        // A copy that was not accepted still belongs to this method.
        delete copia;
      } else {
        datos->Comm_GPS().Upload_Waypoints(copias);
      }
    }
  } catch (...) {
    // The link is brought back before the exception goes on; the same call after the block serves
    // the normal path.
    if (vivo) Restart_MovingMap();
    throw;
  }
  if (vivo) Restart_MovingMap();
}

void TVisor_QuorvGPS_Comun::Go_To_Mobile(TDatosMovilMovingMap* movil) {
  if (datos == nullptr || movil == nullptr) return;
  TPuntoCoord posicion;
  // The position last shown in the view is preferred; the mobile is asked for its own only when
  // there is none.
  if (movil->hay_posicion_vista) {
    posicion = movil->posicion_vista;
  } else {
    movil->Current_Position(posicion, 3, false, false);
  }
  TBaliza* objetivo = nullptr;
  {
    // A write lock, because the target waypoint may be created here. Each mobile gets one on first
    // use and later calls move that same one.
    TThreadBlockElem bloqueo(movil, BlockElem_Escritura);
    if (movil->objetivo_propio == nullptr) {
      movil->objetivo_propio = new TBaliza(movil);
      movil->objetivo_propio->nom = movil->nombre.IsEmpty() ? movil->nom.c_str() : movil->nombre.c_str();
    }
    objetivo = movil->objetivo_propio;
  }
  // A mobile that heads for the place reads it on its reader's thread: it lets go before the place moves.
  datos->flota.Forget_Element(objetivo);
  objetivo->posicion = posicion;
  datos->flota.Go_To_Waypoint(objetivo);
}

void TVisor_QuorvGPS_Comun::Show_Track_Sections(TElementoGPS* elemento) {
  TVolGPS* track = Loaded_Track(elemento);
  if (track == nullptr) return;
  // The page is shared between calls, so it is asked for again with this track and the currently
  // selected point each time.
  TManagerTramos& pagina = TManagerTramos::Get_Shared(track, indice_punto_seleccionado, false);
  // Drops any question still open, so a late reply to it is not applied.
  tipo_pendiente = 0;
  Show_Properties(&pagina, 0);
}

bool TVisor_QuorvGPS_Comun::Selected_Point_Position(TElementoGPS* elemento, TPuntoCoord& posicion,
                                                     DString& nombre) {
  // With no selected point on this element, its first point is used.
  int32_t const punto = std::max(Selected_Point_Of(elemento), 0);
  if (TRuta* ruta = Loaded_Route(elemento)) {
    // The index is checked against the route's present number of waypoints, since Waypoint gives a
    // reference and not a pointer that could be tested.
    if (ruta->lista_puntos == nullptr || punto >= ruta->lista_puntos->Numero()) return false;
    TBaliza const& b = ruta->lista_puntos->Waypoint(punto);
    posicion = b.posicion;
    nombre = b.nom.c_str();
    return true;
  }
  TVolGPS* track = Loaded_Track(elemento);
  if (track == nullptr) return false;
  // Held until the return, so the point cannot change while its position is copied.
  TThreadBlockElem bloqueo(track, BlockElem_Lectura);
  TPuntVol* p = track->Point(punto);
  if (p == nullptr) return false;
  posicion = p->posicion;
  nombre = track->nom.nom_fitx_sinext();
  return true;
}

// Spreads the times anew while keeping the start and the average speed. It returns false, with
// nothing changed, when there are fewer than two points, no times, no positive duration or no
// length.
bool TVisor_QuorvGPS_Comun::Recompute_Track_Times(TVolGPS& track) {
  int32_t const n = track.Num_Points();
  if (n < 2) return false;
  TPuntVol* primero = track.Point(0);
  TPuntVol* ultimo = track.Point(n - 1);
  if (primero == nullptr || ultimo == nullptr) return false;
  double const duracion = ultimo->tiempo - primero->tiempo;
  // Written so that a NaN duration is refused too; this also rules out a division by zero below.
  if (track.Has_No_Times() || !(duracion > 0.0)) return false;
  double largo = 0.0;
  TPuntVol* anterior = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    TPuntVol* p = track.Point(i);
    if (p == nullptr) continue;
    // Missing points are skipped and the distance is taken from the last one present. A negative
    // result counts as 0 and cannot shorten the total.
    if (anterior != nullptr) largo += std::max(0.0, static_cast<double>(p->posicion.Distance(anterior->posicion, 1)));
    anterior = p;
  }
  if (!(largo > 0.0)) return false;
  // The speed is total length over total duration: a length of 6000 and a duration of 600 give 10.
  track.Set_Times_From(TTemps64_UTC(primero->tiempo), largo / duracion);
  return true;
}
