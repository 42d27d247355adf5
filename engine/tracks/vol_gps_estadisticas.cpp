/*
 * Computes a track's statistics and answers questions about it by index, time or distance. The
 * main pass, run when recalcular is set, goes over the points twice: the first loop validates
 * positions, writes cumulative distances and builds the markers, and the second feeds the speed
 * filter and sums energy, stopped time and slopes. The second depends on the first, because speeds
 * and slopes are read from those cumulative distances. Time queries interpolate between two
 * neighbouring points using the same per-point functions. Functions that add points either patch
 * distances, extremes and flags in place or set recalcular and run the pass again.
 */
#include <cmath>
#include <cstdio>
#include <exception>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/registra.h"
#include "engine/base/unidades.h"
#include "engine/base/var_config.h"
#include "engine/elements/ajuste_vinculado.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/proyeccion_virtual.h"
#include "engine/gl3d/vector2d.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/tracks/track_time_query.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Steps of a megametre or more are jumps between recordings, not travel.
constexpr double kSaltoMaximo2D = 1000000.0;
// Time differences below a millisecond divide nothing.
constexpr double kDtMinimo = 0.001;
// Speeds above this are no speed (a broken time or position).
constexpr double kVelocidadAbsurda = 1000.0;
// 1 January 1990 UTC: earlier point times are no time.
constexpr double k1990 = 631152000.0;
// Altitudes below this are left out of the track's maximum and minimum; -990 itself still counts.
constexpr float kAltitudSinValor = -990.0f;
// Under this many points the second loop runs on every pass.
constexpr int32_t kPuntosPasadaRapida = 1000;
// With this source the recording filter skips its speed and acceleration checks, leaving just the
// limit on the length of a step.
constexpr int32_t kFuenteSimulada = 3;
// The recording filter's bounds: 40 km/h per second, 100 km in one step, 500 m/s.
constexpr double kAceleracionMaxima = 11.11;
constexpr double kSaltoFiltro = 100000.0;
constexpr double kVelocidadFiltro = 500.0;
constexpr double kGravedad = 9.8;
// Used by Climb_Power alone; Power_At takes 9.8, so the same climb gives about 0.1 % more here.
// Merging the two constants would change reported values.
constexpr double kGravedadAscenso = 9.81;
// A stored heading counts in steps of two degrees, which lets a full circle fit a small integer:
// 45 becomes 90 degrees, or 1.5708 radians.
constexpr double kFactorRumbo = 0.017453292 * 2.0;
// The altitude gain skips points within 10 s and 50 m of the reference (fix noise).
constexpr double kGananciaTiempo = 10.0;
constexpr double kGananciaDistancia = 50.0;
constexpr int32_t kCodigoFallo = 4001;
// The one field whose whole-track range Field_Range takes from the cached extremes instead of
// scanning the points.
constexpr TEnumCampo kCampoAltitud = 6;
constexpr TEnumTipoMagnitudes kMagnitudAltitud = 2;
// A pause this long where a segment starts is a gap in the recording.
constexpr double kPausaLarga = 600.0;

// The settings these calculations read. parado is compared with speeds in m/s, acumulacion with
// altitude differences in metres and pendiente with distances in metres; colorear holds a field
// number, where -1 turns colouring by field off.
struct AjustesEstadisticas {
  TAjusteVinculado<TfloatConfig> parado{true, "Tracks", "Stopped_Points_Speed", nullptr, 0.2f};
  TAjusteVinculado<TfloatConfig> acumulacion{true, "Tracks", "Minumum_Altitude_Acumulation", nullptr, 5.0f};
  TAjusteVinculado<TfloatConfig> pendiente{true, "Tracks", "Slope_Distance_To_Use", nullptr, 100.0f};
  TAjusteVinculado<TintConfig> colorear{true, "Campos", "Colorear", nullptr, -1};
};

// Built on the first call, so the settings do not depend on the order in which static objects of
// different source files are initialised.
AjustesEstadisticas& Ajustes() {
  static AjustesEstadisticas ajustes;
  return ajustes;
}

}  // namespace

// A null argument passes null on to each setting, so no field of it is read.
void Bind_Track_Statistics_Settings(TAjustesTracks const* a) {
  AjustesEstadisticas& s = Ajustes();
  s.parado.Vincula(a != nullptr ? a->stopped_points_speed : nullptr);
  s.acumulacion.Vincula(a != nullptr ? a->minumum_altitude_acumulation : nullptr);
  s.pendiente.Vincula(a != nullptr ? a->slope_distance_to_use : nullptr);
  s.colorear.Vincula(a != nullptr ? a->colorear : nullptr);
}

TEnumCampo Track_Colour_Field() { return Ajustes().colorear.Valor<int>(); }
float Track_Stopped_Speed() { return Ajustes().parado.Valor<float>(); }
float Track_Altitude_Accumulation() { return Ajustes().acumulacion.Valor<float>(); }

// ---- Statistics pass ----

void TVolGPS::Rebuild_Extent() {
  // Extending can only enlarge the rectangle, so it starts empty; otherwise points since moved or
  // deleted would keep it too big.
  extension_track.Clear();
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (puntos.Exists(i)) extension_track.Extend(puntos[i].posicion);
  }
}

namespace {

// Keeps the point's index in indice_spare, which is how Length_Between gets from a marker back to
// its point. The caller owns the marker until it is put in the list.
TBaliza* Marcador(TVolGPS& track, TPuntVol const& p, int32_t indice) {
  auto* b = new TBaliza(&track);
  b->posicion = p.posicion;
  b->tiempo = p.tiempo;
  b->indice_spare = indice;
  return b;
}

}  // namespace

