// Route following and voice guidance of the moving object: the step every accepted fix runs, the
// commands that change what is followed, the extrapolation along the route and the spoken cues.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <memory>

#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/manoeuvre_tables.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/gl3d/vector2d.h"
#include "platform/tick_count.h"

namespace {

constexpr double kGradosPorRadian = 180.0 / 3.14159265358979323846;
constexpr double kPi = 3.14159265358979323846;
// Kinds of attached files a route waypoint carries.
constexpr int32_t kTipoSonido = 3;
constexpr int32_t kTipoListaCopiada = 4;
constexpr int32_t kTipoSimbolo = 10;
// Search radii, metres.
constexpr float kRadioCerca = 1000.0f;
constexpr float kRadioLejos = 10000.0f;
constexpr float kRadioRuta = 100000.0f;
// Every this many far searches, one over the whole route.
constexpr uint32_t kCadaBusquedaTotal = 256;
// The window that lets the search move over the whole route.
constexpr int32_t kVentanaTotal = 1999;
// Below this much route left a provisional route asks for its next piece (metres).
constexpr float kRestanteProvisional = 300.0f;
// 5 km/h: slower, the heading says nothing about the direction of travel.
constexpr float kVelocidadSentido = 1.3888889f;
// Metres: beyond this distance a cue starts with the distance words; at 100 m or nearer it goes
// straight to the manoeuvre.
constexpr double kSinPalabrasDistancia = 100.0;
// Metres: when the leg after the announced waypoint is shorter than this, its manoeuvre is joined
// to the same cue.
constexpr double kCadenaMaxima = 250.0;
constexpr double kLlegadaJourney = 100.0;
constexpr int32_t kCodigoLlegada = 402;
// Without a street on a road, the extrapolation runs only this long after the fix (ms).
constexpr uint32_t kSinCarreteraMs = 1000;
constexpr int kMetodoDistancia = 3;

// Floor, not a cast alone, because positions before the start are negative: -0.5 must give -1, so
// that adding 1 names waypoint 0. Truncation would give 0 and skip it.
int32_t Entero(float posicion) { return static_cast<int32_t>(std::floor(posicion)); }

// Null stands for no route, an index outside it or an empty slot, so callers can ask for the
// waypoint after the last one and read null as the end of the route.
TBaliza* Punto(TRuta* ruta, int32_t i) {
  if (ruta == nullptr || i < 0 || i >= ruta->Numero() || !ruta->Existe(i)) return nullptr;
  return &ruta->Waypoint(i);
}

// The file names of a cue: never more than the queue's one cue holds.
class Cola {
 public:
  bool Add(DString const& nombre) {
    if (lista.Count() >= TDatosMovilMovingMap::kMaxCue) return false;
    TStringNomFitx const fichero(nombre.c_str());
    lista.Add(&fichero);
    return true;
  }
  // Appends a word list whole or not at all.
  bool Add_All(Vector<DString> const& palabras) {
    // Checked before anything is added, so a phrase is never cut in the middle: with 7 files
    // queued, 4 more would make 11 and all 4 are refused.
    if (lista.Count() + palabras.Count() > TDatosMovilMovingMap::kMaxCue) return false;
    for (int32_t i = palabras.Base(); i < palabras.Base() + palabras.Count(); ++i) {
      if (palabras.Exists(i)) Add(palabras[i]);
    }
    // An empty list also answers false: nothing was said.
    return palabras.Count() > 0;
  }
  void Drop_Last() {
    if (lista.Count() > 0) lista.Delete_At(lista.Base() + lista.Count() - 1);
  }
  Vector<TStringNomFitx> lista{TDatosMovilMovingMap::kMaxCue, 4};
};

// Decides by the last extension, ignoring case. An empty name has no dot and is not a sound.
bool Es_Sonido(DString const& fichero) {
  char const* texto = fichero.c_str();
  char const* punto = std::strrchr(texto, '.');
  if (punto == nullptr) return false;
  return strcasecmp(punto + 1, "wav") == 0 || strcasecmp(punto + 1, "ogg") == 0;
}

DString Fichero_Sonido(TBaliza const& b) {
  DString nombre;
  if (b.contenedor == nullptr) return nombre;
  if (TFitxCont* f = b.contenedor->Find_File(kTipoSonido)) nombre = f->nom.c_str();
  return nombre;
}

// Negative codes become 0, which Cue reads as a waypoint without a manoeuvre.
int32_t Codigo(TBaliza const& b) { return std::max(Manoeuvre_Code(b), 0); }

}  // namespace

