// The viewer's side of the painting contract: the application owns the window and the double buffer,
// the viewer decides what is drawn and how often. The repaint gate, the repaint entry, the device
// frame with its fixed order of layers and overlays, continuous redraw for animations, the display
// keep-alive and the raster cell cache's repaint. Everything runs on the user-interface thread except
// the cell repaint, which the raster loader threads call.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <climits>
#include <cstdint>
#include <functional>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/sky_painter.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/pinta_mapas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/tick_count.h"
#include "platform/window_surface.h"

namespace {

// The first few of each failure are logged; a failure that repeats every frame would flood the log.
constexpr int32_t kRegistrosMaximos = 3;
std::atomic<int32_t> g_excepciones_repintado{0};
std::atomic<int32_t> g_fallos_opengl{0};

// The phase words, in the order the paint stores them.
enum EFasePintado : int32_t {
  kFaseGrids = 0,
  kFaseMapas,
  kFaseTracks,
  kFaseRutas,
  kFaseCapas,
  kFaseFavoritos,
  kFaseBalizas,
  kFaseNovena,
  kFaseMarcos,
  kFaseResto,
  kFaseUltimaMarca,
};

// The cell repaint waits at least this long after a paint, and twice the last paint.
constexpr uint32_t kPausaCeldaMs = 20;
// How long continuous redraw goes on after the animations stopped moving.
constexpr uint32_t kFinAnimacionMs = 1000;
// The keep-alive runs at most once per this.
constexpr uint32_t kPausaActuPantallaMs = 1000;
constexpr int32_t kEstadoSinMoviles = 20;
constexpr int32_t kTipoFuenteReplay = 3;
constexpr int32_t kPerfilExento = 2;
constexpr int32_t kModoOpenGL = 2;
// The current mobile's fields the speed gauge shows.
constexpr TEnumCampo kCampoVelocidad = 21;
constexpr TEnumCampo kCampoLimiteCalle = 99;
constexpr TEnumCampo kCampoLimiteItem = 352;
constexpr TEnumCampo kCampoDistanciaItem = 351;

TColorIG const kColorCruzElegida(255, 128, 128);
constexpr int32_t kTamCruzElegida = 10;
constexpr int32_t kAnchoCajaEstado = 36;
constexpr int32_t kAltoCajaEstado = 42;

// The 16-bit platform tick the paint measures with (tests set the view clock).
uint32_t Ahora() { return Tick_Vista(); }

// More than `pausa` ms since `desde`, and more than `factor` times `duracion` (single precision,
// truncated to whole milliseconds as the gate has always compared).
bool Pasado(uint32_t desde, uint32_t ahora, uint32_t pausa, float factor, uint32_t duracion) {
  uint32_t const transcurrido = plat::TickElapsed(desde, ahora);
  if (transcurrido <= pausa) return false;
  return transcurrido > static_cast<uint32_t>(factor * static_cast<float>(duracion));
}

// The point-of-interest types tracked ahead: the setting's words, read as they stand now.
bool Hay_Tipos_Poi(TConfig& config) {
  DString const texto(config.DistToNext_Poi_Types.c_str());
  Vector<DString> tipos(5, 4);
  texto.Separa_En_Palabras(",", tipos, -1, false);
  return tipos.Count() > 0;
}

}  // namespace

void TVisor_QuorvGPSPocket::Reset_Paint_Logs_For_Testing() {
  g_excepciones_repintado.store(0);
  g_fallos_opengl.store(0);
}

void TVisor_QuorvGPSPocket::Request_Repaint(TRepaintOptions const* opciones) {
  if (pintado) idc.changed = 1;
  idc.Repaint(opciones);
}

bool TVisor_QuorvGPSPocket::IsOkToRepaint() {
  if (datos == nullptr || !datos->flota.Has_Source(-1)) return true;
  return Pasado(fin_ultimo_pintado.load(), Ahora(), kPausaRepintadoMs, 1.5f, duracion_pintado_capas.load());
}

void TVisor_QuorvGPSPocket::Cell_Repaint_Callback(void* contexto) {
  auto* visor = static_cast<TVisor_QuorvGPSPocket*>(contexto);
  if (visor == nullptr || visor->redibujo_continuo.load()) return;
  uint32_t const ahora = Ahora();
  uint32_t const fin = visor->fin_ultimo_pintado.load();
  uint32_t const espera = std::max(kPausaCeldaMs, 2u * visor->duracion_ultimo_pintado.load());
  if (plat::TickElapsed(fin, ahora) <= espera) return;
  // Only one of the loader threads that find the wait over asks for the repaint.
  uint32_t esperado = fin;
  if (!visor->fin_ultimo_pintado.compare_exchange_strong(esperado, ahora)) return;
  visor->ultimo_repintado_celda.store(ahora);
  // Only invalidates the window (or hands the request to the application), which any thread may do.
  visor->idc.Repaint(nullptr);
}