// Does nothing unless recalcular is set. The flag is tested after the lock is taken, so a second
// thread that waited for a running pass finds it cleared and returns. completo forces the second
// loop on tracks long enough to skip it otherwise.
void TVolGPS::Recalculate(bool completo) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  if (!recalcular) return;
  // Cleared before the work starts; the handler at the end sets it again, so a pass that throws is
  // repeated on the next call.
  recalcular = false;
  try {
    // Both start outside the usual range so that the first real altitude replaces them. A maximum
    // still near -1000 at the end means no altitude was found, and it becomes 0.
    altitud_maxima = -1000.0f;
    altitud_minima = 10000.0f;
    // Until an id is set again, Project_Point leaves new points without projected coordinates.
    id_proyeccion = 0;
    velocidad_maxima = 0.0f;
    vario_maximo = vario_minimo = 0.0;
    hay_alturas = extension_mayor_1m = reserva_estadisticas = false;
    sin_tiempos = tiempos_constantes = tramos_con_nombre = false;
    pendiente_maxima = pendiente_minima = 0.0;
    tiempo_parado = 0.0;
    energia = energia_ascenso = 0.0;
    tiempo_ascenso = 0.0;
    for (float& m : medias_extension) m = 0.0f;
    // A positive maximum from the summary acts as a floor: the points can raise it but not lower
    // it.
    if (alt_maxima_resumen > 0) altitud_maxima = static_cast<float>(alt_maxima_resumen);
    // Collected apart from extension_track, so the stored extent is replaced only once this one
    // proves larger than a metre.
    TRectCoord local;

    // Marker list.
    lista_puntos->balizas.Clear(true);
    if (lista_puntos->bloque != nullptr) lista_puntos->bloque->Release();
    // Cleared after the release so that the next pass cannot release the same block twice.
    lista_puntos->bloque = nullptr;

    int32_t const n = puntos.Count();
    int32_t pasos = 0;
    int32_t con_tramo = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (!puntos.Exists(i)) continue;
      if (i > 0 && puntos[i].Joined()) ++pasos;
      if (puntos[i].tramo != nullptr) ++con_tramo;
    }
    // No point after the first is joined to its predecessor, so the track carries no segment
    // information. Every point is then marked as joined; without this no step would be measured
    // and the lengths would stay 0.
    if (pasos == 0) {
      for (int32_t i = 0; i < n; ++i) {
        if (puntos.Exists(i)) puntos[i].flags |= TPuntVol::kUnido;
      }
    }
    // When about 91 % or more of the points have a tramo of their own, these do not mark segment
    // starts and are dropped. With 100 points, 91 give 100.1 and are deleted, while 90 give 99 and
    // stay.
    if (con_tramo * 1.1 > n) {
      for (int32_t i = 0; i < n; ++i) {
        if (!puntos.Exists(i)) continue;
        delete puntos[i].tramo;
        // The point owned the object just deleted, and the loop below tests this pointer before
        // reading the name.
        puntos[i].tramo = nullptr;
      }
    }

    // First loop.
    double l3 = 0.0;
    double l2 = 0.0;
    double suma_dt = 0.0;
    // Counts measured steps, unlike pasos above, which counts joined points. It is the divisor of
    // the mean step, so steps with an unset end must not enter it.
    int32_t cuenta_pasos = 0;
    int32_t sin_tiempo = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (!puntos.Exists(i)) continue;
      TPuntVol& p = puntos[i];
      p.Validate_Position();
      // A point that starts a segment, or whose predecessor is missing, adds no length: the
      // stretch before it was not recorded.
      bool const paso = i > 0 && p.Joined() && puntos.Exists(i - 1);
      double d3 = 0.0;
      if (paso) {
        TPuntVol const& a = puntos[i - 1];
        double const d2 = p.posicion.Distance(a.posicion, 1);
        // An unset end (-1) is no step: it would shorten the lengths.
        if (d2 >= 0.0) {
          double const dh = static_cast<double>(p.posicion.altitud) - a.posicion.altitud;
          // Slant length of the step: 40 m on the flat with 30 m of rise gives 50 m. The
          // cumulative distances are built from this, which Slope_At has to undo.
          d3 = std::sqrt(dh * dh + d2 * d2);
          l3 += d3;
          if (d2 < kSaltoMaximo2D) l2 += static_cast<float>(d2);
          suma_dt += p.tiempo - a.tiempo;
          ++cuenta_pasos;
        }
        // Can be asked here because it reads just times and altitudes. Horizontal_Speed needs the
        // distance of the following point too, which is not written yet, so it waits for the
        // second loop.
        double const vz = Vertical_Speed(i, 1);
        if (vz > vario_maximo) vario_maximo = vz;
        if (vz < vario_minimo) vario_minimo = vz;
      }
      // With mantiene_distancias the distances already in the points are respected, and a negative
      // one is filled in from its predecessor: 120 m before and a step of 5 m give 125 m. An
      // unjoined point repeats the previous value.
      if (!mantiene_distancias) {
        p.distancia = static_cast<float>(i == 0 ? 0.0 : l3);
      } else if (p.distancia < 0.0f) {
        if (i == 0 || !puntos.Exists(i - 1)) {
          p.distancia = 0.0f;
        } else {
          p.distancia = puntos[i - 1].distancia + static_cast<float>(paso ? d3 : 0.0);
        }
      }
      if (p.posicion.altitud > 0.0f) hay_alturas = true;
      local.Extend(p.posicion);
      if (p.posicion.altitud >= kAltitudSinValor) {
        if (p.posicion.altitud > altitud_maxima) altitud_maxima = p.posicion.altitud;
        if (p.posicion.altitud < altitud_minima) altitud_minima = p.posicion.altitud;
      }
      if (p.tiempo < k1990) ++sin_tiempo;
      if (p.tramo != nullptr && !p.tramo->nombre.IsEmpty()) tramos_con_nombre = true;

      TBaliza* marcador = nullptr;
      // Points without attachments get a marker just at the two ends of the track. A point with
      // attachments gets one if they include an icon file, wherever it lies.
      if (p.adjuntos == nullptr) {
        if (i == 0 || i == n - 1) {
          marcador = Marcador(*this, p, i);
          marcador->simbolo = "waypoint";
          // "OLC" 21 names the first point, "MovingMap" 191 the last.
          marcador->nom = (i == 0 ? TIdiomaDefGPS::Texto('P', 21)
                                  : TIdiomaDefGPS::Texto('R', 191))
                              .c_str();
        }
      } else if (TFitxCont* icono = p.adjuntos->Find_File(TFitxCont::kIcono)) {
        marcador = Marcador(*this, p, i);
        marcador->nom = icono->descripcion.c_str();
        marcador->simbolo = icono->nom.nom_fitx_ext();
        marcador->flags |= kFlagSoloLectura;
        if (p.adjuntos->Find_File(TFitxCont::kFoto) != nullptr) {
          // The marker gets a container of its own, filled from the point's, and this happens only
          // when there is a photo to show besides the icon.
          marcador->contenedor = new TContenedor(marcador);
          *marcador->contenedor = *p.adjuntos;
        }
      }
      if (marcador != nullptr) {
        lista_puntos->balizas.Insert(marcador, -1);
        marcador->SetPadre(this);
      }
    }

    // Second loop.
    if (completo || n < kPuntosPasadaRapida) {
      // On a long track without completo this block is skipped: segunda_pasada keeps its value,
      // while maximum speed, stopped time, energy and slopes stay at the zeros set at the top.
      segunda_pasada = false;
      // The source counts only while a movil is attached; otherwise the filter runs with its full
      // set of checks.
      int32_t const modo = movil != nullptr ? fuente_movil : 0;
      bool hacia_atras = false;
      double const parado = Ajustes().parado.Valor<float>();
      for (int32_t i = 1; i < n; ++i) {
        if (!puntos.Exists(i)) continue;
        puntos[i].Validate_Position();
        if (!puntos[i].Joined() || !puntos.Exists(i - 1)) continue;
        double const dt = puntos[i].tiempo - puntos[i - 1].tiempo;
        if (dt < 0.0) hacia_atras = true;
        int32_t motivo = 0;
        // Each call may add an entry to the filter's ring, so it has to run once per step and in
        // order. It takes the write lock this pass already holds, so the lock must allow the same
        // thread to enter again.
        double const v = Filter_Step(static_cast<float>(Horizontal_Speed(i, 1)), i, motivo, modo);
        // The filter raises its maximum with accepted speeds once its ring is full, so a single
        // wild position does not become the track's top speed.
        if (velocidad_maxima_filtro > 0.0f) velocidad_maxima = velocidad_maxima_filtro;
        if (v < parado) tiempo_parado += dt;
        double e = Power_At(i) * dt;
        // Power_At does not return negative values, so this catches steps whose time runs
        // backwards. Power times seconds gives joules: 200 W for 5 s adds 1000.
        if (e < 0.0) e = 0.0;
        energia += e;
        if (Vertical_Speed(i, 1) > 0.01) {
          tiempo_ascenso += dt;
          energia_ascenso += e;
        }
        double const s = Slope_At(i);
        // Both extremes start at 0, so a track that climbs all the way reports a minimum slope of
        // 0 and not its gentlest climb.
        if (s > pendiente_maxima) pendiente_maxima = s;
        if (s < pendiente_minima) pendiente_minima = s;
      }
      // One step back in time makes the sum of stopped intervals meaningless, so the whole figure
      // is discarded.
      if (hacia_atras) tiempo_parado = 0.0;
    }

    // Finish.
    extension_mayor_1m = local.Is_Valid() && local.Max_Side_Metres() > 1.0;
    if (altitud_maxima < -999.0f) altitud_maxima = 0.0f;
    largo_2d = static_cast<float>(l2);
    largo_3d = static_cast<float>(l3);
    if (cuenta_pasos > 0) {
      tiempo_paso = static_cast<float>(suma_dt / cuenta_pasos);
      largo_paso = static_cast<float>(l2 / cuenta_pasos);
    } else {
      // A mean step time of -1 says that no step was measured, which 0 could not tell apart from
      // equal times.
      tiempo_paso = -1.0f;
      largo_paso = 0.0f;
    }
    // Needs more than half of the points without a time: 6 of 10 set the flag, 5 of 10 do not.
    if (sin_tiempo * 2 > n) {
      sin_tiempos = true;
    } else {
      sin_tiempos = false;
      double const duracion = Duration();
      // Three or more points whose first and last times practically coincide. The lower bound
      // keeps out tracks whose clock runs backwards by a second or more.
      if (duracion < 0.1 && duracion > -1.0 && n > 2) tiempos_constantes = true;
    }
    if (extension_mayor_1m) Rebuild_Extent();
  } catch (std::exception const&) {
    RegistraComun("4001 Exception in TVolGPS::Recalculate()", true);
    Notify_Element_Change(this, kCodigoFallo, 1);
    // The figures were reset and perhaps half filled when the exception came, so the pass is
    // requested again.
    recalcular = true;
  }
}