// ---- The step ----

bool TDatosMovilMovingMap::Navigation_Step(int32_t& codigo, int32_t salto) {
  // One copy of the settings serves the whole step, so a record published meanwhile cannot change
  // the rules halfway through.
  std::shared_ptr<TAjustesMovil const> const ajustes = Settings();
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  return Paso_Navegacion(codigo, salto, *ajustes);
}

void TDatosMovilMovingMap::Sube_Fuera_De_Ruta() {
  // The time is stamped only when the count leaves 0, so it marks the start of the spell off the
  // route while later steps just raise the count.
  if (fuera_de_ruta == 0) fuera_desde.Set_Unix_Seconds(Reloj_UTC_Ahora());
  ++fuera_de_ruta;
}

// Rebuilds the object's own copy of the next waypoint. `objetivo` points to this copy while on the
// route, so its position can be changed without touching the route.
void TDatosMovilMovingMap::Copia_Siguiente(TBaliza const& s, TPuntoCoord const& punto, bool con_posicion) {
  if (copia_siguiente == nullptr) copia_siguiente = std::make_unique<TBaliza>(nullptr);
  TBaliza& c = *copia_siguiente;
  c.nom = s.nom;
  c.descripcion = s.descripcion;
  c.simbolo = s.simbolo;
  c.indice_spare = s.indice_spare;
  c.radio = s.radio;
  c.posicion.altitud = s.posicion.altitud;
  if (con_posicion) {
    float const altitud = s.posicion.altitud;
    // The assignment also brings the altitude of `punto`, so the waypoint's own altitude is put
    // back after it.
    c.posicion = punto;
    c.posicion.altitud = altitud;
  }
  // The symbol changed: the cached picture is looked up again.
  c.pantalla &= ~TBaliza::kSimboloNoEncontrado;
  c.bitmap_simbolo = nullptr;
  if (s.contenedor != nullptr) {
    if (TFitxCont* f = s.contenedor->Find_File(kTipoSimbolo)) c.simbolo = f->nom.c_str();
    // The list is copied once per waypoint: the copy is rebuilt on every fix.
    if (copia_de != &s && s.contenedor->Find_File(kTipoListaCopiada) != nullptr) {
      delete c.contenedor;
      c.contenedor = new TContenedor(&c);
      *c.contenedor = *s.contenedor;
    }
  } else if (copia_de != &s) {
    delete c.contenedor;
    c.contenedor = nullptr;
  }
  // Waypoints are told apart by address alone. Code that changes or drops the route therefore sets
  // `copia_de` to null; otherwise a new waypoint at an old address would pass for one already
  // copied.
  copia_de = &s;
}

