#include <cmath>

#include <algorithm>
#include <vector>

#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/balizas_pois.h"
#include "engine/geo/rect_coord.h"
#include "engine/facade/config.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// Speeds below this count as no animation.
constexpr float kVelocidadMinima = 0.0001f;
// A tilt animation moves at more than this (radians per 100 ms).
constexpr float kVelocidadTilt = 0.01f;

// Points ahead on the route: the nearest-leg search looks this many legs past the detailed end; a
// found point this far behind (m) is looked for again; the object must have started along the route;
// a point counts when it lies ahead by more than this, nearer the route than this, and pointing
// within a quarter turn of the route.
constexpr int32_t kVentanaPuntosAdelante = 2000;
constexpr float kAtrasBusqueda = 100.0f;
constexpr float kRecorridoMinimo = 1.0f;
constexpr float kAdelanteMinimo = 2.0f;
constexpr float kDistanciaRuta = 30.0f;
constexpr float kMedioPi = 1.5707963267948966f;
constexpr double kPi = 3.14159265358979323846;
// Degrees of latitude per metre, with a generous Earth (never less than the ground's degrees).
constexpr double kGradosPorMetro = 1.0 / 110000.0;
// A found point shown centred on its position.
constexpr uint32_t kTextoCentrado = 5;
// The source kind of a replayed track's object.
constexpr int32_t kTipoFuenteReplay = 3;
// A pass this slow (ms) is logged.
constexpr uint32_t kPasoLentoMs = 11;

}  // namespace

void TVisor_QuorvGPS_Comun::Adjust_3D_Height_Range() {}

void TVisor_QuorvGPS_Comun::Update_Route_Points_Ahead() {
  if (datos == nullptr) return;
  uint32_t const inicio = Tick_Vista();
  TDatosMovilMovingMap* movil = datos->flota.Get_Current_Mobile();
  if (movil == nullptr) return;
  // The object's lock first, then its route's (the order every thread keeps): the search starts from
  // the object's leg, and the entries change under the route's lock.
  TThreadBlockElem bloqueo_movil(movil, BlockElem_Escritura);
  TRuta* ruta = movil->ruta;
  if (ruta == nullptr) return;
  TThreadBlockElem bloqueo_ruta(ruta, BlockElem_Escritura);
  TEntradaSiguiente* entradas = ruta->Search_Cache(true);
  if (entradas == nullptr) return;

  TRutaOnRoad* carretera = ruta->Has_Road_Data() ? ruta->Road_Data() : nullptr;
  int32_t const fin = carretera != nullptr ? carretera->Detailed_Up_To : ruta->Num_Points();
  int32_t const ventana = fin + kVentanaPuntosAdelante;
  float const recorrido = movil->distancia_ruta;
  int32_t const tramo = std::max(0, static_cast<int32_t>(movil->posicion_ruta));

  Vector<DString> tipos(5, 4);
  DString const texto(TConfig::Global().DistToNext_Poi_Types.c_str());
  texto.Separa_En_Palabras(",", tipos, -1, false);
  int32_t const n = std::min<int32_t>(TTrackRutaBase::kEntradasCache, 1 + std::min<int32_t>(5, tipos.Count()));

  // Each leg's rectangle from the object's leg on, in raw words, made on the first search of the pass:
  // a point farther than the route distance from every rectangle is no candidate, and the leg search
  // of a candidate needs only the legs whose rectangles hold it (the same nearest leg, since any leg
  // within the distance has the point inside its grown rectangle).
  std::vector<TRectCoordInt> rectangulos;
  int32_t margen = 0;
  auto prepara = [&]() {
    if (!rectangulos.empty()) return;
    for (int32_t i = tramo; i < fin; ++i) {
      TRectCoord r;
      TRectCoordInt c;
      if (ruta->Extend_Range(r, i, std::min(i + 1, fin))) {
        c.Extend(r.Corner_SW());
        c.Extend(r.Corner_NE());
      }
      rectangulos.push_back(c);
    }
    // The distance in raw words of latitude, widened for longitude at the route's latitude.
    TPuntoGrados g;
    TBaliza const* primera = ruta->lista_puntos->Numero() > 0 ? &ruta->lista_puntos->Waypoint(0) : nullptr;
    if (primera != nullptr) primera->posicion.Get_Grados(g);
    double const coseno = std::max(0.05, std::cos(std::fabs(g.lat) * kPi / 180.0));
    margen = static_cast<int32_t>(std::ceil(kDistanciaRuta * kGradosPorMetro * TPuntoCoord::kUnidadesPorGrado / coseno)) + 1;
  };

  for (int32_t k = 0; k < n; ++k) {
    TEntradaSiguiente& e = entradas[k];
    if (e.estado == 1 && e.distancia < recorrido - kAtrasBusqueda) e.estado = 0;
    if (e.estado != 0) continue;
    e.elemento = nullptr;
    e.distancia = -1.0f;
    e.estado = 2;
    if (!(recorrido > kRecorridoMinimo)) continue;
    TRectCoord rect;
    if (!ruta->Extend_Range(rect, tramo, fin)) continue;
    prepara();
    TBaliza* mejor = nullptr;
    float mejor_distancia = 0.0f;
    for (int32_t i = datos->pois.hijos.Base(); i < datos->pois.hijos.Base() + datos->pois.hijos.Count(); ++i) {
      if (!datos->pois.hijos.Exists(i)) continue;
      auto& capa = static_cast<TBalizasPOIs&>(datos->pois.hijos[i]);
      if (k == 0) {
        if (capa.radar == 0) continue;
      } else {
        if (capa.radar != 0 || capa.capa == nullptr) continue;
        DString nombre;
        capa.capa->Nom__Elemento(nombre);
        if (!(nombre == tipos[k - 1])) continue;
      }
      for (int32_t j = 0; j < capa.Numero(); ++j) {
        if (!capa.Existe(j)) continue;
        TBaliza& w = capa.Waypoint(j);
        if (!rect.Contains(w.posicion)) continue;
        int32_t primero = -1;
        int32_t ultimo = -1;
        for (int32_t r = 0; r < static_cast<int32_t>(rectangulos.size()); ++r) {
          if (!rectangulos[static_cast<size_t>(r)].Contains_With_Margin(w.posicion, margen)) continue;
          if (primero < 0) primero = r;
          ultimo = r;
        }
        if (primero < 0 && !rectangulos.empty()) continue;
        int32_t const desde = tramo + std::max(primero, 0);
        int32_t const ventana_punto = rectangulos.empty() ? ventana : tramo + ultimo + 2 + kVentanaPuntosAdelante;
        float posicion_ruta = static_cast<float>(desde);
        float a_lo_largo = -1.0f;
        uint8_t en_tramo = 0;
        TPuntoCoord cercano;
        float rumbo_tramo = -1.0f;
        ruta->Find_Nearest_Segment(posicion_ruta, a_lo_largo, w.posicion, en_tramo, cercano, 0, true, rumbo_tramo,
                                   ventana_punto, kDistanciaRuta, 0);
        if (en_tramo == 0 || !(a_lo_largo > recorrido + kAdelanteMinimo)) continue;
        if (!(w.posicion.Distance(cercano, 1) < kDistanciaRuta)) continue;
        float const direccion = w.Direction_Radians();
        if (direccion >= 0.0f && rumbo_tramo >= 0.0f &&
            !(std::fabs(Angle_Difference(direccion, rumbo_tramo)) < kMedioPi))
          continue;
        if (mejor == nullptr || a_lo_largo < mejor_distancia) {
          mejor = &w;
          mejor_distancia = a_lo_largo;
        }
      }
    }
    if (mejor != nullptr) {
      e.elemento = mejor;
      e.distancia = mejor_distancia;
      e.estado = 1;
      if (mejor->Posicion_Texto() == 0) mejor->pantalla |= kTextoCentrado << TBaliza::kBitPosicionTexto;
    }
  }
  uint32_t const dt = Tick_Vista() - inicio;
  if (dt >= kPasoLentoMs) {
    DString linea;
    linea.Dsprintf("Calulated route radars! dt=%u", dt);
    RegistraComun(linea.c_str(), false);
  }
}