// ---- Per-point quantities ----

double TVolGPS::Vertical_Speed(int32_t i, int32_t w) {
  // Metres per second between the points w before and w after. At the end of the track the later
  // side falls back to the point itself, but the start has no such fallback: with w = 4, points 0
  // to 3 give 0.
  int32_t const j1 = Point(i + w) != nullptr ? i + w : i;
  TPuntVol const* a = Point(i - w);
  TPuntVol const* b = Point(j1);
  if (Point(i) == nullptr || a == nullptr || b == nullptr) return 0.0;
  if (a->posicion.altitud < -1000.0f || b->posicion.altitud < -1000.0f) return 0.0;
  double const dt = b->tiempo - a->tiempo;
  // The absolute value lets a backwards interval through, where both differences change sign
  // together. Horizontal_Speed is stricter and gives 0 there.
  if (std::fabs(dt) < kDtMinimo) return 0.0;
  return (static_cast<double>(b->posicion.altitud) - a->posicion.altitud) / dt;
}

// Speed over the window from i - w to i + w, with both ends held inside the track, so the first
// and last points use a one-sided window. It reads cumulative distances and therefore follows the
// recorded path, not the straight line.
double TVolGPS::Horizontal_Speed(int32_t i, int32_t w) {
  int32_t const ultimo = puntos.Count() - 1;
  if (Point(i) == nullptr) return 0.0;
  int32_t j0 = i - w < 0 ? 0 : i - w;
  int32_t j1 = i + w < 0 ? 0 : i + w;
  if (j0 > ultimo) j0 = ultimo;
  if (j1 > ultimo) j1 = ultimo;
  if (j0 == j1) return 0.0;
  TPuntVol const* a = Point(j0);
  TPuntVol const* b = Point(j1);
  if (a == nullptr || b == nullptr) return 0.0;
  double d = static_cast<double>(b->distancia) - a->distancia;
  // Falls back on the straight line when neither point has a distance yet (negative means unset)
  // or when the distances decrease along the track.
  if ((a->distancia < -0.9f && b->distancia < -0.9f) || d < 0.0) d = b->posicion.Distance(a->posicion, 1);
  double const dt = b->tiempo - a->tiempo;
  // The distance is tested again because the straight line can come back as -1 when a position is
  // unset.
  if (dt < kDtMinimo || d < 0.0) return 0.0;
  double const v = d / dt;
  // An impossible speed counts as 0 and is not cut to the limit, so it cannot pass for a maximum.
  return v > kVelocidadAbsurda ? 0.0 : v;
}

namespace {

// East and north metres of a point from the origin, in the origin's UTM zone.
vector2D Metros(TPuntoCoord const& origen, TPuntoCoord const& p) {
  vector2D v;
  origen.UTM_Offset_To(p, v);
  return v;
}

// The first point with a plausible position: its UTM zone is the grid of the kinematics.
TPuntVol const* Origen(VectorQ<TPuntVol> const& puntos) {
  for (int32_t k = 0; k < puntos.Count(); ++k) {
    if (puntos.Exists(k) && puntos[k].posicion.Is_Plausible()) return &puntos[k];
  }
  return nullptr;
}

}  // namespace

// Velocity in metres per second east and north, from the point before to the point after. The
// offsets use one origin for the whole track, so that vectors at different points share a grid and
// Velocity_At can subtract them.
void TVolGPS::Velocity_Vector(int32_t i, vector2D& v) {
  v = vector2D();
  int32_t const n = puntos.Count();
  if (Point(i) == nullptr || n < 2) return;
  TPuntVol const* origen = Origen(puntos);
  if (origen == nullptr) return;
  // The first and last points have one neighbour, so their difference spans a single step and is
  // not corrected for the corner.
  int32_t const a = i == 0 ? 0 : i - 1;
  int32_t const b = i == n - 1 ? i : i + 1;
  TPuntVol const* pa = Point(a);
  TPuntVol const* pb = Point(b);
  if (pa == nullptr || pb == nullptr) return;
  double const dt = pb->tiempo - pa->tiempo;
  if (dt < kDtMinimo) return;
  vector2D const A = Metros(origen->posicion, pa->posicion);
  vector2D const B = Metros(origen->posicion, pb->posicion);
  v = vector2D((B.x - A.x) / dt, (B.y - A.y) / dt);
  if (a == i - 1 && b == i + 1) {
    // The chord cuts the corner: scale it to the path through the middle point.
    vector2D const M = Metros(origen->posicion, puntos[i].posicion);
    double const cuerda = vector2D::Distance(A, B);
    // Below a metre the chord is too short to divide by: a turn on the spot would give an enormous
    // factor.
    if (cuerda > 1.0) {
      // With legs of 30 m and 40 m and a chord of 50 m the factor is 1.4, so 5 m/s along the chord
      // becomes 7 m/s along the path. The direction stays that of the chord.
      double const f = (vector2D::Distance(A, M) + vector2D::Distance(M, B)) / cuerda;
      v = vector2D(v.x * f, v.y * f);
    }
  }
}

// Despite the name, media is the mean acceleration around the point. It is split into a part along
// the step and a part across it, and the turn radius follows from the latter. The outputs are
// zeroed first, so an early return leaves zeros in those not yet worked out.
void TVolGPS::Velocity_At(int32_t i, bool exacto, double& radio, double& lateral, double& tangencial,
                          vector2D& media) {
  radio = lateral = tangencial = 0.0;
  media = vector2D();
  int32_t const ultimo = puntos.Count() - 1;
  if (i < 2 || i > ultimo || Point(i) == nullptr) return;
  int32_t const w = exacto ? 4 : 3;
  int32_t j0 = i - w > 1 ? i - w : 1;
  int32_t j1 = i + w < ultimo ? i + w : ultimo;
  if (!exacto) {
    TPuntVol const* a = Point(j0);
    TPuntVol const* b = Point(j1);
    // With sparse points three on each side would blur the turn. For i = 10 the window 7 to 13
    // lasting 12 s means 2 s per step, above 1.5, so it shrinks to 9 to 11.
    if (a != nullptr && b != nullptr && j1 > j0 && (b->tiempo - a->tiempo) / (j1 - j0) > 1.5) {
      j0 = i - 1 > 1 ? i - 1 : 1;
      j1 = i + 1 < ultimo ? i + 1 : ultimo;
    }
  }
  double sx = 0.0;
  double sy = 0.0;
  int32_t cuenta = 0;
  vector2D anterior;
  Velocity_Vector(j0, anterior);
  for (int32_t k = j0 + 1; k <= j1; ++k) {
    vector2D actual;
    Velocity_Vector(k, actual);
    TPuntVol const* a = Point(k - 1);
    TPuntVol const* b = Point(k);
    if (a != nullptr && b != nullptr) {
      double const dt = b->tiempo - a->tiempo;
      if (dt > kDtMinimo) {
        // Change of velocity over the step divided by its time. Each step weighs the same in the
        // mean, whatever its length.
        sx += (actual.x - anterior.x) / dt;
        sy += (actual.y - anterior.y) / dt;
        ++cuenta;
      }
    }
    // Moves on even when the step was skipped, so the next difference still spans exactly one
    // step.
    anterior = actual;
  }
  if (cuenta == 0) return;
  media = vector2D(sx / cuenta, sy / cuenta);
  // The step's direction in the vectors' own grid: a geographic bearing would add the meridian
  // convergence (a degree or more away from the central meridian) to the split of the acceleration.
  int32_t const j = i == ultimo ? i - 1 : i;
  // The last point has no following step, so the one that reaches it gives the direction.
  TPuntVol const* pa = Point(j);
  TPuntVol const* pb = Point(j + 1);
  if (pa == nullptr || pb == nullptr) return;
  TPuntVol const* origen = Origen(puntos);
  if (origen == nullptr) return;
  vector2D const A = Metros(origen->posicion, pa->posicion);
  vector2D const B = Metros(origen->posicion, pb->posicion);
  vector2D const paso(B.x - A.x, B.y - A.y);
  if (paso.Length2() <= 0.0) return;
  double const h = std::atan2(paso.y, paso.x);
  // The angle h + 90 degrees points to the left, and the minus sign makes right turns positive.
  // Heading east with an acceleration of 2 m/s2 to the south gives lateral = 2.
  lateral = -(media.x * std::cos(h + kPi / 2.0) + media.y * std::sin(h + kPi / 2.0));
  tangencial = media.x * std::cos(h) + media.y * std::sin(h);
  // Almost no sideways acceleration is a straight line, and its radius is left at 0 because the
  // division would explode.
  if (std::fabs(lateral) < 0.0001) return;
  double const v = Horizontal_Speed(i, 1);
  // Carries the sign of lateral: 20 m/s with 4 m/s2 gives a radius of 100 m to the right.
  radio = v * v / lateral;
}

