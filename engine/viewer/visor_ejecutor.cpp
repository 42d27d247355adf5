// The common command executor: one decision over the command id that every menu item, key binding and
// program-interface command reaches once the device viewer has taken its own ids.

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/map_cursor.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// Index of the rotation prompt within the 'K' group of language texts; case 116 looks it up at the
// moment of asking, so no translated string is kept here.
constexpr int kLineaPideRotacion = 39;
// Code handed to Ask_Input_Text together with the rotation question. The executor ignores any
// result of that call and returns at once, so the typed angle is not applied in this function. It
// has to stay different from kPendienteDepuracion, the code of the other question asked here.
constexpr int32_t kPendienteRotacion = 28;
constexpr int32_t kPendienteDepuracion = 44;
constexpr double kGradosPorRadian = 57.295776;

// 0 becomes 1, anything else 0.
template <class T>
void Invierte(T& ajuste) {
  ajuste = (static_cast<int>(ajuste) == 0) ? 1 : 0;
}

// Separate from Invierte because these settings are wrapped in TboolConfig: the value is read
// through an explicit bool conversion and its negation is assigned back through the wrapper.
void Invierte_Bool(TboolConfig& ajuste) { ajuste = !static_cast<bool>(ajuste); }

// The settings the moving objects' readers see are republished after every change of one, so that a
// fix never reads a half-written profile.
void Publica_Ajustes_Moviles() { TDatosMovilMovingMap::Refresh_Settings(TConfig::Global()); }

}  // namespace

void TVisor_QuorvGPS_Comun::Repaint_Command() { Repaint_View(true); }