bool TVisor_QuorvGPS_Comun::Animation_Step(uint32_t ms, bool& repintar_ya) {
  bool sigue = false;
  IDC_QuorvGPS* const c = dc;
  if (c == nullptr) return seguir_animando;
  TConfig& cfg = TConfig::Global();

  // 1. Rotation and tilt of the camera.
  if (std::fabs(velocidad_tilt) > kVelocidadMinima || std::fabs(velocidad_rotacion) > kVelocidadMinima) {
    float const f = static_cast<float>(ms) * 0.01f;
    // What remains of the turn, taken before it moves: the stop is decided on the signed remainder,
    // since a folded rotation never "passes" a target beyond half a turn.
    float resto = Angle_Difference(rotacion_objetivo, c->rotation);
    if (vuelta_restante > 0.0f) resto = velocidad_rotacion > 0.0f ? vuelta_restante : -vuelta_restante;
    float const giro = velocidad_rotacion * f;
    if (vuelta_restante > 0.0f) vuelta_restante = std::max(0.0f, vuelta_restante - std::fabs(giro));
    c->tilt += velocidad_tilt * f;
    c->SetRotation(c->rotation + giro);
    float const limite = tilt_reducido ? kTiltLimiteReducido : kTiltLimite;
    if (velocidad_tilt > kVelocidadTilt && c->tilt > limite) {
      c->tilt = limite;
      velocidad_tilt = 0.0f;
      c->camera_animation = false;
      Update_Checks();
    }
    if (velocidad_tilt < -kVelocidadTilt && c->tilt < 0.0f) {
      c->tilt = 0.0f;
      velocidad_tilt = 0.0f;
      c->camera_animation = false;
      Global_Release_Textures();
      c->Leave3DMode(true);
      Update_Checks();
      if (cfg.OffRoadOnRoadMode == 1 && datos != nullptr && datos->relieves.Count() > 0) {
        TRelieve* primero = datos->relieves.Get(0);
        if (primero != nullptr) Delete_Element(primero);
      }
    }
    if (std::fabs(velocidad_rotacion) > kVelocidadMinima &&
        ((velocidad_rotacion > 0.0f && giro >= resto) || (velocidad_rotacion < 0.0f && giro <= resto))) {
      c->SetRotation(rotacion_objetivo);
      velocidad_rotacion = 0.0f;
      vuelta_restante = 0.0f;
      c->camera_animation = false;
      if (static_cast<int>(cfg.TrackUp_MovingMap) == 0) Update_Checks();
    }
    c->UpdateCamera3D();
    sigue = true;
    repintar_ya = true;
  }

  // 2. The zoom controller's own animations, at the view's tick.
  if (c->IsAnimating()) {
    bool const paso = c->AnimateStep();
    if (paso || c->IsAnimating()) {
      sigue = true;
      repintar_ya = true;
    }
  }

  // 3. A flight.
  if (transicionador.activo) {
    int32_t const r = transicionador.Step(*c);
    if (r == TTransicionador3D::kTerminado) {
      TElementoGPS* siguiente = elemento_a_seguir;
      elemento_a_seguir = nullptr;
      Set_View_Driver(siguiente, false, -1);
      c->camera_animation = false;
      repintar_ya = true;
      Update_Checks();
    } else if (r == TTransicionador3D::kInactivo) {
      // The target stopped answering: nobody drives the camera rather than a flight that has ended.
      if (conductor_vista == &transicionador) conductor_vista = nullptr;
      elemento_a_seguir = nullptr;
      c->camera_animation = false;
      repintar_ya = true;
      Update_Checks();
    } else {
      sigue = true;
      repintar_ya = true;
    }
  }

  // 4. The driving element's camera still moves.
  if (conductor_vista != nullptr && c->IsAnimating()) {
    sigue = true;
    repintar_ya = true;
  }

  // 5. The fleet.
  if (datos != nullptr) {
    TControlFlota& flota = datos->flota;
    if (flota.Is_Active_Without_Selection()) {
      bool const ocupado = Global_Loader_Busy() || (thread_routing != nullptr && thread_routing->Busy());
      if (cfg.Animate_Extrapolating && !ocupado) {
        TDatosMovilMovingMap* movil = flota.Get_Current_Mobile();
        if (movil != nullptr && movil->Extrapolated_Position()) {
          sigue = true;
          repintar_ya = true;
        }
      }
    } else if (flota.Is_Active_With_Selection() && Reserved_32()) {
      // A copy of the list: a replayed object that leaves the fleet meanwhile stays alive in it.
      std::vector<TMovilCompartido> const moviles = flota.Mobiles();
      for (TMovilCompartido const& m : moviles) {
        if (m == nullptr || m->tipo_fuente != kTipoFuenteReplay) continue;
        TDatosGPSActual fix;
        bool cambiado = false;
        bool listo = false;
        if (datos->Replay_Step(m.get(), ms, cambiado, fix, listo)) sigue = true;
        if (listo) Nuevo_Punto_Moving_Map(m.get(), true, fix, true);
      }
    }
  }

  // 6. The view with heights repaints until its deadline.
  if (c->mode == 2 && fin_redibujo_continuo != 0) {
    sigue = true;
    if (static_cast<int32_t>(Tick_Vista() - fin_redibujo_continuo) >= 0) repintar_ya = true;
  }

  return seguir_animando || sigue;
}