// Needs this object's write lock, held by the caller. The fix is placed on the route, then the
// target and distances are set, then cues are spoken, and last come bearing and times, which use
// the values of the earlier stages.
bool TDatosMovilMovingMap::Paso_Navegacion(int32_t& codigo, int32_t salto, TAjustesMovil const& aj) {
  codigo = 130;
  uint32_t const ahora = Tick_Vista();
  // The signed difference survives the wrap of the 32-bit tick: with the wait ending at 0x100 and
  // the clock at 0xFFFFFF00, the result is -512, so the hold goes on.
  bool const espera_pasada = !hay_espera || static_cast<int32_t>(ahora - tick_espera) >= 0;
  if (espera_pasada) hay_espera = false;
  int32_t llenos = 0;
  for (int32_t i = 0; i < historia->puntos.Count(); ++i) {
    // The history has a fixed number of points, so its size says nothing; a slot counts as filled
    // once it has a real time.
    if (historia->puntos[i].tiempo > 1.0) ++llenos;
  }
  // Too few fixes is not a failure: the step leaves everything as it was and answers true.
  if (llenos < 2) return true;

  codigo = 131;
  TPuntoCoord posicion;
  {
    TThreadBlockElem lectura(historia.get(), BlockElem_Lectura);
    posicion = Ultimo_Historia().posicion;
  }
  bool resultado = true;
  bool en_ruta = false;
  float restante = 0.0f;
  // Times come from the target's distance, which falls as the object nears it.
  bool hacia_objetivo = false;

  if (ruta == nullptr) {
    if (objetivo == nullptr) return true;
    codigo = 132;
    distancia_siguiente = static_cast<float>(posicion.Distance(objetivo->posicion, kMetodoDistancia));
    {
      TThreadBlockElem escritura(historia.get(), BlockElem_Escritura);
      // Each fix keeps its distance in the history, and the time estimate below compares the last
      // two. Here it is the distance left to the target; with a route it is the distance travelled
      // along it.
      Ultimo_Historia().auxiliar = distancia_siguiente;
    }
    objetivo_fijado = objetivo;
    hacia_objetivo = true;
  } else {
    codigo = 133;
    TRuta* const r = ruta;
    TThreadBlockElem bloqueo_ruta(r, BlockElem_Escritura);
    TRuta::TLargosFijos const largos(*r);
    // Saved before the reset to -1, since the last step's distance chooses how wide this search
    // is.
    float const desde_anterior = distancia_desde_ruta;
    distancia_desde_ruta = -1.0f;
    // Both starting values lie below the -0.5 tested later, so a bearing above it can only have
    // come from the search.
    float rumbo_busqueda = aj.OffRoadOnRoadMode == 1 ? -2.0f : -1.0f;

    float radio = kRadioCerca;
    // During the hold after a skipped waypoint the window is 0, otherwise 1.
    int32_t ventana = espera_pasada ? 1 : 0;
    // Written as a negation so that the unset -1 also widens the search: 250 m keeps the 1000 m
    // radius, while -1 or 4000 m takes 10000 m.
    if (!(desde_anterior >= 0.0f && desde_anterior <= kRadioCerca)) {
      radio = kRadioLejos;
      // `fetch_add` returns the old value, hence the 1 added. The counter is shared by all moving
      // objects, so the whole-route search falls to whichever makes the 256th far search. It
      // replaces the hold's window too.
      uint32_t const n = busquedas_lejanas.fetch_add(1) + 1;
      if (n % kCadaBusquedaTotal == 0) {
        radio = kRadioRuta;
        ventana = kVentanaTotal;
      }
    }

    codigo = 134;
    int32_t const n = r->Numero();
    uint8_t en_tramo = 0;
    TPuntoCoord cercano;
    // The last waypoint is looked for also without a parent route: otherwise a route with legs could
    // never be driven to its end.
    bool const pasado = r->Find_Nearest_Segment(posicion_ruta, distancia_ruta, posicion, en_tramo, cercano, 0, true,
                                                rumbo_busqueda, ventana, radio, salto) != 0;
    en_ruta = en_tramo != 0 && n > 0;
    punto_cercano = cercano;
    // Off the route the former snapped point stays in `punto_ruta`, while `punto_cercano` always
    // takes the result of this search.
    if (en_ruta) punto_ruta = cercano;

    codigo = 135;
    bool const extrapola = aj.Animate_Extrapolating && aj.Future_Extrapolating != 0 && tipo_fuente != 3;
    // With extrapolation on, the road bearing is instead taken from the point ahead, inside
    // Extrapola.
    if (!extrapola && aj.OffRoadOnRoadMode == 1 && rumbo_busqueda > -0.5f) rumbo_ruta = rumbo_busqueda;
    if (extrapola && velocidad >= aj.MinSpeed_Extrapolating) {
      int32_t codigo_extrapolacion = 0;
      // No time has passed since this fix, so only the look-ahead moves the point.
      // `distancia_desde_ruta` is still -1 here and does not stop the extrapolation for being far
      // from the route.
      resultado = Extrapola(0, codigo_extrapolacion, aj);
      // Extrapolated_Position counts its elapsed time from here, so the tick moves only when the
      // extrapolation succeeded.
      if (resultado) tick_fix_ruta = ahora;
    }
    {
      TThreadBlockElem escritura(historia.get(), BlockElem_Escritura);
      Ultimo_Historia().auxiliar = distancia_ruta;
    }

    codigo = 136;
    // The whole part of the position is the leg: 2.4 lies between waypoints 2 and 3, so the next
    // is 3; -1 gives waypoint 0.
    int32_t const i_siguiente = Entero(posicion_ruta) + 1;
    TBaliza* const siguiente = n >= 2 ? Punto(r, i_siguiente) : nullptr;
    // The way from the next waypoint to the end, added further down to the distance to that
    // waypoint to give the distance to the destination.
    if (siguiente != nullptr) restante = r->Length_From(i_siguiente);

    // Set to the route's own waypoint first; it stays so off the route and gives way to the copy
    // when on it.
    if (siguiente != nullptr) objetivo = siguiente;
    if (!en_ruta) {
      Sube_Fuera_De_Ruta();
      if (cercano.Rellenado()) distancia_desde_ruta = static_cast<float>(posicion.Distance(cercano, kMetodoDistancia));
    } else if (siguiente != nullptr) {
      Copia_Siguiente(*siguiente, cercano, !(extrapola && aj.OffRoadOnRoadMode != 0));
      objetivo = copia_siguiente.get();
      distancia_siguiente = r->Length_To(i_siguiente) - distancia_ruta;
      // The way is judged by the road where the object is: the search's bearing looks ahead, and past
      // a hairpin that points back the way a car keeping to its route came.
      bool contrario = aj.OffRoadOnRoadMode == 1 && rumbo_busqueda > -0.5f && velocidad > kVelocidadSentido;
      if (contrario) {
        float rumbo_aqui = rumbo_busqueda;
        TPuntoCoord en_ruta_punto;
        float rumbo_punto = 0.0f;
        if (r->Point_At_Distance(posicion_ruta, distancia_ruta, en_ruta_punto, rumbo_punto)) rumbo_aqui = rumbo_punto;
        // Angles are in radians, and more than a quarter turn counts as the wrong way: heading 3.0
        // on a road at 0.2 differs by 2.8, above 1.57.
        contrario = std::fabs(Angle_Difference(rumbo, rumbo_aqui)) > kPi / 2.0;
      }
      if (contrario) {
        Sube_Fuera_De_Ruta();
      } else {
        distancia_desde_ruta = static_cast<float>(posicion.Distance(cercano, kMetodoDistancia));
        // The way back to the road counts as well: 300 m along the route from a point 20 m beside
        // it gives 320 m.
        if (distancia_desde_ruta >= 0.0f) distancia_siguiente += distancia_desde_ruta;
        if (distancia_desde_ruta >= 0.0f && distancia_desde_ruta < static_cast<float>(aj.Dist_To_Recalc_OnRoad)) {
          fuera_de_ruta = 0;
        } else {
          Sube_Fuera_De_Ruta();
        }
        // Comes after the count may have been cleared, so an object well on its road still ends
        // the step with a count above 0 when the provisional route is running out.
        if (r->Provisional && r->Total_Length() - distancia_ruta < kRestanteProvisional) Sube_Fuera_De_Ruta();
      }
      if (tipo_fuente != 3 && aj.Avanzar_DistNext_ANULADO_PASIEMPRE > 0.0f) {
        // The setting is in seconds: 4 s at 15 m/s takes off 60 m, so 200 m becomes 140 m. Never
        // below 0, since a negative distance means unset.
        distancia_siguiente = std::max(0.0f, distancia_siguiente - aj.Avanzar_DistNext_ANULADO_PASIEMPRE * velocidad);
      }
    } else if (n == 1) {
      // A route of one waypoint (a virtual or provisional one) is headed for like a target.
      objetivo = Punto(r, 0);
    }

    codigo = 137;
    // A step that went the wrong way leaves no distance from the route: no cue then.
    bool const cerca_ruta = distancia_desde_ruta >= 0.0f && distancia_desde_ruta < kDistanciaCues;
    if (!pasado) {
      // The position must have moved past the first waypoint, so no approach is announced before
      // the route is really under way.
      if (siguiente != nullptr && cerca_ruta && posicion_ruta > 0.001f) Cue(siguiente, false, distancia_siguiente, false, aj);
    } else if (!r->Has_Road_Data() && siguiente != nullptr) {
      // At the end of the route the arrival below says it.
      Cue(Punto(r, Entero(posicion_ruta)), true, 0.0f, false, aj);
    }

    // No waypoint follows, so the route is over. Its last waypoint is announced before the
    // pointers are cleared, because Cue reads `ruta` and the waypoint belongs to it.
    if (siguiente == nullptr && n >= 2) {
      if (pasado) Cue(Punto(r, n - 1), true, 0.0f, false, aj);
      if (ruta_multiple == nullptr) {
        Reset_Navigation();
      } else {
        // With a parent route only this stretch has ended: the flag reports it through
        // Target_Reached, and the parent route and its index are kept.
        destino_alcanzado = true;
      }
      objetivo = nullptr;
      objetivo_fijado = nullptr;
      // Only the member is cleared; the lock above was taken through `r` and is released when the
      // block ends.
      ruta = nullptr;
      copia_de = nullptr;
    }
  }

  codigo = 138;
  if (objetivo != nullptr) {
    // Off the route, or without one, the distance is a straight line; on the route the distance
    // measured along it is kept.
    if (!en_ruta) distancia_siguiente = static_cast<float>(posicion.Distance(objetivo->posicion, kMetodoDistancia));
    float const r = posicion.Bearing_To(objetivo->posicion, 0);
    // A negative bearing means none could be given, and the former one stays. The result is in
    // degrees, unlike `rumbo_ruta`, which is in radians.
    if (r >= 0.0f) rumbo_objetivo = static_cast<float>(r * kGradosPorRadian);
    distancia_destino = distancia_siguiente >= 0.0f ? distancia_siguiente + restante : -1.0f;
    if (ruta != nullptr && ruta->Has_Time_Info()) {
      // Far from the road the bearing leads back to its nearest point; close to it, it follows the
      // road's direction rather than pointing straight at the waypoint.
      if (distancia_desde_ruta >= static_cast<float>(aj.Dist_To_Recalc_OnRoad) && punto_cercano.Rellenado()) {
        float const c = posicion.Bearing_To(punto_cercano, 0);
        if (c >= 0.0f) rumbo_objetivo = static_cast<float>(c * kGradosPorRadian);
      } else if (en_ruta && rumbo_ruta >= -0.1f) {
        rumbo_objetivo = static_cast<float>(rumbo_ruta * kGradosPorRadian);
      }
    }
  }

  // Times.
  if (objetivo == nullptr && ruta == nullptr) return resultado;
  TDifTemps t_siguiente;
  TDifTemps t_destino;
  // The route's own estimate is preferred, and the measured speed below is used only when it gives
  // none. The index is held at 0 because the position is negative before the start.
  if (ruta != nullptr && distancia_siguiente >= 0.0f &&
      ruta->Road_Time_Estimate(std::max(0, Entero(posicion_ruta)), distancia_siguiente, t_siguiente, t_destino)) {
    tiempo_siguiente = t_siguiente;
    tiempo_destino = t_destino;
    return resultado;
  }
  double v = 0.0;
  if (llenos >= 4) {
    TThreadBlockElem lectura(historia.get(), BlockElem_Lectura);
    int32_t const k = historia->puntos.Count() - 1;
    TPuntVol const& a = historia->puntos[k - 1];
    TPuntVol const& b = historia->puntos[k];
    double const dt = b.tiempo - a.tiempo;
    if (dt >= 0.001 && a.auxiliar >= 0.0f && b.auxiliar >= 0.0f) {
      // Speed of approach from the last two fixes: 1200 m then 1230 m along the route in 2 s is 15
      // m/s. Towards a target 500 m then 470 m gives -15, so the sign is turned.
      v = (static_cast<double>(b.auxiliar) - a.auxiliar) / dt;
      if (hacia_objetivo) v = -v;
      // Over 1000 m/s is a jump of the measured distance, not travel, and is treated as no speed.
      if (std::fabs(v) > 1000.0) v = 0.0;
    }
  }
  // Standing still would divide by nearly 0, so the times are marked unset instead.
  if (std::fabs(v) < 0.0001 || distancia_siguiente < 0.0f) {
    tiempo_siguiente = -1.0;
    tiempo_destino = -1.0;
  } else {
    tiempo_siguiente = distancia_siguiente / v;
    tiempo_destino = distancia_destino / v;
  }
  return resultado;
}