// ---- Continuous redraw ----

bool TVisor_QuorvGPSPocket::Start_CPU100_Mode() {
  redibujo_continuo_hasta = 0;
  if (!redibujo_continuo.load()) {
    redibujo_continuo.store(true);
    if (callback_cpu100 != nullptr) callback_cpu100(callback_cpu100_user, true);
  }
  redibujo_continuo_desde = Ahora();
  return true;
}

void TVisor_QuorvGPSPocket::Stop_CPU100_Mode_Later(uint32_t milisegundos) {
  if (milisegundos == 0) {
    redibujo_continuo_hasta = 0;
    redibujo_continuo.store(false);
    if (callback_cpu100 != nullptr) callback_cpu100(callback_cpu100_user, false);
  } else if (redibujo_continuo_hasta == 0) {
    // 0 means "no end": an end that falls on tick 0 is taken one tick later.
    uint32_t const fin = Ahora() + milisegundos;
    redibujo_continuo_hasta = fin != 0 ? fin : 1;
  }
}

void TVisor_QuorvGPSPocket::CPU100_Step(bool& repintar_ya) {
  repintar_ya = false;
  uint32_t const ahora = Ahora();
  if (redibujo_continuo_hasta != 0 && static_cast<int32_t>(ahora - redibujo_continuo_hasta) >= 0) {
    redibujo_continuo_hasta = 0;
    redibujo_continuo.store(false);
    if (callback_cpu100 != nullptr) callback_cpu100(callback_cpu100_user, false);
    return;
  }
  uint32_t const transcurrido = plat::TickElapsed(redibujo_continuo_desde, ahora);
  if (transcurrido == 0) return;
  redibujo_continuo_desde = ahora;
  bool const moviendo = Animation_Step(transcurrido, repintar_ya);
  if (!moviendo) {
    Stop_CPU100_Mode_Later(kFinAnimacionMs);
  } else {
    Start_CPU100_Mode();
  }
}

void TVisor_QuorvGPSPocket::Msg_Timer_Play() {
  if (plat::TickElapsed(fin_ultimo_pintado.load(), Ahora()) > kPausaTimerPlayMs) {
    bool repintar_ya = false;
    CPU100_Step(repintar_ya);
  }
  Request_Repaint(nullptr);
  if (datos == nullptr) return;
  TControlFlota& flota = datos->flota;
  TDatosMovilMovingMap* movil = flota.Get_Current_Mobile();
  if (movil != nullptr && flota.Is_Active_With_Selection() && movil->tipo_fuente == kTipoFuenteReplay) {
    Moving_Map_Step(movil);
  }
}

int32_t TVisor_QuorvGPSPocket::UI_Memory_Used() {
  if (callback_memory_used == nullptr) return 0;
  return callback_memory_used(callback_memory_used_user);
}

// ---- Display keep-alive ----

void TVisor_QuorvGPSPocket::Actu_Pantalla() {
  uint32_t const ahora = Ahora();
  if (actu_pantalla_hecho && plat::TickElapsed(ultimo_actu_pantalla, ahora) < kPausaActuPantallaMs) return;
  actu_pantalla_hecho = true;
  ultimo_actu_pantalla = ahora;
  // The desktop keeps its display on by itself: no system idle timer to reset.
  TConfig& config = TConfig::Global();
  bool const exento = config.OffRoadOnRoadMode == 1 && static_cast<int>(config.Vehicle_Type) == kPerfilExento;
  int32_t const temporizador = config.ScreenSaveBatsTimer;
  TDisplayPower& pantalla = TDisplayPower::Global();
  if (temporizador != 0 && !exento) {
    pantalla.Hold_Backlight(false);
    if (temporizador < 0) return;
  } else {
    pantalla.Hold_Backlight(true);
  }
  if (temporizador >= 1 && !exento) pantalla.Auto_Off(temporizador, config.LightOnIfPlugged);
}

// ---- The repaint entry ----