// Grade around the point as a ratio, 0.1 being 10 %. The window grows on each side until it covers
// the configured distance or meets the end of the track or a missing point, so dense and sparse
// recordings are smoothed over similar lengths.
double TVolGPS::Slope_At(int32_t i) {
  int32_t const n = puntos.Count();
  if (i < 1 || i >= n || Point(i) == nullptr) return 0.0;
  double const limite = Ajustes().pendiente.Valor<float>();
  double const ci = puntos[i].distancia;
  int32_t k = i;
  while (k > 0 && Point(k - 1) != nullptr && ci - puntos[k].distancia < limite) --k;
  int32_t k2 = i;
  while (k2 < n - 1 && Point(k2 + 1) != nullptr && puntos[k2].distancia - ci < limite) ++k2;
  double const s = (ci - puntos[k].distancia) + (puntos[k2].distancia - ci);
  if (s < kDtMinimo) return 0.0;
  double const dh = static_cast<double>(puntos[k2].posicion.altitud) - puntos[k].posicion.altitud;
  // Cumulative distances are slant lengths: a grade is the rise over the horizontal run under them,
  // or the rise over the slant never passes 100 %.
  double const recorrido2 = s * s - dh * dh;
  // A slant length of 50 m with 30 m of rise leaves 40 m of run, so the grade is 0.75. The square
  // can be negative when the altitude changes by more than the distance covered, and the run is
  // then 0.
  double const recorrido = recorrido2 > 0.0 ? std::sqrt(recorrido2) : 0.0;
  // Without a run the grade would be infinite, so it takes the limit of 200 % with the sign of the
  // rise.
  if (recorrido < kDtMinimo) return dh > 0.0 ? 2.0 : (dh < 0.0 ? -2.0 : 0.0);
  double const p = dh / recorrido;
  return p < -2.0 ? -2.0 : (p > 2.0 ? 2.0 : p);
}

// Watts to lift the mass plus watts against the air. With masa 80 and a climb of 0.5 m/s the first
// part is 392 W. The climb is taken over four points to each side, which evens out altitude noise,
// and a descent that outweighs the drag counts as 0.
double TVolGPS::Power_At(int32_t i) {
  if (Point(i) == nullptr) return 0.0;
  double const v = Horizontal_Speed(i, 1);
  double const p = masa * kGravedad * Vertical_Speed(i, 4) + factor_arrastre * v * v * v;
  return p < 0.0 ? 0.0 : p;
}

// Mean lifting power between two points, without drag: 80 kg raised 10 m in 20 s need 392.4 W.
// Unlike Power_At it goes negative on a descent.
double TVolGPS::Climb_Power(int32_t i, int32_t j) {
  TPuntVol const* a = Point(i);
  TPuntVol const* b = Point(j);
  if (a == nullptr || b == nullptr) return 0.0;
  double const dt = b->tiempo - a->tiempo;
  if (dt < 0.5) return 0.0;
  return (static_cast<double>(b->posicion.altitud) - a->posicion.altitud) * masa * kGravedadAscenso / dt;
}

double TVolGPS::Step_Bearing(int32_t i) {
  // The last point borrows the step that reaches it. On a track of one point that index is -1, no
  // step exists and the bearing is 0.
  int32_t const j = i == puntos.Count() - 1 ? i - 1 : i;
  TPuntVol const* a = Point(j);
  TPuntVol const* b = Point(j + 1);
  if (a == nullptr || b == nullptr) return 0.0;
  return a->posicion.Bearing_To(b->posicion, 1);
}

double TVolGPS::Point_Heading(int32_t i) {
  TPuntVol const* p = Point(i);
  if (p == nullptr) return 0.0;
  // Without a recorded heading the direction of travel stands in for it.
  if (p->rumbo == TPuntVol::kSinRumbo) return Step_Bearing(i);
  return p->rumbo * kFactorRumbo;
}

double TVolGPS::Aux_Rate(int32_t i) {
  int32_t const n = puntos.Count();
  if (n < 4) return 0.0;
  int32_t const j = i < n - 1 ? i : n - 1;
  // The rate belongs to the step that ends at the point, so the first point has none and gives 0.
  TPuntVol const* a = Point(j - 1);
  TPuntVol const* b = Point(j);
  if (a == nullptr || b == nullptr) return 0.0;
  double const dt = b->tiempo - a->tiempo;
  if (std::fabs(dt) < kDtMinimo) return 0.0;
  double const r = (static_cast<double>(b->auxiliar) - a->auxiliar) / dt;
  return r > kVelocidadAbsurda ? 0.0 : r;
}

double TVolGPS::Average_Speed(bool tiempo_total) {
  double t = Duration();
  if (!tiempo_total) t -= tiempo_parado;
  // Written as a negation so that a duration that is not a number also gives 0, as do negative and
  // very short ones. For 3600 m in 1000 s with 100 s stopped, the result is 3.6 m/s overall and 4
  // m/s moving.
  if (!(t > 1.0)) return 0.0;
  return largo_2d / t;
}

// Adds up climbs, or descents when subida is false, that exceed the threshold as a whole run. With
// a threshold of 5 and accepted altitudes 100, 104, 102 and 108, the run goes 4, 2, 8: the small
// dip is subtracted but does not end it, and the total is 8.
float TVolGPS::Altitude_Gain(int32_t primero, int32_t ultimo, bool subida) {
  int32_t const n = puntos.Count();
  if (n < 2) return 0.0f;
  if (primero < 0) primero = 0;
  if (ultimo < 0 || ultimo > n - 1) ultimo = n - 1;
  double const umbral = Ajustes().acumulacion.Valor<float>();
  TPuntVol const* ref = Point(primero);
  if (ref == nullptr) return 0.0f;
  double racha = 0.0;
  double caida = 0.0;
  double total = 0.0;
  for (int32_t j = primero + 1; j <= ultimo; ++j) {
    TPuntVol const* p = Point(j);
    if (p == nullptr) continue;
    // The last point is exempt from the skip, because the run still open is closed and added
    // there.
    if (j != ultimo && p->tiempo - ref->tiempo <= kGananciaTiempo &&
        static_cast<double>(p->distancia) - ref->distancia <= kGananciaDistancia) {
      continue;
    }
    double d = static_cast<double>(p->posicion.altitud) - ref->posicion.altitud;
    // Turning the sign lets the same code measure descents, with climbs playing the part of dips.
    if (!subida) d = -d;
    // A single drop beyond the threshold stays out of the run, so the climb before it keeps its
    // full height when it is closed below.
    if (d > -umbral) {
      racha += d;
      if (d < 0.0) {
        caida += -d;
      } else {
        caida = 0.0;
      }
    }
    // The run ends on one large drop, on several small ones in a row that together pass the
    // threshold, or at the last point. A run no higher than the threshold is discarded as noise.
    if (d < -umbral || caida > umbral || j == ultimo) {
      if (racha > umbral) total += racha;
      racha = 0.0;
    }
    // Moves on to accepted points alone. Skipped ones leave it where it was, so slow changes add
    // up until the time or distance limit is passed.
    ref = p;
  }
  return static_cast<float>(total);
}