// ---- Extrapolation ----

bool TDatosMovilMovingMap::Extrapolate_On_Route(uint32_t transcurrido, int32_t& codigo) {
  std::shared_ptr<TAjustesMovil const> const ajustes = Settings();
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  return Extrapola(transcurrido, codigo, *ajustes);
}

// Each refusal returns before the snapped point, the distances or the bearing are written, so a
// failed call leaves the last good values. `codigo` tells which stage it reached.
bool TDatosMovilMovingMap::Extrapola(uint32_t transcurrido, int32_t& codigo, TAjustesMovil const& aj) {
  codigo = 1330;
  double const adelanto = aj.Future_Extrapolating > 0 && tipo_fuente != 3 ? aj.Future_Extrapolating : 0.0;
  if (static_cast<int64_t>(transcurrido) < aj.MinRefresh_Extrapolating) return false;
  codigo = 1331;
  bool const carretera = geocode != nullptr && geocode->flags_geo[1] != 0;
  if (!carretera && transcurrido > kSinCarreteraMs) return false;
  if (ruta == nullptr) return false;
  if (distancia_desde_ruta > static_cast<float>(aj.OnRoadMagnet_RouteDist)) return false;
  if (posicion_ruta < 0.0f) return false;
  if (!aj.Animate_Extrapolating) return false;
  // Negated so that a speed that is not a number is refused too.
  if (!(velocidad > aj.MinSpeed_Extrapolating)) return false;

  double a = 0.0;
  {
    TThreadBlockElem lectura(historia.get(), BlockElem_Lectura);
    double radio = 0.0;
    double lateral = 0.0;
    vector2D media;
    historia->Velocity_At(historia->puntos.Count() - 1, false, radio, lateral, a, media);
  }
  if (!std::isfinite(a)) a = 0.0;
  // Seconds from the last fix to the moment shown: 500 ms elapsed with a look-ahead of 1000 ms
  // gives 1.5.
  double const t = (adelanto + transcurrido) * 0.001;
  // Braking never moves the object back behind its last fix.
  double const destino = std::max(0.5 * a * t * t + velocidad * t, 0.0) + distancia_ruta;
  codigo = 1332;
  TPuntoCoord punto;
  float rumbo_punto = -1.0f;
  bool const hallado = ruta->Point_At_Distance(posicion_ruta, destino, punto, rumbo_punto);
  if (!hallado) return false;
  punto_ruta = punto;
  // The result goes into its own field and `distancia_ruta` stays at the fix, so repeated calls
  // between fixes start from the same place and do not add up.
  distancia_ruta_extrapolada = static_cast<float>(destino);
  codigo = 1334;
  TBaliza const* const siguiente = Punto(ruta, Entero(posicion_ruta) + 1);
  if (siguiente != nullptr) {
    float d = ruta->Length_To(Entero(posicion_ruta) + 1) - distancia_ruta_extrapolada;
    if (tipo_fuente != 3 && aj.Avanzar_DistNext_ANULADO_PASIEMPRE > 0.0f) d -= aj.Avanzar_DistNext_ANULADO_PASIEMPRE * velocidad;
    distancia_siguiente = std::max(0.0f, d);
  }
  codigo = 1335;
  // Without a look-ahead the road bearing keeps its former value.
  if (adelanto > 0.0) {
    rumbo_ruta = rumbo_punto;
    codigo = 1336;
  }
  return true;
}