// Returns true when the id belongs to this switch, even if the command had nothing to act on, for
// example with no document, no current mobile or no map. Only the default branch returns false, so
// a caller can use the result to tell an unknown id from a handled one, but not to learn whether
// anything changed. The parameter, element and milliseconds are used by some cases and ignored by
// the rest.
bool TVisor_QuorvGPS_Comun::Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro,
                                            int32_t milisegundos) {
  TConfig& c = TConfig::Global();
  // Null either when there is no document or when the fleet has no current mobile. A non-null
  // movil therefore proves that datos is non-null too, which case 2466 relies on when it tests
  // movil alone.
  TDatosMovilMovingMap* movil = datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr;
  switch (id) {
    // ---- View and map display ----
    case 101:
    case 1324:
    case 102:
    case 1325: {
      // Declared outside the if because punto keeps its address until the zoom call below; moving
      // it inside the block would leave a dangling pointer. Without an active map cursor punto
      // stays null and the zoom step receives no anchor point.
      TPointIG cursor;
      TPointIG const* punto = nullptr;
      if (cursor_mapa != nullptr && cursor_mapa->activo) {
        cursor = TPointIG{cursor_mapa->pixel_x, cursor_mapa->pixel_y};
        punto = &cursor;
      }
      if (id == 101 || id == 1324) {
        Zoom_In_Step(punto, true, -1.0f, milisegundos);
      } else {
        Zoom_Out_Step(punto, true, -1.0f, milisegundos);
      }
      return true;
    }
    case 104:
      Set_Stylus_Mode(1);
      return true;
    case 105:
      Set_Stylus_Mode(2);
      return true;
    case 142:
      Set_Stylus_Mode(5);
      return true;
    case 112:
    case 269:
      Set_3D_Mode(parametro);
      return true;
    case 129:
      Set_Night_Vision(parametro);
      return true;
    case 166:
      Apply_Night_Vision();
      return true;
    case 130:
      Toggle_Map_Cursor();
      return true;
    case 132:
    case 133:
    case 134:
    case 135: {
      // Indexed by id minus 132, so the table order must follow the case labels: 132 sends 38
      // (up), 133 sends 40 (down), 134 sends 37 (left) and 135 sends 39 (right), the usual arrow
      // key codes.
      static constexpr int32_t kTeclas[] = {38, 40, 37, 39};
      CursorFlechas_KeyUp(kTeclas[id - 132], milisegundos);
      return true;
    }
    case 158:
    case 159:
    case 160:
    case 161: {
      // Diagonal moves are made of two key releases, a vertical one and then a horizontal one,
      // both picked by id minus 158. Id 160, for instance, takes index 2 and sends 38 and then 39,
      // that is up and right.
      static constexpr int32_t kVerticales[] = {38, 40, 38, 40};
      static constexpr int32_t kHorizontales[] = {37, 37, 39, 39};
      CursorFlechas_KeyUp(kVerticales[id - 158], milisegundos);
      CursorFlechas_KeyUp(kHorizontales[id - 158], milisegundos);
      return true;
    }
    case 145:
    case 146:
    case 1326:
    case 1327:
    case 1336:
    case 1337:
    case 1344:
    case 1345:
    case 1357:
    case 1358:
      Rotate_Tilt_Step(id, milisegundos);
      return true;
    case 221:
      Toggle_Track_Up();
      return true;
    case 323:
      if (dc != nullptr) {
        TRectIG const r = dc->GetMapRect();
        Open_Catalogue_Map_For_Area(TPointIG{r.left, r.top}, TPointIG{r.right, r.bottom}, -1.0f);
      }
      return true;
    case 1609:
      Delete_Selected_Point();
      return true;
    case 107:
      Invierte_Bool(c.Ver_Hints_Mapa);
      Update_Checks();
      return true;
    case 116: {
      double const rotacion = dc != nullptr ? dc->GetRotation() : 0.0;
      DString defecto;
      // The rotation is held in radians and offered in whole degrees, with the cast dropping the
      // fraction: 0.5 gives 28.65 and the box opens with 28. With no drawing context the
      // suggestion is 0.
      defecto.strcatnum(static_cast<int32_t>(rotacion * kGradosPorRadian));
      Ask_Input_Text(TIdiomaDefGPS::Texto('K', kLineaPideRotacion).c_str(), TIdiomaDefGPS::Texto('E', 1).c_str(),
                     defecto, kPendienteRotacion, 0);
      return true;
    }
    case 117:
      Invierte_Bool(c.Pintar_mapas_halftone);
      Repaint_Command();
      Update_Checks();
      return true;
    case 119:
      Zoom_To_Map_Scale(2.0);
      return true;
    case 120:
      Zoom_To_Map_Scale(1.0);
      return true;
    case 121:
      Zoom_To_Map_Scale(0.5);
      return true;
    case 122:
      Zoom_To_Map_Scale(0.25);
      return true;
    case 124:
      Zoom_To_Map_Scale(0.75);
      return true;
    case 176:
      // The one-shot paint-timing run of the next repaint.
      test_pintado = !test_pintado;
      return true;
    case 270:
      Invierte(c.Autozoom_MovingMap);
      // Publishing comes after the flip; in the opposite order the mobiles' readers would keep the
      // previous value until some later change published again.
      Publica_Ajustes_Moviles();
      return true;
    case 276:
      Toggle_OnRoad_Mode();
      return true;
    case 308:
      Invierte_Bool(c.DrawMapsShadingRelief);
      // The relief images are released between the flip and the repaint, so that the repaint does
      // not draw from images made under the previous shading setting.
      if (datos != nullptr) datos->relieves.Release_Images();
      Repaint_Command();
      return true;
    case 329:
      Invierte_Bool(c.Pintar_RecuadrosMapas);
      Repaint_Command();
      Notify_Data_Modified(nullptr);
      return true;
    case 330:
    case 331:
      if (dc != nullptr && cjto_charts != nullptr) {
        TRectIG const r = dc->GetMapRect();
        TPuntoCoord centro;
        // The map is looked up under the middle pixel of the map rectangle, so a span from 0 to
        // 800 uses 400. If that pixel has no coordinate nothing is opened, yet the command still
        // counts as handled. Ids 330 and 331 differ only in the selector passed on, 3 or 4.
        if (dc->PixelToCoord(TPointIG{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, centro)) {
          TStringNomFitx nombre;
          Open_Catalogue_Map_At(centro, -1.0f, false, nombre, id == 330 ? 3 : 4, nullptr);
        }
      }
      return true;
    case 335:
      Toggle_Top_Map();
      Repaint_Command();
      return true;
    case 333:
      // Sending the first drawn map to the back changes the order only when there is another one
      // to come forward, so with fewer than two maps the view is not refreshed either.
      if (cjto_charts != nullptr && cjto_charts->Drawn_Maps.Count() >= 2) {
        cjto_charts->Move_To_Draw_Back(cjto_charts->Get_First_Drawn_Map());
        Refresh_View(false, nullptr);
      }
      return true;
    case 652:
      Invierte_Bool(c.Pintar_Grid_Todo__DEM);
      Repaint_Command();
      return true;
    case 1306:
      Invierte(c.Shading);
      Repaint_Command();
      return true;
    case 1310: {
      int32_t const modo = c.RenderMode_3D;
      // Cycles 0 or 1 to 2, then 3, 4, 5 and back to 0. Mode 1 is accepted as a starting point but
      // this command never selects it, and a stored value outside 0 to 5 also falls back to 0.
      c.RenderMode_3D = (modo == 0 || modo == 1) ? 2 : (modo >= 2 && modo < 5) ? modo + 1 : 0;
      Repaint_Command();
      return true;
    }

    // ---- Moving map, tracks and navigation ----
    case 202:
      Toggle_Track_Recording(parametro);
      return true;
    case 203:
      if (movil != nullptr) movil->Split_Recording_Track();
      Repaint_Command();
      return true;
    case 204:
      if (movil != nullptr) movil->Delete_Last_Segment();
      Repaint_Command();
      return true;
    case 209:
    case 210:
      if (movil != nullptr) movil->Start_Track_Segment();
      Repaint_Command();
      return true;
    case 205:
      Mark_Position(false);
      return true;
    case 2523:
      Mark_Position(true);
      return true;
    case 215:
      // A mark needs an active fleet as well as a mobile. The position is then checked for
      // plausibility, so an unusable one adds no waypoint, although the view is still repainted.
      if (datos != nullptr && movil != nullptr && datos->flota.Is_Active()) {
        TPuntoCoord posicion;
        movil->Current_Position(posicion, 0, true, false);
        if (posicion.Is_Plausible()) datos->Get_User_Waypoints().New_Waypoint_At(dc, posicion, parametro);
        Repaint_Command();
      }
      return true;
    case 206:
      // Ids 206 and 231 share one field with three values, so their choices exclude each other.
      // From 2, this command goes to 1 rather than 0; only a repeat of the same command returns to
      // 0.
      c.CambioMapa_MovingMap = static_cast<int32_t>(c.CambioMapa_MovingMap) == 1 ? 0 : 1;
      Publica_Ajustes_Moviles();
      Update_Checks();
      return true;
    case 231:
      c.CambioMapa_MovingMap = static_cast<int32_t>(c.CambioMapa_MovingMap) == 2 ? 0 : 2;
      Publica_Ajustes_Moviles();
      Update_Checks();
      return true;
    case 213:
      Invierte_Bool(c.Mostrar_Vectores_Vel_Accel);
      Repaint_Command();
      Update_Checks();
      return true;
    case 216:
      // Same scheme as the map change setting: 216 switches between 3 and 0, 217 between 2 and 0,
      // and choosing one replaces the other because both write the same field.
      c.CenterMode_MovingMap = static_cast<int32_t>(c.CenterMode_MovingMap) == 3 ? 0 : 3;
      Update_Checks();
      return true;
    case 217:
      c.CenterMode_MovingMap = static_cast<int32_t>(c.CenterMode_MovingMap) == 2 ? 0 : 2;
      Update_Checks();
      return true;
    case 226:
      Invierte_Bool(c.Elastic_Line);
      Update_Checks();
      return true;
    case 224:
      Skip_Route_Waypoint(-1);
      return true;
    case 225:
      Skip_Route_Waypoint(1);
      return true;
    case 233:
      Toggle_NMEA_Log();
      return true;
    case 235:
      Stop_Routing();
      Update_Checks();
      return true;
    case 271: {
      TGeoCode* casa = datos != nullptr ? datos->flota.GetHomeGeocode() : nullptr;
      if (casa != nullptr) {
        // Navigation is given a local copy, so whatever it does with the destination cannot alter
        // the home geocode held by the fleet. With no home set the user gets a message instead,
        // and without a document nothing happens.
        TGeoCode destino(*casa);
        Moving_Map_Goto_Geocode(destino);
      } else if (datos != nullptr) {
        datos->MessageBox(TIdiomaDefGPS::Texto('R', 120).c_str(), TIdiomaDefGPS::Texto('E', 1).c_str(), 0, 0);
      }
      return true;
    }
    case 263:
      Set_Home_Here();
      return true;
    case 277:
      Set_Home_To_Destination();
      return true;
    case 260:
      c.GPRS_Sending_Enabled.store(!c.GPRS_Sending_Enabled.load());
      Publica_Ajustes_Moviles();
      return true;
    case 2512:
      Reset_Camera_Mode();
      return true;
    case 2514:
      if (movil != nullptr) movil->Repeat_Voice_Cue(0);
      return true;
    case 2529:
      Stop_Track_Recording();
      return true;
    case 238:
    case 239:
    case 2515:
    case 2545:
    case 2456:
    case 2467:
    case 2525:
    case 2526: {
      // The position in this table is the trip counter number, so 2515 resets counter 2 and 2526
      // counter 7. The search below has no end test: every case label above must also appear here,
      // and a new entry belongs at the index of its counter, not in numeric order.
      static constexpr int32_t kIds[] = {238, 239, 2515, 2545, 2456, 2467, 2525, 2526};
      int32_t contador = 0;
      while (kIds[contador] != id) ++contador;
      if (movil != nullptr) movil->Reset_Trip_Counter(contador);
      return true;
    }
    case 245:
      if (datos != nullptr) datos->flota.Reset_Max_Field_71();
      return true;
    case 246:
      if (datos != nullptr) datos->flota.Reset_Max_Field_72();
      return true;
    case 2466:
      // Combined reset: counters 0, 6, 7, 3 and 4, the stopwatch and both maxima. Counters 1, 2
      // and 5 keep their values and are cleared only through their own ids.
      if (movil != nullptr) {
        movil->Reset_Trip_Counter(0);
        datos->flota.Reset_Stopwatch();
        for (int32_t k : {6, 7, 3, 4}) movil->Reset_Trip_Counter(k);
        datos->flota.Reset_Max_Field_71();
        datos->flota.Reset_Max_Field_72();
      }
      return true;
    case 2537:
      if (datos != nullptr) datos->flota.Reset_Stopwatch();
      return true;
    case 2539:
      Invierte_Bool(c.Show_TMC_Events);
      Repaint_Command();
      return true;

    // ---- Track playback ----
    case 706:
      Start_Playback();
      return true;
    case 707:
      // Pausing is accepted only while the moving map state is 1; in any other state the command
      // is consumed without effect.
      if (Get_MovingMap_State() == 1) Pause_Playback();
      return true;
    case 708:
      Stop_Playback();
      return true;
    case 714:
      Play_Normal_Speed();
      return true;
    case 715:
      Play_Fast();
      return true;

    // ---- Routing ----
    case 2501:
    case 2502:
    case 2503:
    case 2504:
    case 2505:
    case 2506:
    case 2507:
    case 2510:
    case 2511:
    case 2530:
    case 2531:
    case 2532:
    case 2533:
    case 2534:
    case 2535:
    case 2536:
      Set_Routing_Profile_Option(id);
      return true;
    case 2538:
      Invierte_Bool(c.Use_TMC_for_Routing);
      // The flag is raised before the call, so the recalculation starts with a request already
      // recorded. Case 2462 tests this same flag and does nothing when it is down.
      recalculo_ruta = true;
      RecalculaRutaRouting();
      return true;
    case 2542:
      Invierte_Bool(c.Outdoor_Routing);
      // Settings are published before navigation restarts, so that the restart works with the new
      // outdoor value and not the previous one.
      Publica_Ajustes_Moviles();
      Restart_Navigation();
      return true;
    case 2462:
      if (recalculo_ruta) RecalculaRutaRouting();
      return true;

    // ---- Files, elements and workspace ----
    case 301:
      Open_File_Of_Kind(2, TIdiomaDefGPS::Texto('H', 3).c_str());
      return true;
    case 701:
      Open_File_Of_Kind(0, TIdiomaDefGPS::Texto('H', 6).c_str());
      return true;
    case 801:
      Open_File_Of_Kind(5, TIdiomaDefGPS::Texto('H', 18).c_str());
      return true;
    case 510:
    case 511:
    case 512:
    case 513:
    case 514:
    case 515:
    case 516:
    case 517:
    case 518:
    case 519:
      // Turns the ten consecutive ids into a position counted from 1: 510 opens entry 1 and 519
      // entry 10.
      Open_Recent(id - 509);
      return true;
    case 901:
      Open_Job_Dialog();
      return true;
    case 302:
      Close_All_Of_Kind(kCerrarMapas);
      return true;
    case 709:
      Close_All_Of_Kind(kCerrarTracks);
      return true;
    case 414:
      Close_All_Of_Kind(kCerrarBalizas);
      return true;
    case 806:
      Close_All_Of_Kind(kCerrarRutas);
      return true;
    case 403:
      Close_Waypoint_File_Of(elemento);
      return true;
    case 406:
      Save_Waypoint_Files(elemento);
      return true;
    case 407:
      if (datos != nullptr) Save_Element_As(Waypoint_File_Of(elemento), false);
      return true;
    case 902:
      Save_Workspace_As();
      return true;
    case 412:
      if (datos != nullptr) {
        datos->Set_Waypoint_Altitudes(datos->Get_User_Waypoints());
        Refresh_View(false, nullptr);
      }
      return true;
    case 413:
      New_Waypoint_File(nullptr);
      return true;
    case 502:
      Save_Modified_Elements();
      return true;
    case 711:
    case 772: {
      int32_t campo = 0;
      // Both the stored setting and the viewer's own campo_colorear take the number, and they must
      // change together. When the parameter does not yield an integer neither is touched and there
      // is no refresh.
      if (Parametro_Entero(parametro, campo)) {
        c.Colorear = campo;
        campo_colorear = campo;
        Refresh_View(false, nullptr);
      }
      return true;
    }
    case 566:
      Toggle_Setting(parametro);
      return true;

    // ---- Device, sound and diagnostics ----
    case 1005:
    case 1006:
    case 1010:
    case 1012:
    case 1014:
      Run_GPS_Transfer(id);
      return true;
    case 2420:
      TThreadPitidos::Set_Muted(!TThreadPitidos::Is_Muted());
      return true;
    case 2434:
    case 2435: {
      // Worked out in a local and clamped before storing, so the setting never holds a value
      // outside 0 to 100 even briefly: 95 raised gives 105 and is stored as 100, while 5 lowered
      // gives -5 and is stored as 0.
      int32_t v = c.Volumen;
      v = id == 2434 ? v + 10 : v - 10;
      if (v > 100) v = 100;
      if (v < 0) v = 0;
      c.Volumen = v;
      // Played after the new volume is stored, as an audible answer to the change. It is the same
      // sound that command 2433 plays by itself.
      Play_Interface_Sound(2433);
      Notify_Data_Modified(nullptr);
      return true;
    }
    case 2430:
    case 2431:
    case 2432:
    case 2433:
      Play_Interface_Sound(id);
      return true;
    case 2603:
      Ask_Input_Text("Debug Command", TIdiomaDefGPS::Texto('E', 1).c_str(), DString(), kPendienteDepuracion, 0);
      return true;
    // These ids are accepted with no action here. Returning true keeps them apart from unknown
    // ids, which fall to the default and report false.
    case 127:
    case 265:
    case 266:
    case 267:
    case 397:
    case 605:
    case 2543:
    case 2544:
      return true;
    default:
      return false;
  }
}