void TVisor_QuorvGPSPocket::RepintateI(IDC* dc_aplicacion, TRectIG const* rectangulo, bool interaccion) {
  if (dc_aplicacion == nullptr) return;
  TRectIG recorte;
  if (rectangulo != nullptr) {
    TRectIG const cliente = dc_aplicacion->GetClientRect();
    recorte = TRectIG(std::max(rectangulo->left, cliente.left), std::max(rectangulo->top, cliente.top),
                      std::min(rectangulo->right, cliente.right), std::min(rectangulo->bottom, cliente.bottom));
    if (recorte.right <= recorte.left || recorte.bottom <= recorte.top) return;
  }
  cronometro_pintado.Start();
  inicio_fases = Ahora();
  tiempos_fase_pintado[kFaseUltimaMarca] = 0;

  idc.Swap(*dc_aplicacion, true);
  if (rectangulo != nullptr) idc.SelectClipRect(recorte);
  if (test_pintado) {
    test_pintado = false;
    DString texto;
    bool completo = false;
    try {
      IDC::polygon_switch = IDC::kPoligonosContorno;
      uint32_t const t0 = Ahora();
      for (int32_t i = 0; i < 100; ++i) Paint(false);
      IDC::polygon_switch = IDC::kPoligonosRellenos;
      uint32_t const t1 = Ahora();
      for (int32_t i = 0; i < 100; ++i) Paint(false);
      uint32_t const t2 = Ahora();
      texto = "Test lines with polygons?\r\n ";
      texto += "no polygons: t= ";
      texto << (t1 - t0);
      texto += "\r\n";
      texto += "si polygons: t= ";
      texto << (t2 - t1);
      texto += "\r\n";
      completo = true;
    } catch (...) {
      if (g_excepciones_repintado.fetch_add(1) < kRegistrosMaximos) {
        RegistraComun("UndefException TVisor_QuorvGPSPocket::RepintateI", false);
      }
    }
    // The switch is process-wide: left at outlines, every later frame would draw them.
    IDC::polygon_switch = IDC::kPoligonosRellenos;
    idc.End3D();
    // The context draws into the application's buffer again before the box goes up.
    if (rectangulo != nullptr) idc.SelectClipRect(idc.GetClientRect());
    idc.Swap(*dc_aplicacion, false);
    if (completo && datos != nullptr) datos->MessageBox(texto.c_str(), TIdiomaDefGPS::Texto('E', 1).c_str(), 0, 0);
    return;
  }
  idc.ClearLabels();
  try {
    Paint(interaccion);
  } catch (...) {
    if (g_excepciones_repintado.fetch_add(1) < kRegistrosMaximos) {
      RegistraComun("UndefException TVisor_QuorvGPSPocket::RepintateI", false);
    }
  }
  // Whatever the paint reached, its 3D pass ends before the context goes back.
  idc.End3D();
  if (rectangulo != nullptr) idc.SelectClipRect(idc.GetClientRect());
  idc.Swap(*dc_aplicacion, false);

  uint32_t const total = plat::TickElapsed(inicio_fases, Ahora());
  tiempos_fase_pintado[kFaseResto] = total - tiempos_fase_pintado[kFaseUltimaMarca];
  tiempos_fase_pintado[kFaseUltimaMarca] = total;
  if (total > kPintadoLentoMs) {
    static char const* const kLetras[kFaseUltimaMarca] = {"s", ",m", ",t", ",r", ",i", ",d", ",w", ",t", ",m", ",n"};
    // The log names the phases in painting order: layers before favourites before waypoint files.
    static int32_t const kOrden[kFaseUltimaMarca] = {kFaseGrids,     kFaseMapas,  kFaseTracks, kFaseRutas,
                                                     kFaseCapas,     kFaseFavoritos, kFaseBalizas, kFaseNovena,
                                                     kFaseMarcos,    kFaseResto};
    DString linea = "SlowPaints ";
    for (int32_t i = 0; i < kFaseUltimaMarca; ++i) {
      linea += kLetras[i];
      linea << tiempos_fase_pintado[kOrden[i]];
    }
    linea += "\n";
    RegistraComun(linea.c_str(), false);
  }
}

// ---- The device frame ----