// ---- Recording filter ----

void TVolGPS::Update_Speed_Ring(float v) {
  int32_t const n = puntos.Count();
  if (n < 2) return;
  TPuntVol const* L = Point(n - 1);
  TPuntVol const* P = Point(n - 2);
  if (L == nullptr || P == nullptr) return;
  // filtro_nueva is the index of the newest entry and -1 while the ring is empty, so the first
  // entry lands in slot 0.
  int32_t const k = (filtro_nueva + 1) % kEntradasFiltro;
  float aceleracion = 0.0f;
  if (filtro_nueva >= 0) {
    double const dt = L->tiempo - filtro[filtro_nueva].tiempo;
    if (dt > 0.0) aceleracion = static_cast<float>((v - filtro[filtro_nueva].velocidad) / dt);
  } else {
    double const dt = L->tiempo - P->tiempo;
    double const d = L->posicion.Distance(P->posicion, 1);
    // The first entry has no predecessor in the ring, so the mean speed of the track's last step
    // serves for comparison.
    if (dt > 0.0) aceleracion = static_cast<float>((v - d / dt) / dt);
  }
  filtro[k].velocidad = v;
  filtro[k].tiempo = L->tiempo;
  filtro[k].posicion = L->posicion;
  filtro[k].aceleracion = aceleracion;
  filtro_nueva = k;
  if (!filtro_lleno) {
    // Runs before the ring is declared full: if it removes an entry, the newest index moves back,
    // the test below fails and filling continues.
    Clean_Speed_Ring();
    if (filtro_nueva == kEntradasFiltro - 1) filtro_lleno = true;
  } else {
    filtro_vieja = (filtro_nueva + 1) % kEntradasFiltro;
    // Maxima count once the ring is full, which keeps out speeds from the start of a recording.
    if (v > velocidad_maxima_filtro) velocidad_maxima_filtro = v;
  }
}

// Acts just once the last slot is filled for the first time. It removes entries with an
// acceleration beyond the limit in either direction and closes the holes they leave.
void TVolGPS::Clean_Speed_Ring() {
  if (filtro_lleno || filtro_nueva != kEntradasFiltro - 1) return;
  // Goes from the end to the start, so the entries that shift into a hole are ones already
  // examined and none is passed over.
  for (int32_t e = kEntradasFiltro - 1; e >= 0; --e) {
    if (filtro[e].aceleracion <= kAceleracionMaxima && filtro[e].aceleracion >= -kAceleracionMaxima) continue;
    for (int32_t m = e; m + 1 < kEntradasFiltro; ++m) filtro[m] = filtro[m + 1];
    filtro[kEntradasFiltro - 1] = TEntradaFiltro();
    // The newest entry moved down one slot along with the rest, and the index has to follow it.
    if (filtro_nueva > -1) --filtro_nueva;
  }
}

int32_t TVolGPS::Speed_Delta_Check(float v, int32_t modo) {
  // A speed of -1 means that none was stored. With nothing to compare, or with a simulated source,
  // the step passes.
  if (modo == kFuenteSimulada || velocidad_aceptada == -1.0f || filtro_nueva < 0) return 0;
  TEntradaFiltro const& e = filtro[filtro_nueva];
  if (e.velocidad == -1.0f) return 0;
  TPuntVol const* L = Point(puntos.Count() - 1);
  if (L == nullptr) return 0;
  double const dt = L->tiempo - e.tiempo;
  if (dt <= 0.0) return 0;
  // Only gains in speed are limited, as braking can be abrupt. From 10 to 40 m/s in 2 s is 15 m/s2
  // and gives code 3.
  return (v - e.velocidad) / dt > kAceleracionMaxima ? 3 : 0;
}

// motivo gets 1 for distance, 2 for speed and 3 for acceleration. Code 3 comes with a return value
// of true, so a caller that wants the acceleration check must look at motivo, as Filter_Step does.
bool TVolGPS::Check_Jump(TPuntVol const& a, TPuntVol const& b, int32_t& motivo, int32_t modo) {
  motivo = 0;
  double const d = a.posicion.Distance(b.posicion, 1);
  if (d > kSaltoFiltro) {
    motivo = 1;
    return false;
  }
  double const dt = b.tiempo - a.tiempo;
  // Without a positive interval no speed can be formed, so the distance limit already checked
  // decides alone.
  if (modo == kFuenteSimulada || !(dt > 0.0)) return true;
  double const v = d / dt;
  if (filtro_lleno) motivo = Speed_Delta_Check(static_cast<float>(v), modo);
  if (v > kVelocidadFiltro) {
    motivo = 2;
    return false;
  }
  return true;
}

// Passes a step's speed through the filter. While the ring fills, speeds are stored unchecked and
// 0 is returned; afterwards a rejected step yields the last accepted speed and leaves the ring
// untouched.
float TVolGPS::Filter_Step(float v, int32_t i, int32_t& motivo, int32_t modo) {
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  motivo = 0;
  TPuntVol const* a = Point(i - 1);
  TPuntVol const* b = Point(i);
  if (i < 1 || a == nullptr || b == nullptr) return 0.0f;
  // Read before the update, which may fill the ring: the step that completes it still returns 0.
  bool const lleno = filtro_lleno;
  if (lleno) {
    Check_Jump(*a, *b, motivo, modo);
    if (motivo != 0) v = velocidad_aceptada;
  }
  if (motivo == 0) {
    Update_Speed_Ring(v);
    // Kept so that the acceleration check has a speed to compare with and a rejected step keeps it.
    velocidad_aceptada = v;
  }
  return lleno ? v : 0.0f;
}

// ---- Time and distance queries ----

double TVolGPS::Duration() {
  // Runs from the first point to the last, pauses between segments included, and is negative if
  // the clock went backwards.
  TPuntVol const* a = Point(0);
  TPuntVol const* b = Point(puntos.Count() - 1);
  return a != nullptr && b != nullptr ? b->tiempo - a->tiempo : 0.0;
}

TTempsLocal TVolGPS::Local_Start_Time() {
  TPuntVol const* p = Point(0);
  return TTempsLocal(Start_Time(), p != nullptr ? -Time_Zone().segundos : 0.0);
}

TTempsLocal TVolGPS::Local_End_Time() {
  TPuntVol const* p = Point(puntos.Count() - 1);
  return TTempsLocal(End_Time(), p != nullptr ? -Time_Zone().segundos : 0.0);
}

void TVolGPS::Altitude_Extremes(float& maxima, float& minima) {
  // Summary figures take precedence when positive; zero or less counts as not given, and the
  // computed extreme is used.
  maxima = alt_maxima_resumen > 0 ? static_cast<float>(alt_maxima_resumen) : altitud_maxima;
  minima = alt_minima_resumen > 0 ? static_cast<float>(alt_minima_resumen) : altitud_minima;
}

bool TVolGPS::Has_Long_Gap() {
  int32_t const n = puntos.Count();
  for (int32_t i = 1; i < n - 2; ++i) {
    TPuntVol const* a = Point(i - 1);
    TPuntVol const* p = Point(i);
    // A long pause between joined points does not count: only a point that starts a segment marks
    // a gap.
    if (a == nullptr || p == nullptr || p->Joined()) continue;
    if (std::fabs(p->tiempo - a->tiempo) > kPausaLarga) return true;
  }
  return false;
}