bool TDatosMovilMovingMap::Extrapolated_Position() {
  std::shared_ptr<TAjustesMovil const> const ajustes = Settings();
  // Writes the snapped point and distances the fields read: the write lock, not the read lock.
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  // Cleared first, so each early return also leaves the object marked as not extrapolating.
  extrapolando = false;
  // A tick of 0 means that no fix has been extrapolated yet, so there is no time to count from.
  if (!ajustes->Animate_Extrapolating || tick_fix_ruta == 0 || ajustes->OffRoadOnRoadMode == 0) return false;
  int32_t codigo = 0;
  extrapolando = Extrapola(plat::TickElapsed(tick_fix_ruta, Tick_Vista()), codigo, *ajustes);
  return extrapolando;
}

// ---- Voice cues ----

void TDatosMovilMovingMap::Build_Voice_Cues(TBaliza* baliza, bool llegado, float distancia) {
  std::shared_ptr<TAjustesMovil const> const ajustes = Settings();
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  Cue(baliza, llegado, distancia, false, *ajustes);
}

void TDatosMovilMovingMap::Repeat_Voice_Cue(int32_t /*flags*/) {
  std::shared_ptr<TAjustesMovil const> const ajustes = Settings();
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  if (ruta == nullptr) return;
  // The object is locked first and the route second, as in the step; the reverse order could
  // deadlock with it.
  TThreadBlockElem bloqueo_ruta(ruta, BlockElem_Escritura);
  TBaliza* const siguiente = Punto(ruta, Entero(posicion_ruta) + 1);
  if (siguiente == nullptr || !(distancia_desde_ruta >= 0.0f && distancia_desde_ruta < kDistanciaCues) ||
      !(posicion_ruta > 0.001f))
    return;
  Cue(siguiente, false, distancia_siguiente, true, *ajustes);
}