void TVisor_QuorvGPSPocket::Paint(bool para_aplicacion) {
  uint32_t const inicio = Ahora();
  TConfig& config = TConfig::Global();
  if (idc.change_flags != 0) {
    uint32_t const transcurrido = plat::TickElapsed(fin_ultimo_pintado.load(), inicio);
    if (transcurrido > kPintadoLentoMs) {
      // A paint that took seconds must not eat the user's pause before the view follows again.
      idc.recenter_time = idc.recenter_time + TDifTemps(static_cast<double>(transcurrido / 1000u));
    } else if (Has_State()) {
      idc.MarkChanged(1);
    }
  }
  if (redibujo_continuo.load()) {
    bool repintar_ya = false;
    CPU100_Step(repintar_ya);
  }
  bool const moviendo = idc.IsInteracting();
  if (para_aplicacion) idc.reduced_drawing = 1;
  // Every way out gives the drawing byte its moving answer back, so that a frame that stops early
  // does not leave the next ones drawing in a hurry.
  bool terminado = false;
  std::function<void()> fin_frame = [&] {
    if (terminado) return;
    terminado = true;
    duracion_ultimo_pintado.store(plat::TickElapsed(inicio, Ahora()));
    if (idc.mode == kModoOpenGL) idc.End3D();
    if (para_aplicacion) idc.reduced_drawing = moviendo ? 1 : 0;
  };
  // Also when a drawer throws.
  struct TFinFrame {
    std::function<void()>& f;
    ~TFinFrame() { f(); }
  } guardia{fin_frame};
  if (idc.terrain != nullptr) idc.terrain->presupuesto.Reset();
  idc.ResetTimer();
  pintado = true;

  if (idc.mode == kModoOpenGL) {
    if (idc.view_width < 0.0f) {
      fin_frame();
      return;
    }
    DString error;
    // The setting is only the driver's configuration text: the GL libraries loaded are always the
    // system's own, never one a settings value names.
    if (!idc.BeginOpenGL(config.opengl_dll, error)) {
      idc.mode = 0;
      if (g_fallos_opengl.fetch_add(1) < kRegistrosMaximos) {
        DString linea = "Error, canceling OpenGL\r\n";
        linea += error.c_str();
        RegistraComun(linea.c_str(), false);
      }
    } else if (IDC::GetOpenGL_Mode() == 1) {
      idc.opengl_active = true;
    }
  }

  TRectIG const cliente = idc.GetClientRect();
  apaisado = cliente.Width() > cliente.Height();

  if (datos != nullptr && datos->flota.Get_Current_Mobile() != nullptr && conductor_vista != &transicionador) {
    Place_View_On_Mobile();
  }
  Recenter_CamaraExaclava();
  float const tilt_antes = idc.tilt;
  float const rotacion_antes = idc.rotation;
  idc.UpdateView();
  // The painters leave out what lies outside the visible area, so it follows the matrices.
  idc.ComputeVisibleArea();
  Adjust_3D_Height_Range();
  if (idc.mode == kModoOpenGL && (std::abs(idc.tilt - tilt_antes) > 0.1f || std::abs(idc.rotation - rotacion_antes) > 1.0f)) {
    idc.UpdateView();
    idc.ComputeVisibleArea();
  }

  bool const nocturna = config.Vision_Nocturna != 0;
  idc.Clear(nocturna ? TColorIG(0, 0, 0) : static_cast<TColorIG>(config.Color_Fondo_Mapa_tn));
  if (idc.GetProjection() == nullptr) {
    fin_frame();
    return;
  }

  if (idc.mode == kModoOpenGL) {
    if (pintor_cielo != nullptr) pintor_cielo->Paint(idc);
    if (idc.driver != nullptr) idc.Begin3D(-0.0f);
  }

  Paint_Layers();

  if (datos != nullptr) {
    if (estado == kEstadoEditando) {
      TElementoGPS* editado = datos->seleccionado;
      if (editado != nullptr && !Owns_Element(editado)) {
        datos->seleccionado = nullptr;
        editado = nullptr;
      }
      if (editado != nullptr) {
        // The edit position travels as the element's 64-bit point pair, as the edit taps give it.
        TTemps64_UTC const posicion(static_cast<double>(punto_seleccionado));
        if (TRuta* ruta = editado->Tipo_Obj() == TipoObj_Ruta ? datos->Find_Route(editado) : nullptr) {
          ruta->Paint(idc, true, static_cast<int32_t>(punto_seleccionado), 0, INT32_MAX, true);
        } else {
          editado->Pinta_Elemento(idc, editado == seleccionado ? 2 : 1, posicion, nullptr);
        }
      }
    }
    if (seleccionado != nullptr && (estado != kEstadoEditando || seleccionado != datos->seleccionado)) {
      if (!Owns_Element(seleccionado)) {
        seleccionado = nullptr;
      } else if (seleccionado->Tipo_Obj() == TipoObj_Mapa) {
        seleccionado->Pinta_Elemento(idc, 2, TTemps64_UTC(), nullptr);
      }
    }
    if (cursor_mapa != nullptr) cursor_mapa->Draw(idc);
    idc.DrawZoomBox(nocturna ? TColorIG(255, 255, 255) : TColorIG(0, 0, 0));
    if (texto_pista.strlen() > 0) Paint_Hint();
    // The dragged element or point is drawn where the stylus holds it.
    if (arrastrado != nullptr && Owns_Element(arrastrado)) {
      arrastrado->Pinta_Drag(idc, punto_lapiz, punto_arrastrado, submodo_edicion);
    }
  }
  if (idc.mode != kModoOpenGL && pintor_cielo != nullptr) pintor_cielo->Paint(idc);

  bool const velocimetro_visible = config.UseSpeedGadget_p;
  if (velocimetro_visible || Hay_Tipos_Poi(config)) {
    Update_Route_Points_Ahead();
    Fill_Speed_Gauge();
    velocimetro.Beep();
    if (estado != kEstadoSinMoviles && velocimetro_visible) {
      if (idc.mode == kModoOpenGL) idc.End3D();
      velocimetro.Paint(idc, TRectIG(cliente.right - 60, cliente.top + 50, cliente.right - 10, cliente.bottom - 30));
    }
  }

  fin_frame();
  if (idc.IsAnimating()) Start_CPU100_Mode();
}