bool TVolGPS::Extend_By_Points(TRectCoord& rect, int32_t primero, int32_t ultimo) {
  // Without a real extent the rectangle is left alone. Negative indices stand for the first and
  // last points.
  if (!extension_mayor_1m) return false;
  int32_t const n = puntos.Count();
  if (primero < 0) primero = 0;
  if (ultimo < 0 || ultimo > n - 1) ultimo = n - 1;
  bool hay_validos = false;
  for (int32_t i = primero; i <= ultimo && !hay_validos; ++i) {
    // One point flagged as valid in the range is enough to exclude the unflagged ones. If there is
    // none, every existing point is used, so the track still shows an extent.
    hay_validos = puntos.Exists(i) && (puntos[i].flags & TPuntVol::kPosicionValida) != 0;
  }
  for (int32_t i = primero; i <= ultimo; ++i) {
    if (!puntos.Exists(i)) continue;
    if (hay_validos && (puntos[i].flags & TPuntVol::kPosicionValida) == 0) continue;
    rect.Extend(puntos[i].posicion);
  }
  return true;
}

bool TVolGPS::Incre_Extremos(TRectCoord& rect) {
  // With no points loaded, the stored extent stands for the track.
  if (puntos.Count() == 0) return extension_track.Is_Valid() && rect.Extend_By_Rect(extension_track);
  return Extend_By_Points(rect, -1, -1);
}

// The index range is ignored: the whole track is added.
bool TVolGPS::Extend_Range(TRectCoord& rect, int32_t, int32_t) { return Incre_Extremos(rect); }

// Finds the first point not earlier than the given time, which assumes ascending times. With
// points at 0, 10 and 20 s, 12 gives index 2; 25 also gives 2 if permite_fuera is set and -1 if
// not. The time queries treat the result as the later end of the interval.
int32_t TVolGPS::Index_At_Time(TTemps64_UTC tiempo, bool permite_fuera) {
  int32_t const n = puntos.Count();
  TPuntVol const* a = Point(0);
  TPuntVol const* b = Point(n - 1);
  if (n == 0) return -1;
  double const t = tiempo.segundos;
  if (!permite_fuera && a != nullptr && b != nullptr && (t < a->tiempo || t > b->tiempo)) return -1;
  for (int32_t i = 0; i < n; ++i) {
    TPuntVol const* p = Point(i);
    if (p != nullptr && !Time_Less(p->tiempo, t)) return i;
  }
  return n - 1;
}

bool TVolGPS::Field_Range(TEnumCampo campo, double& minimo, double& maximo, bool crudo, int32_t primero,
                          int32_t ultimo) {
  // The whole-track altitude range comes from the last statistics pass or from points added since,
  // without a scan or a lock.
  if (campo == kCampoAltitud && primero < 0 && ultimo < 0) {
    minimo = altitud_minima;
    maximo = altitud_maxima;
    if (!crudo) {
      minimo = Unidades_Engine().Convierte_a_Usuario(minimo, kMagnitudAltitud);
      maximo = Unidades_Engine().Convierte_a_Usuario(maximo, kMagnitudAltitud);
    }
    return true;
  }
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  int32_t const n = puntos.Count();
  if (primero < 0) primero = 0;
  if (ultimo < 0 || ultimo > n - 1) ultimo = n - 1;
  bool hay = false;
  for (int32_t i = primero; i <= ultimo; ++i) {
    if (!puntos.Exists(i)) continue;
    TValCampo valor;
    Retorna_Val_Campo_Punto(campo, i, valor, !crudo, false);
    double const v = valor.AsDouble();
    // The first value sets both ends. If no point exists the outputs are left untouched and the
    // result is false.
    if (!hay) {
      minimo = maximo = v;
      hay = true;
    } else {
      if (v < minimo) minimo = v;
      if (v > maximo) maximo = v;
    }
  }
  return hay;
}

TTempsUTC TVolGPS::Point_Time(int32_t indice) {
  int32_t const n = puntos.Count();
  if (n == 0) return TTempsUTC();
  // Indices outside the track are moved to its nearest end, so a track with points gives the time
  // of one of its ends.
  if (indice < 0) indice = 0;
  if (indice > n - 1) indice = n - 1;
  TPuntVol const* p = Point(indice);
  return p != nullptr ? TTempsUTC(TTemps64_UTC(p->tiempo)) : TTempsUTC();
}

TTempsLocal TVolGPS::Point_Local_Time(int32_t indice) {
  // The zone is added to UTC; the local record takes the offset subtracted from it.
  return TTempsLocal(Point_Time(indice), -Time_Zone().segundos);
}

float TVolGPS::Total_Length() { return largo_2d; }

float TVolGPS::Distance_At_Point(int32_t indice) {
  TPuntVol const* p = indice < 0 ? nullptr : Point(indice);
  return p != nullptr ? p->distancia : 0.0f;
}

int32_t TVolGPS::Index_At_Distance(double metros) {
  int32_t const n = puntos.Count();
  for (int32_t i = 0; i < n; ++i) {
    TPuntVol const* p = Point(i);
    // First point at or beyond the distance, with the last index for anything past the end. An
    // empty track gives -1.
    if (p != nullptr && !(p->distancia < metros)) return i;
  }
  return n - 1;
}

// This track counts as a single segment, so the number is 0 and the index passes unchanged.
bool TVolGPS::Split_Index(int32_t indice, int32_t& tramo, int32_t& indice_tramo) {
  tramo = 0;
  indice_tramo = indice;
  return true;
}

bool TVolGPS::Has_Altitudes() {
  if (hay_alturas || alturas_declaradas) return true;
  // A point may have been added since the last pass, so the last one is looked at and a positive
  // altitude is remembered in the flag.
  TPuntVol const* p = Point(puntos.Count() - 1);
  if (p != nullptr && p->posicion.altitud > 0.0f) {
    hay_alturas = true;
    return true;
  }
  return false;
}

void TVolGPS::Recalculate_Stats() {
  recalcular = true;
  Recalculate(false);
}

bool TVolGPS::Has_Recorded_Times() { return !Has_No_Times(); }

// Takes positions in the marker list, not point indices. An index out of range or a marker without
// a point gives -1.
float TVolGPS::Length_Between(int32_t a, int32_t b) {
  TBalizasBase const& lista = *lista_puntos;
  if (a < 0 || b < 0 || a >= lista.Numero() || b >= lista.Numero() || !lista.Existe(a) || !lista.Existe(b)) {
    return -1.0f;
  }
  TPuntVol const* pa = Point(lista.Waypoint(a).indice_spare);
  TPuntVol const* pb = Point(lista.Waypoint(b).indice_spare);
  if (pa == nullptr || pb == nullptr) return -1.0f;
  return pb->distancia - pa->distancia;
}

namespace {

// The heading (radians from east) of the step between two points, false when it is shorter than
// 0.1 m in both components.
bool Rumbo_Paso(TPuntVol const* a, TPuntVol const* b, double& rumbo) {
  if (a == nullptr || b == nullptr) return false;
  vector2D d;
  if (!a->posicion.UTM_Offset_To(b->posicion, d)) return false;
  if (std::fabs(d.x) <= 0.1 && std::fabs(d.y) <= 0.1) return false;
  rumbo = std::atan2(d.y, d.x);
  return true;
}

}  // namespace