// Builds one cue in spoken order: distance words, then the sound or manoeuvre, then "then" with
// the following one. The caller holds the object's write lock, since asking for a warning can use
// it up.
void TDatosMovilMovingMap::Cue(TBaliza* b, bool llegado, float distancia, bool repetir, TAjustesMovil const& aj) {
  if (b == nullptr) return;
  int32_t codigo = Codigo(*b);
  // Without road data manoeuvre codes are ignored and the waypoint's sound or the alarm is used.
  if (ruta != nullptr && !ruta->Has_Road_Data()) codigo = 0;

  Cola cola;
  DString sonido = Fichero_Sonido(*b);
  bool debido = llegado;
  bool encadena = false;
  double d = std::max(0.0, static_cast<double>(distancia));
  // An arrival is always due. An approach needs the waypoint's attachment container, so without
  // one nothing is said, even for a repeat.
  if (!llegado && b->contenedor != nullptr) {
    if (repetir) {
      // The warnings fire once: a repeat says the cue without spending them.
      debido = true;
    } else {
      uint8_t tipo = 0;
      debido = b->contenedor->Next_Proximity_Warning(d, tipo, velocidad);
      // Only a warning of type 1 may bring in the following manoeuvre; arrivals and repeats leave
      // this false.
      encadena = debido && tipo == 1;
    }
    if (debido && d > kSinPalabrasDistancia) {
      Vector<DString> palabras(0, 4);
      Distance_Words(d, palabras);
      cola.Add_All(palabras);
    }
  }
  if (!debido) return;

  // The general alarm serves waypoints with neither a sound nor a manoeuvre. A manoeuvre code goes
  // before the waypoint's own sound.
  if (sonido.IsEmpty() && codigo == 0 && aj.Waypoint_Alarm) {
    sonido = aj.Nombre_Fitx_Alarma;
    if (!sonido.IsEmpty()) cola.Add(sonido);
  } else if (!sonido.IsEmpty() && codigo == 0) {
    cola.Add(sonido);
  } else if (codigo != 0) {
    Vector<DString> palabras(0, 4);
    Manoeuvre_Words(codigo, palabras);
    cola.Add_All(palabras);
    if (codigo == kCodigoLlegada && d <= kLlegadaJourney) TDailyEventLog::Global()->Journey_End(aj.Journey_Identifier);
  }

  if (encadena && ruta != nullptr) {
    int32_t const k = ruta->Find_Waypoint(b);
    TBaliza* const despues = k >= 0 ? Punto(ruta, k + 1) : nullptr;
    // A following leg of 180 m is joined to the cue; one of 250 m or more waits for its own
    // warning.
    if (despues != nullptr && ruta->Length_Between(k, k + 1) < kCadenaMaxima) {
      int32_t const otro = ruta->Has_Road_Data() ? Codigo(*despues) : 0;
      Vector<DString> luego(0, 1);
      Manoeuvre_Words(kCodigoLuego, luego);
      if (otro != 0) {
        Vector<DString> palabras(0, 4);
        Manoeuvre_Words(otro, palabras);
        // "Then" is added only when something can follow it, and taken back if the words do not
        // fit: with 9 files queued it makes 10, the words are refused and 9 remain. Drop_Last
        // removes one file, so this counts on "then" being a single file.
        if (palabras.Count() > 0 && cola.Add_All(luego) && !cola.Add_All(palabras)) cola.Drop_Last();
      } else {
        DString const fichero = Fichero_Sonido(*despues);
        if (!fichero.IsEmpty() && cola.Add_All(luego) && !cola.Add(fichero)) cola.Drop_Last();
      }
    }
  }

  if (Es_Sonido(sonido) && cola.lista.Count() > 0) TThreadPitidos::Global().Play_Wav_List(cola.lista, false, kWavVoz);
}