// The phase since the last mark, into its word.
void TVisor_QuorvGPSPocket::Mark_Paint_Phase(int32_t fase) {
  uint32_t const lectura = plat::TickElapsed(inicio_fases, Ahora());
  tiempos_fase_pintado[fase] = lectura - tiempos_fase_pintado[kFaseUltimaMarca];
  tiempos_fase_pintado[kFaseUltimaMarca] = lectura;
}

void TVisor_QuorvGPSPocket::Paint_Layers() {
  int32_t paso = 1;
  try {
    uint32_t const inicio = Ahora();
    idc.terrain = this;
    TConfig& config = TConfig::Global();
    if (datos != nullptr) {
      paso = 2;
      if (config.Pintar_Grid_Todo__DEM) datos->Paint_DEM_Grids(idc, 0);
      Mark_Paint_Phase(kFaseGrids);
      idc.antialias = config.AntiAliasing ? 1 : 0;
      TParamsPintaMapas parametros;
      // The frame's background is already drawn.
      parametros.clear = 0;
      Paint_Maps(datos->maps, idc, parametros, nullptr);
      Mark_Paint_Phase(kFaseMapas);
      paso = 3;
      TControlFlota& flota = datos->flota;
      // The replay draws its own track as it goes.
      bool const sin_primero = config.Modo_Animacion == 1 && flota.Is_Active_With_Selection();
      VectorP<TElementoGPS>& tracks = datos->tracks.hijos;
      for (int32_t i = tracks.Base() + (sin_primero ? 1 : 0); i < tracks.Base() + tracks.Count(); ++i) {
        if (!tracks.Exists(i)) continue;
        TElementoGPS* track = &tracks[i];
        bool const marcado = estado == kEstadoEditando && track == datos->seleccionado;
        if (track->Tipo_Obj() != TipoObj_Track) {
          track->Pinta_Elemento(idc, marcado ? 2 : 1, TTemps64_UTC(), nullptr);
          continue;
        }
        TTrackPaintParams parametros_track;
        // Picking finds the points where this drawing put them.
        parametros_track.guarda_pantalla = true;
        if (marcado) parametros_track.flags = 1;
        static_cast<TVolGPS*>(track)->Paint(idc, parametros_track);
      }
      Mark_Paint_Phase(kFaseTracks);
      paso = 4;
      datos->Paint_Routes(idc);
      Mark_Paint_Phase(kFaseRutas);
      paso = 5;
      datos->pois.Paint_Layers(idc);
      Mark_Paint_Phase(kFaseCapas);
      paso = 6;
      if (TListaGeoCodes* favoritos = flota.GetMyDestinations(0)) favoritos->Pinta(idc);
      Mark_Paint_Phase(kFaseFavoritos);
      paso = 7;
      VectorP<TElementoGPS>& ficheros = datos->balizas.hijos;
      for (int32_t i = ficheros.Base(); i < ficheros.Base() + ficheros.Count(); ++i) {
        if (!ficheros.Exists(i)) continue;
        TElementoGPS* fichero = &ficheros[i];
        if (fichero->Tipo_Obj() == TipoObj_Balizas) {
          static_cast<TBalizas*>(fichero)->Paint_Waypoints(idc, false, nullptr, nullptr);
        }
      }
      Mark_Paint_Phase(kFaseBalizas);
      Mark_Paint_Phase(kFaseNovena);
      paso = 8;
      if (idc.reduced_drawing == 0) datos->Paint_Catalogue_Frames(idc);
      Mark_Paint_Phase(kFaseMarcos);
    }
    paso = 9;
    if (coordenada_elegida.Rellenado()) {
      TPointIG punto;
      if (idc.CoordToPixel(coordenada_elegida, punto)) {
        idc.SetPen(kColorCruzElegida, 2, 0);
        idc.Cruz(punto, kTamCruzElegida);
      }
    }
    paso = 10;
    if (idc.reduced_drawing == 0 && pintado) {
      if (datos != nullptr && estado != kEstadoSinMoviles) datos->flota.Paint_Mobiles(idc);
      TRectIG const cliente = idc.GetClientRect();
      TRectIG const caja(cliente.right - kAnchoCajaEstado, cliente.top, cliente.right, cliente.top + kAltoCajaEstado);
      Paint_Status_Box(caja);
    }
    uint32_t const fin = Ahora();
    duracion_pintado_capas.store(plat::TickElapsed(inicio, fin));
    fin_ultimo_pintado.store(fin);
  } catch (...) {
    DString linea = "UEx: ECO-";
    linea << static_cast<uint32_t>(paso);
    linea += "\n";
    RegistraComun(linea.c_str(), false);
    throw;
  }
}