// Fills the query with the state of the track at a moment, computing the optional parts that the
// bits of peticion ask for. Returns false for a track without points. The read lock is held
// throughout, since several lookups must see the same points.
bool TVolGPS::Position_At_Time(TTemps64_UTC tiempo, TTrackTimeQuery& q) {
  TThreadBlockElem bloqueo(this, BlockElem_Lectura);
  q.rumbo = 0.0f;
  q.inclinacion = 0.0f;
  q.valor_campo = 0.0f;
  q.adjuntos = nullptr;
  q.tiempo_desde_tramo = 0.0;
  q.tras_final = 0;
  if (puntos.Count() == 0) return false;
  int32_t const i = Index_At_Time(tiempo, true);
  // At or before the first point there is no interval to interpolate in, so the start is returned
  // as it stands, whatever peticion asks for.
  if (i < 1) {
    TPuntVol const* p = Point(0);
    q.dentro = 0;
    if (p != nullptr) {
      q.posicion = p->posicion;
      q.altitud = q.altitud2 = p->posicion.altitud;
    }
    q.vario_inicio = static_cast<float>(Vertical_Speed(0, 1));
    q.reservado_inicio = 0.0f;
    q.reservado = 0.0f;
    q.velocidad = 0.0f;
    return true;
  }
  TPuntVol const* a = Point(i - 1);
  TPuntVol const* b = Point(i);
  if (a == nullptr || b == nullptr) return true;
  q.dentro = 1;
  double const tA = a->tiempo;
  double const tB = b->tiempo;
  double t = tiempo.segundos;
  // More than a second past the end the query stays on the last point and tras_final says so.
  // Within that second the motion is carried on: between points at 10 and 12 s, a time of 12.5 s
  // gives f = 1.25.
  if (t > tB + 1.0) {
    t = tB;
    q.tras_final = 1;
  }
  double const f = tB > tA ? (t - tA) / (tB - tA) : 0.0;
  if ((q.peticion & TTrackTimeQuery::kInclinacion) != 0) {
    double r, lat, tan;
    vector2D m;
    Velocity_At(i, false, r, lat, tan, m);
    // The bank angle that balances gravity and the sideways acceleration in a turn: 9.8 m/s2 gives
    // 45 degrees.
    double const bi = std::atan(lat / kGravedad);
    Velocity_At(i - 1, false, r, lat, tan, m);
    double const bh = std::atan(lat / kGravedad);
    q.inclinacion = static_cast<float>(bh + (bi - bh) * f);
  }
  double const alt = a->posicion.altitud + (static_cast<double>(b->posicion.altitud) - a->posicion.altitud) * f;
  if ((q.peticion & TTrackTimeQuery::kPosicion) != 0) {
    // The whole position is copied first, so that whatever it holds besides longitude, latitude
    // and altitude comes from the later point.
    q.posicion = b->posicion;
    double const lon = a->posicion.lon + (static_cast<double>(b->posicion.lon) - a->posicion.lon) * f;
    double const lat = a->posicion.lat + (static_cast<double>(b->posicion.lat) - a->posicion.lat) * f;
    q.posicion.Set_Raw(static_cast<int32_t>(std::lround(lon)), static_cast<int32_t>(std::lround(lat)));
    q.posicion.altitud = static_cast<float>(alt);
  }
  if ((q.peticion & TTrackTimeQuery::kAltitud) != 0) q.altitud = static_cast<float>(alt);
  if ((q.peticion & TTrackTimeQuery::kAltitud2) != 0) q.altitud2 = static_cast<float>(alt);
  if ((q.peticion & TTrackTimeQuery::kVelocidad) != 0) {
    double const va = Horizontal_Speed(i - 1, 1);
    q.velocidad = static_cast<float>(va + (Horizontal_Speed(i, 1) - va) * f);
  }
  if ((q.peticion & TTrackTimeQuery::kValorCampo) != 0) {
    TValCampo va, vb;
    Retorna_Val_Campo_Punto(q.campo, i - 1, va, true, false);
    Retorna_Val_Campo_Punto(q.campo, i, vb, true, false);
    q.valor_campo = static_cast<float>(va.AsDouble() + (vb.AsDouble() - va.AsDouble()) * f);
  }
  if ((q.peticion & TTrackTimeQuery::kAdjuntos) != 0) {
    q.adjuntos = a->adjuntos;
    // Without attachments of its own, the point takes those of the segment it belongs to, together
    // with the time since that segment began. The query receives the pointer and not a copy.
    if (q.adjuntos == nullptr) {
      TPuntVol const* inicio = Point(Last_Point_With_Extras(i - 1));
      if (inicio != nullptr && inicio->tramo != nullptr && inicio->tramo->adjuntos != nullptr) {
        q.adjuntos = inicio->tramo->adjuntos;
        q.tiempo_desde_tramo = t - inicio->tiempo;
      }
    }
  }
  double rumbo = 0.0;
  if ((q.peticion & (TTrackTimeQuery::kRumboSuave | TTrackTimeQuery::kRumbo)) != 0 && Rumbo_Paso(a, b, rumbo)) {
    q.rumbo = static_cast<float>(rumbo);
    if ((q.peticion & TTrackTimeQuery::kRumboSuave) != 0) {
      // A step's heading is taken to hold at its middle instant. The smooth heading goes from
      // there to the middle of the neighbouring step, the earlier one in the first half and the
      // later one in the second, so it does not jump at the points.
      double const medio = (tA + tB) / 2.0;
      double vecino = 0.0;
      double medio_vecino = 0.0;
      bool hay = false;
      if (t < medio) {
        TPuntVol const* c = Point(i - 2);
        hay = c != nullptr && Rumbo_Paso(c, a, vecino);
        if (hay) medio_vecino = (c->tiempo + tA) / 2.0;
      } else {
        TPuntVol const* c = Point(i + 1);
        hay = c != nullptr && Rumbo_Paso(b, c, vecino);
        if (hay) medio_vecino = (tB + c->tiempo) / 2.0;
      }
      if (hay) {
        bool const antes = t < medio;
        double const mE = antes ? medio_vecino : medio;
        double const mL = antes ? medio : medio_vecino;
        double const hE = antes ? vecino : rumbo;
        double hL = antes ? rumbo : vecino;
        double const g = mL > mE ? (t - mE) / (mL - mE) : 0.0;
        // Keeps the difference positive before the shorter way is chosen: from 170 to -170 degrees
        // the target becomes 190, the turn is 20 and halfway gives 180.
        if (hL < hE) hL += 2.0 * kPi;
        double d = hL - hE;
        // A turn of more than half a circle is made the other way: from 10 to -10 degrees the
        // difference is first 340, then -20, and halfway gives 0.
        if (d > kPi) d -= 2.0 * kPi;
        double h = hE + d * g;
        if (h < 0.0) h += 2.0 * kPi;
        q.rumbo = static_cast<float>(h);
      }
    }
  }
  // Changes an angle from east, counted anticlockwise, into one from north, counted clockwise:
  // east goes from 0 to 90 degrees. The result can be negative, and a step too short to have a
  // heading ends up as east.
  if ((q.peticion & TTrackTimeQuery::kRumboGirado) != 0) q.rumbo = static_cast<float>(kPi / 2.0 - q.rumbo);
  return true;
}

// ---- Adding points ----

void TVolGPS::Project_Point(TPuntVol& p) {
  // With no cached projection the projected coordinates are left as they are.
  if (id_proyeccion == 0) return;
  // The cache's id is a stock id (the painter's and the hit query's), so a new point lands in the
  // same projection as the points the painter projected.
  TProyeccionStock const proy(static_cast<uint16_t>(id_proyeccion));
  double x = 0.0;
  double y = 0.0;
  if (proy.Is_Empty() || !proy.Project_XY(p.posicion, x, y, -1)) return;
  p.proyectado_x = static_cast<float>(x);
  p.proyectado_y = static_cast<float>(y);
}

// Once inserted, the point belongs to the track. An index past the end appends. Cumulative
// distances are not touched here: Insert_Point_By_Time mends them, and other callers need a
// statistics pass.
int32_t TVolGPS::Add_Point(TPuntVol* p, int32_t indice, bool actualiza) {
  if (p == nullptr) return -1;
  Project_Point(*p);
  if (indice > puntos.Count()) indice = -1;
  int32_t const i = puntos.Insert(p, indice);
  // Lets the extent functions take the new point into account before the next pass measures the
  // real size.
  extension_mayor_1m = true;
  if (actualiza) {
    extension_track.Extend(p->posicion);
    float const alt = p->posicion.altitud;
    if (puntos.Count() < 2) {
      altitud_maxima = altitud_minima = alt;
    } else {
      if (alt > altitud_maxima) altitud_maxima = alt;
      // Altitudes up to 1 m often mean a missing value, so they do not lower the minimum.
      if (alt > 1.0f && alt < altitud_minima) altitud_minima = alt;
    }
    TeModifique();
  }
  return i;
}