// ---- What is followed ----

bool TDatosMovilMovingMap::Navigation_Active() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  if (objetivo == nullptr && ruta == nullptr) return false;
  return ruta == nullptr || !ruta->Provisional;
}

void TDatosMovilMovingMap::Set_Target(TBaliza* baliza) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  objetivo = baliza;
  objetivo_fijado = baliza;
  if (ruta == nullptr) return;
  int32_t const k = baliza != nullptr ? ruta->Find_Waypoint(baliza) : -1;
  if (k >= 0) {
    // One before the waypoint, so that the leg leading to it is current: waypoint 4 gives 3.0,
    // whose next waypoint is 4.
    posicion_ruta = static_cast<float>(k - 1);
  } else {
    ruta = nullptr;
    copia_de = nullptr;
  }
}

void TDatosMovilMovingMap::Set_Route(TTrackRutaBase* linea, int32_t inicio) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  // Asking again for the route already followed changes nothing, so its progress is not thrown
  // back to `inicio`.
  if (linea != nullptr && static_cast<TElementoGPS*>(linea) == static_cast<TElementoGPS*>(ruta)) return;
  if (linea != nullptr && static_cast<TElementoGPS*>(linea) == static_cast<TElementoGPS*>(track)) return;
  if (linea == nullptr) {
    ruta = nullptr;
    objetivo = nullptr;
    objetivo_fijado = nullptr;
    copia_de = nullptr;
    return;
  }
  TRuta* const r = dynamic_cast<TRuta*>(linea);
  // Checked before any member is written, so a line of another kind leaves the current route in
  // place.
  if (r == nullptr) return;
  ruta = r;
  copia_de = nullptr;
  posicion_ruta = static_cast<float>(inicio - 1);
  distancia_ruta = -1.0f;
  distancia_ruta_extrapolada = -1.0f;
}