void TVisor_QuorvGPS_Comun::Forget_Camera_Element(TElementoGPS const* elemento) {
  if (elemento == nullptr || elemento == &transicionador) return;
  if (transicionador.elemento_objetivo == elemento) {
    transicionador.Stop();
    if (conductor_vista == &transicionador) conductor_vista = nullptr;
    if (dc != nullptr) dc->camera_animation = false;
  }
  if (elemento_a_seguir == elemento) elemento_a_seguir = nullptr;
  if (conductor_vista == elemento) conductor_vista = nullptr;
}

bool TVisor_QuorvGPS_Comun::Start_View_Flight(TElementoGPS* elemento, int32_t duracion) {
  if (elemento == nullptr || dc == nullptr || !Start_Transition(transicionador, *dc, elemento, duracion)) return false;
  elemento_a_seguir = elemento;
  dc->camera_animation = true;
  Start_CPU100_Mode();
  conductor_vista = &transicionador;
  return true;
}

bool TVisor_QuorvGPS_Comun::Start_Transition(TTransicionador3D& transicion, IDC_QuorvGPS& contexto,
                                             TElementoGPS* elemento, int32_t duracion) {
  if (elemento == nullptr) return false;
  transicion.tipo_camara = 2;
  TPuntoCoord posicion;
  float rotacion = -10.0f;
  bool rota = true;
  float velocidad = -1.0f;
  int32_t tipo = 2;
  float escala = -1.0f;
  if (!elemento->GetCoordsView(0, posicion, rotacion, rota, velocidad, tipo, 2, escala) || !posicion.Rellenado())
    return false;
  if (velocidad > -0.5f && !(escala > 0.0f)) escala = Auto_Zoom_Factor(velocidad, contexto);
  return transicion.Start(contexto, elemento, posicion, duracion, escala, rotacion);
}