int32_t TVolGPS::Add_Copy(TPuntVol const& p, int32_t indice, bool actualiza) {
  return Add_Point(new TPuntVol(p), indice, actualiza);
}

// Unlike Add_Point it takes the write lock itself and leaves extent and altitude extremes alone.
// Without recalcula they stay as they were until a later pass.
void TVolGPS::Append_Point_Projected(TPuntVol* p, bool recalcula) {
  if (p == nullptr) return;
  TThreadBlockElem bloqueo(this, BlockElem_Escritura);
  Project_Point(*p);
  puntos.Insert(p, -1);
  TeModifique();
  Drop_Signature();
  if (recalcula) {
    recalcular = true;
    Recalculate(false);
  }
}

// Returns -1 for a null point or a duplicate, and the caller still owns the point in that case;
// otherwise the track does.
int32_t TVolGPS::Insert_Point_By_Time(TPuntVol* p, double hueco) {
  if (p == nullptr) return -1;
  int32_t const n = puntos.Count();
  TPuntVol const* ultimo = Point(n - 1);
  int32_t k = -1;
  // A point later than the last, or one without a usable time, keeps k at -1 and is appended. The
  // others go before the first point that is not earlier.
  if (n > 0 && ultimo != nullptr && p->tiempo >= 1.0 && !Time_Less(ultimo->tiempo, p->tiempo)) {
    k = Index_At_Time(TTemps64_UTC(p->tiempo), true);
    TPuntVol const* q = Point(k);
    if (q != nullptr && std::fabs(q->tiempo - p->tiempo) < kDtMinimo) {
      double const d = q->posicion.Distance(p->posicion, 1);
      // Same instant and less than 2 m away is the same fix. A distance of -1 comes from an unset
      // position and proves nothing, so such a point is inserted.
      if (d >= 0.0 && d < 2.0) return -1;
    }
  }
  k = Add_Point(p, k, true);
  int32_t const m = puntos.Count();
  // Cumulative distances from the insertion on, 2D, as the statistics pass would leave them.
  int32_t j = k;
  while (j > 0 && (Point(j) == nullptr || Point(j)->distancia < 0.5f)) --j;
  // Starts at the nearest earlier point that has a real distance and runs to the end, because a
  // point inserted in the middle shifts the distances that follow.
  for (int32_t i = j; i < m; ++i) {
    TPuntVol* a = Point(i);
    if (a == nullptr) continue;
    TPuntVol const* b = Point(i - 1);
    if (i == 0 || b == nullptr) {
      if (i == 0) a->distancia = 0.0f;
      continue;
    }
    double const d = a->posicion.Distance(b->posicion, 1);
    a->distancia = b->distancia + static_cast<float>(d > 0.0 ? d : 0.0);
  }
  if (TPuntVol const* fin = Point(m - 1)) largo_2d = fin->distancia;
  // An insertion splits one pair into two, so both are judged again. With hueco = 60, a point 20 s
  // after its predecessor is joined to it, and a successor 90 s later starts a new segment. Zero
  // or less leaves the flags alone.
  if (hueco > 0.0) {
    // The gap bit sits on the later point of each pair.
    if (k > 0 && Point(k - 1) != nullptr) {
      if (puntos[k].tiempo - puntos[k - 1].tiempo < hueco) {
        puntos[k].flags |= TPuntVol::kUnido;
      } else {
        puntos[k].flags = static_cast<uint8_t>(puntos[k].flags & ~TPuntVol::kUnido);
      }
    }
    if (k < m - 1 && Point(k + 1) != nullptr) {
      if (puntos[k + 1].tiempo - puntos[k].tiempo < hueco) {
        puntos[k + 1].flags |= TPuntVol::kUnido;
      } else {
        puntos[k + 1].flags = static_cast<uint8_t>(puntos[k + 1].flags & ~TPuntVol::kUnido);
      }
    }
  }
  // Stopped time grows just for a point appended at the end; an interval split by an insertion was
  // already counted.
  if (k == m - 1 && k > 0 && Point(k - 1) != nullptr) {
    double const dt = puntos[k].tiempo - puntos[k - 1].tiempo;
    if (dt > 0.1) {
      double const d = puntos[k].posicion.Distance(puntos[k - 1].posicion, 1);
      if (d >= 0.0 && d / dt < Ajustes().parado.Valor<float>()) tiempo_parado += dt;
    }
  }
  // A single dated point is enough to treat the track as having times; the next full pass weighs
  // all the points again.
  if (puntos[k].tiempo > k1990) sin_tiempos = false;
  Colour_By_Field(3);
  Signature_After_Edit();
  return k;
}

int32_t TVolGPS::Insert_Copy_By_Time(TPuntVol const& p, double hueco) {
  auto* copia = new TPuntVol(p);
  int32_t const k = Insert_Point_By_Time(copia, hueco);
  // The track did not take the copy, so it is released here.
  if (k < 0) delete copia;
  return k;
}

// True means that the last point already covers this instant and has absorbed what p could add;
// false means that p is a point of its own. Values already present are not overwritten, just
// missing heading, satellites or altitude are filled in.
bool TVolGPS::Merge_Same_Time(TPuntVol const& p) {
  TPuntVol* u = Point(puntos.Count() - 1);
  if (u == nullptr || p.tiempo < 1.0) return false;
  if (Doubles_Equal_Tolerance(u->tiempo, p.tiempo)) {
    bool cambia = false;
    if (u->rumbo == TPuntVol::kSinRumbo && p.rumbo != TPuntVol::kSinRumbo) {
      u->rumbo = p.rumbo;
      cambia = true;
    }
    if (u->satelites < 1 && p.satelites > 0) {
      u->satelites = p.satelites;
      cambia = true;
    }
    if (u->posicion.altitud < 1.0f && p.posicion.altitud >= 1.0f) {
      u->posicion.altitud = p.posicion.altitud;
      cambia = true;
    }
    // A fix that adds nothing leaves the track, and its signature, as they were.
    if (cambia) {
      Signature_After_Edit();
      TeModifique();
    }
    return true;
  }
  // At a different time the last point may still lack an altitude, and it borrows that of its
  // successor.
  if (u->posicion.altitud < 1.0f && p.posicion.altitud >= 0.0f) {
    u->posicion.altitud = p.posicion.altitud;
    Signature_After_Edit();
    TeModifique();
  }
  return false;
}

// Colours the last cuenta points, or the whole track when cuenta is zero, negative or larger than
// the track. That lets an insertion refresh the tail without going over every point.
void TVolGPS::Colour_By_Field(int32_t cuenta) {
  TEnumCampo const campo = Ajustes().colorear.Valor<int>();
  TColorVariableParams* escala = escala_color;
  // Without colouring the painter draws the track's colour; points keep no colour of their own.
  if (campo == -1 || escala == nullptr) return;
  int32_t const n = puntos.Count();
  int32_t const desde = cuenta <= 0 || cuenta > n ? 0 : n - cuenta;
  for (int32_t i = desde; i < n; ++i) {
    TPuntVol* p = Point(i);
    if (p == nullptr) continue;
    uint32_t c = color.color;
    TValCampo valor;
    // Each point takes the colour of the value at its predecessor, whose centred speed or slope
    // already has a neighbour on both sides; the first uses its own. If there is no value, the
    // track's colour remains.
    if (Retorna_Val_Campo_Punto(campo, i == 0 ? 0 : i - 1, valor, false, false)) {
      c = escala->Get_Color(valor.AsDouble()).color;
    }
    p->color_punto = c;
  }
}