void TDatosMovilMovingMap::Set_Multi_Route(TRuta* multiple, int32_t indice) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  ruta_multiple = multiple;
  indice_multiple = multiple != nullptr ? indice : -1;
  destino_alcanzado = false;
}

void TDatosMovilMovingMap::Skip_Waypoint(int32_t delta) {
  if (delta != 1 && delta != -1) return;
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  int32_t salto = delta;
  if (ruta_multiple != nullptr) {
    // Kept within the parent route: the viewer computes the next stretch from this index.
    int32_t const ultimo = std::max(0, ruta_multiple->Numero() - 1);
    // With five waypoints the index stays within 0 to 4, and a skip past either end holds the end.
    indice_multiple = std::clamp(indice_multiple + delta, 0, ultimo);
    destino_alcanzado = false;
    // The followed route is only one stretch of the parent, so the search makes no jump of a leg
    // on it.
    salto = 0;
  } else if (ruta != nullptr) {
    if (posicion_ruta < -1.0f) posicion_ruta = -1.0f;
  } else {
    return;
  }
  // Set before the step below, which must already see the hold to search with window 0.
  tick_espera = Tick_Vista() + kEsperaSaltoMs;
  hay_espera = true;
  int32_t codigo = 0;
  // Takes this object's write lock again while it is held here, so the lock must allow a second
  // entry by the same thread.
  Navigation_Step(codigo, salto);
}

bool TDatosMovilMovingMap::Can_Skip_Waypoint() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  if (ruta == nullptr) return false;
  // On a road route the waypoints are manoeuvres, so only the parent route's waypoints can be
  // skipped.
  if (ruta->Has_Road_Data()) return ruta_multiple != nullptr && indice_multiple < ruta_multiple->Numero() - 1;
  // With five waypoints the limit is 3: at 2.9 waypoint 4 is still ahead to skip to, at 3.2 the
  // last leg is already being driven.
  return posicion_ruta < static_cast<float>(ruta->Numero() - 2);
}

bool TDatosMovilMovingMap::Can_Go_Back_Waypoint() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  if (ruta == nullptr) return false;
  if (ruta->Has_Road_Data()) return ruta_multiple != nullptr && indice_multiple >= 1;
  return posicion_ruta >= 0.0f;
}

void TDatosMovilMovingMap::Forget_Route(TElementoGPS* elemento) {
  if (elemento == nullptr) return;
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  // True when the waypoint is the deleted element itself or one of the list being deleted.
  auto lleva = [&](TBaliza const* b) {
    if (b == nullptr) return false;
    if (static_cast<TElementoGPS const*>(b) == elemento) return true;
    auto* lista = dynamic_cast<TBalizasBase*>(elemento);
    return lista != nullptr && lista->Find_Waypoint(b) >= 0;
  };
  if (lleva(objetivo)) objetivo = nullptr;
  if (lleva(objetivo_fijado)) objetivo_fijado = nullptr;
  if (elemento == static_cast<TElementoGPS*>(ruta)) {
    ruta = nullptr;
    // The copy belongs to this object and not to the route's list, so the search above need not
    // find it; as a target it makes no sense without its route.
    if (objetivo == copia_siguiente.get()) objetivo = nullptr;
    copia_de = nullptr;
  }
  if (elemento == static_cast<TElementoGPS*>(ruta_multiple)) {
    ruta_multiple = nullptr;
    indice_multiple = -1;
  }
}

int32_t TDatosMovilMovingMap::Off_Route_Count() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  return fuera_de_ruta;
}

TTempsUTC TDatosMovilMovingMap::Off_Route_Since() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  return fuera_desde;
}

bool TDatosMovilMovingMap::Target_Reached() {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  return destino_alcanzado;
}

void TDatosMovilMovingMap::Restart_Off_Route_Timer() {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  // Only the time restarts. The count stays, so the next step off the route does not stamp a new
  // time.
  fuera_desde.Set_Unix_Seconds(Reloj_UTC_Ahora());
}