void TVisor_QuorvGPSPocket::Fill_Speed_Gauge() {
  TDatosMovilMovingMap* movil = datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr;
  if (movil == nullptr) {
    velocimetro.Reset();
    return;
  }
  auto entero = [&](TEnumCampo campo) {
    TValCampo valor;
    return movil->Retorna_Val_Campo_Global(campo, valor, true, false) ? valor.AsInteger() : 0;
  };
  velocimetro.velocidad = entero(kCampoVelocidad);
  velocimetro.limite_calle = entero(kCampoLimiteCalle);
  velocimetro.limite_item = entero(kCampoLimiteItem);
  TValCampo distancia;
  if (movil->Retorna_Val_Campo_Global(kCampoDistanciaItem, distancia, true, true)) {
    velocimetro.etiqueta = distancia.texto;
    velocimetro.distancia_item = distancia.AsInteger();
  } else {
    velocimetro.etiqueta = "";
    velocimetro.distancia_item = 0;
  }
}

void TVisor_QuorvGPSPocket::Paint_Status_Box(TRectIG const& caja) { (void)caja; }

void TVisor_QuorvGPSPocket::Paint_Hint() {
  if (idc.mode == kModoOpenGL) return;
  TPointIG punto;
  if (!idc.CoordToPixel(coordenada_pista, punto) || !idc.Punto_Visible(punto, 0.0f)) return;
  TConfig& config = TConfig::Global();
  idc.SetFont(static_cast<LOGFONTW&>(config.Balizas_Fuente), false);
  int const fondo = idc.SetBkMode(1);
  idc.SetBrush(TColorIG(255, 255, 0), 0);
  TRectIG rect(punto.x, punto.y, punto.x + 200, punto.y + 200);
  idc.DrawTextW(texto_pista.c_str(), -1, rect, DT_CALCRECT | DT_WORDBREAK, 0);
  rect = TRectIG(rect.left - 2, rect.top - 1, rect.right + 2, rect.bottom + 1);
  idc.Rectangle(rect);
  idc.SetPen(TColorIG(709330), 1, 0);
  idc.Rectangle_Arrodonit_Vacio(TRectIG(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1), 5);
  idc.SetTextColor(TColorIG(0, 0, 0));
  TRectIG texto(rect.left + 1, rect.top + 2, rect.right - 1, rect.bottom - 2);
  idc.DrawTextW(texto_pista.c_str(), -1, texto, DT_WORDBREAK, 0);
  idc.SetBkMode(fondo);
  idc.RestoreFont();
  idc.RestoreBrush();
  idc.RestorePen();
}
