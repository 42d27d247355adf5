/*
 * Edits a recorded track in place: splitting and deleting segments, removing spikes and still
 * ends, filling gaps, rewriting times, reversing, copying, and taking drags, drops and clicks. A
 * segment starts at a point that carries a tramo and lacks kUnido, and the points after it are
 * joined to it. Deleting segments, ends or spikes and reversing share one route: build the list of
 * indexes to keep, in their new order, and hand it to Reordena. Indexes held from before such an
 * edit are stale afterwards. Edits to the points generally finish by updating the signature and
 * the changed mark and calling Recalculate, since distances and speeds are derived from the
 * points.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/contenedor.h"
#include "engine/tracks/vol_gps.h"

namespace {

// 1 January 1985 01:01:01 UTC: device clocks that were never set read earlier.
constexpr double k1985 = 473389261.0;
// In seconds, like tiempo: 1780 days are 153,792,000 s. Only a track spanning more than this has
// its points from before k1985 marked.
constexpr double kDiasSinReloj = 1780.0 * 86400.0;
// Metres per second, and it has to be exceeded both into and out of a point. One fast leg alone
// does not make a spike.
constexpr double kPicoVelocidad = 400.0;
constexpr double kPicoDistancia = 500000.0;
constexpr double kPicoSalida = 55.5556;  // 200 km/h
// A point above this keeps its place in the track and loses only its altitude.
constexpr float kAltitudMaxima = 10000.0f;
// A standing-still end stays within 150 m and 30 m of altitude; moving is above 5 km/h or 2 m/s
// vertically.
constexpr double kLadoParado = 150.0;
constexpr float kAlturaParado = 30.0f;
constexpr double kVelocidadMovil = 1.3888889;
constexpr double kVarioMovil = 2.0;
constexpr int kMaxSorteos = 100;
constexpr double kAdelantoGps = 13.0;
// Attachments dragged within this of another point move onto it.
constexpr double kRadioAdjuntos = 10.0;
constexpr int32_t kArrastrePuntos = 2;
// Type 17 has no name of its own in this system yet.
constexpr TTipoObjetoGPS kTiposSoltables[] = {TipoObj_Track, TipoObj_Baliza, TipoObj_Balizas, TipoObj_Foto,
                                              static_cast<TTipoObjetoGPS>(17)};

// Keeps the points of the order given, in that order, and deletes the others, in one pass.
void Reordena(VectorQ<TPuntVol>& puntos, std::vector<int32_t> const& orden) {
  // The pointers are lifted out first and the container emptied without deleting them, so the same
  // objects can go back in another order. For three points and an order of {2, 0}, the result is
  // old 2, old 0, and old 1 is deleted.
  puntos.Unpack();
  int32_t const n = puntos.Count();
  std::vector<TPuntVol*> p(static_cast<size_t>(n), nullptr);
  for (int32_t i = 0; i < n; ++i) p[i] = puntos.Exists(i) ? &puntos[i] : nullptr;
  // Runs from the end so that a removal does not shift the indexes still to be visited.
  for (int32_t i = n - 1; i >= 0; --i) puntos.Remove_At(i, false, false);
  puntos.Clear(false);
  std::vector<bool> tomado(static_cast<size_t>(n), false);
  for (int32_t i : orden) {
    // Out-of-range, empty and repeated entries are skipped. A repeated index would otherwise put
    // one object in the container twice. Empty slots vanish, so the new count can be smaller than
    // the length of the order.
    if (i < 0 || i >= n || p[i] == nullptr || tomado[i]) continue;
    puntos.Insert(p[i], -1);
    tomado[i] = true;
  }
  // Whatever was not put back has no owner left and is freed here.
  for (int32_t i = 0; i < n; ++i) {
    if (!tomado[i]) delete p[i];
  }
}

}  // namespace

// Splits the segment after point i. The point is duplicated, so the old segment ends and the new
// one begins at the same position and no stretch of the line is lost. A point that already starts
// a segment is refused.
bool TVolGPS::New_Segment_At(int32_t i) {
  TPuntVol* p = Point(i);
  if (p == nullptr || !p->Joined()) return false;
  auto* copia = new TPuntVol(*p);
  copia->flags = static_cast<uint8_t>(copia->flags & ~TPuntVol::kUnido);
  if (copia->tramo == nullptr) copia->tramo = new TDatosTramoTrack;
  puntos.Insert(copia, i + 1);
  // Colours to avoid: that of the segment being split and that of the one following it. Two slots
  // are enough, because the track colour is added only when neither was found.
  int32_t usados[2] = {-1, -1};
  int32_t cuantos = 0;
  TPuntVol const* inicio = Point(Last_Point_With_Extras(i));
  if (inicio != nullptr && inicio->tramo != nullptr) usados[cuantos++] = inicio->tramo->color;
  TPuntVol const* siguiente = Point(Segment_End(i + 1) + 1);
  if (siguiente != nullptr && siguiente->tramo != nullptr) usados[cuantos++] = siguiente->tramo->color;
  if (cuantos == 0) usados[cuantos++] = static_cast<int32_t>(color.color);
  uint32_t c = 0;
  // The number of draws is bounded so that a palette offering only used colours cannot loop
  // forever. After the last draw the colour is taken even if a neighbour has it.
  for (int k = 0; k < kMaxSorteos; ++k) {
    c = TColoresIG::Siguiente_Color_Predeterminado_NoW().color;
    bool usado = false;
    for (int u = 0; u < cuantos; ++u) usado = usado || static_cast<int32_t>(c) == usados[u];
    if (!usado) break;
  }
  copia->tramo->color = static_cast<int32_t>(c);
  Signature_After_Edit();
  TeModifique();
  Recalculate(false);
  return true;
}

// Deletes the whole segment that contains point i, from its opening point up to the one before the
// next tramo. With segments opening at 0, 4 and 7, an i of 5 removes points 4 to 6.
bool TVolGPS::Delete_Segment(int32_t i) {
  int32_t const n = puntos.Count();
  if (Point(i) == nullptr) return false;
  int32_t const desde = Last_Point_With_Extras(i);
  int32_t hasta = n - 1;
  bool encontrado = false;
  for (int32_t k = desde + 1; k < n - 1 && !encontrado; ++k) {
    TPuntVol const* p = Point(k);
    if (p != nullptr && p->tramo != nullptr) {
      hasta = k - 1;
      encontrado = true;
    }
  }
  // The search above stops short of the last point. If that point opens a segment of its own it is
  // spared, unless it is itself the segment to delete.
  if (!encontrado) {
    TPuntVol const* ultimo = Point(n - 1);
    if (ultimo != nullptr && ultimo->tramo != nullptr && n - 1 > desde) hasta = n - 2;
  }
  std::vector<int32_t> orden;
  for (int32_t k = 0; k < n; ++k) {
    if (k < desde || k > hasta) orden.push_back(k);
  }
  Reordena(puntos, orden);
  Signature_After_Edit();
  TeModifique();
  Recalculate(false);
  return true;
}

// The list is both input and output: valid indexes already in it stay marked, and it comes back
// ascending and without duplicates. That lets callers use the indexes directly. The stored
// distancia values have to be current, since legs are measured as differences between them.
void TVolGPS::Find_Spikes(std::vector<int32_t>& lista) {
  int32_t const n = puntos.Count();
  std::vector<bool> marcado(static_cast<size_t>(n), false);
  for (int32_t i : lista) {
    if (i >= 0 && i < n) marcado[i] = true;
  }
  double tmin = 0.0, tmax = 0.0;
  bool hay = false;
  for (int32_t i = 0; i < n; ++i) {
    TPuntVol const* p = Point(i);
    if (p == nullptr) continue;
    if (!hay || p->tiempo < tmin) tmin = p->tiempo;
    if (!hay || p->tiempo > tmax) tmax = p->tiempo;
    hay = true;
  }
  // A few points with an unset clock beside correctly dated ones stretch the span enormously. If
  // all the points lie close together in time, early dates are left alone.
  if (hay && tmax - tmin > kDiasSinReloj) {
    for (int32_t i = 0; i < n; ++i) {
      TPuntVol const* p = Point(i);
      if (p != nullptr && p->tiempo < k1985) marcado[i] = true;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    TPuntVol const* p = Point(i);
    if (p == nullptr) continue;
    TPuntVol const* a = Point(i - 1);
    TPuntVol const* b = Point(i + 1);
    // A missing neighbour leaves its side at zero. The last point can therefore not be marked by
    // the speed and distance tests, which need both sides.
    double d_in = 0.0, v_in = 0.0, d_out = 0.0, v_out = 0.0;
    if (a != nullptr) {
      d_in = static_cast<double>(p->distancia) - a->distancia;
      double const dt = p->tiempo - a->tiempo;
      // Gaps under one second count as one second, so 300 m covered in 0.5 s gives 300 m/s and not
      // 600. The outgoing side has a floor of 0.1 s, which also prevents a division by zero for
      // equal times.
      v_in = d_in / (dt > 1.0 ? dt : 1.0);
    }
    if (b != nullptr) {
      d_out = static_cast<double>(b->distancia) - p->distancia;
      double dt = b->tiempo - p->tiempo;
      if (dt < 0.1) dt = 0.1;
      v_out = d_out / dt;
    }
    bool pico = (v_in > kPicoVelocidad && v_out > kPicoVelocidad) ||
                (d_in > kPicoDistancia && d_out > kPicoDistancia);
    // The first point has no incoming leg, so it is judged by the outgoing one alone, with a much
    // lower speed limit.
    if (i == 0 && (v_out > kPicoSalida || d_out > kPicoDistancia)) pico = true;
    if (pico) marcado[i] = true;
  }
  lista.clear();
  for (int32_t i = 0; i < n; ++i) {
    if (marcado[i]) lista.push_back(i);
  }
}

// Drops the marked points in a single pass. Neighbours are compared as they were before the
// removal, so a point that becomes a spike only afterwards remains.
void TVolGPS::Remove_Spikes() {
  std::vector<int32_t> picos;
  Find_Spikes(picos);
  std::vector<bool> fuera(static_cast<size_t>(puntos.Count()), false);
  for (int32_t i : picos) fuera[i] = true;
  std::vector<int32_t> orden;
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (!fuera[i]) orden.push_back(i);
  }
  Reordena(puntos, orden);
  // Runs on the points that were kept, after the indexes have changed, hence the fresh count.
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    TPuntVol* p = Point(i);
    if (p != nullptr && p->posicion.altitud > kAltitudMaxima) p->posicion.altitud = TPuntoCoord::kSinAltitud;
  }
  TeModifique();
  Signature_After_Edit();
  recalcular = true;
  Recalculate(false);
}

namespace {

// Either speed is enough. The vertical one counts in both directions, so a steep descent with
// little horizontal speed is still movement.
bool Se_Mueve(TVolGPS& t, int32_t i) {
  return t.Horizontal_Speed(i, 1) > kVelocidadMovil || std::fabs(t.Vertical_Speed(i, 1)) > kVarioMovil;
}

// Grows the rectangle before testing it, so r accumulates across calls and already includes the
// point that fails. Callers use a new rectangle for each end and stop at the first false.
bool Dentro_Parado(TRectCoord& r, TPuntoCoord const& p) {
  r.Extend(p);
  return r.Max_Side_Metres() <= kLadoParado && r.Altitude_Span() <= kAlturaParado;
}

}  // namespace

// With solo_comprobar nothing is changed and the result tells whether there is an end to trim.
// Without it the ends are removed and the result is false, whatever was cut. Tracks with fewer
// than four points are left alone.
bool TVolGPS::Trim_Stationary_Ends(bool solo_comprobar) {
  int32_t n = puntos.Count();
  if ((!Has_Altitudes() && !extension_mayor_1m) || n < 4) return false;
  TRectCoord r;
  int32_t s = n;
  for (int32_t i = 3; i < n; ++i) {
    TPuntVol const* p = Point(i);
    if (p == nullptr) continue;
    if (!Dentro_Parado(r, p->posicion)) {
      s = i;
      break;
    }
  }
  // No point left the rectangle, so the cut is tried at the last point. From there the loop below
  // steps back over moving points, so that the start of the movement is not cut off with the wait
  // before it.
  if (s > n - 1) s = n - 1;
  while (s > 0 && Se_Mueve(*this, s)) --s;
  if (solo_comprobar) {
    if (s > 0) return true;
  } else if (s > 0) {
    Delete_First(s);
  }
  // Delete_First may have shortened the track, and the scan from the other end needs the present
  // count.
  n = puntos.Count();
  TRectCoord r2;
  int32_t e = 0;
  for (int32_t i = n - 1; i >= 0; --i) {
    TPuntVol const* p = Point(i);
    if (p == nullptr) continue;
    if (!Dentro_Parado(r2, p->posicion)) {
      e = i;
      break;
    }
  }
  while (e < n && Se_Mueve(*this, e)) ++e;
  if (solo_comprobar) return e < n - 2;
  if (e < n) Delete_From(e);
  return false;
}

// Removes the points before index cuenta, so that point becomes the first. A count of zero or less
// does nothing, and one at or beyond the number of points empties the track.
void TVolGPS::Delete_First(int32_t cuenta) {
  int32_t const n = puntos.Count();
  if (cuenta <= 0 || n == 0) return;
  std::vector<int32_t> orden;
  for (int32_t i = cuenta; i < n; ++i) orden.push_back(i);
  Reordena(puntos, orden);
  Signature_After_Edit();
  recalcular = true;
  Recalculate(false);
}

// Removes the point at indice and everything after it. A negative index is taken as 0 and empties
// the track, while one past the end does nothing.
void TVolGPS::Delete_From(int32_t indice) {
  int32_t const n = puntos.Count();
  if (indice < 0) indice = 0;
  if (indice >= n) return;
  std::vector<int32_t> orden;
  for (int32_t i = 0; i < indice; ++i) orden.push_back(i);
  Reordena(puntos, orden);
  Signature_After_Edit();
  recalcular = true;
  Recalculate(false);
}

// Works in two passes, positions first and altitudes second, each guided by its own validity bit.
// The bits are only read, so filled points still count as invalid afterwards. Without any valid
// position the first pass is skipped and the altitudes are still handled.
void TVolGPS::Interpolate_Invalid() {
  int32_t const n = puntos.Count();
  auto valida = [this](int32_t i, uint8_t bit) {
    TPuntVol const* p = Point(i);
    return p != nullptr && (p->flags & bit) != 0;
  };
  int32_t a = -1;
  for (int32_t i = 0; i < n && a < 0; ++i) {
    if (valida(i, TPuntVol::kPosicionValida)) a = i;
  }
  if (a >= 0) {
    // Points before the first valid position have nothing to interpolate from, so they take that
    // position whole. Those after the last valid one are treated likewise further down.
    for (int32_t i = 0; i < a; ++i) {
      if (puntos.Exists(i)) puntos[i].posicion = puntos[a].posicion;
    }
    for (int32_t b = a + 1; b < n; ++b) {
      if (!valida(b, TPuntVol::kPosicionValida)) continue;
      if (b - a >= 2) {
        TPuntoGrados ga, gb;
        puntos[a].posicion.Get_Grados(ga);
        puntos[b].posicion.Get_Grados(gb);
        for (int32_t k = a + 1; k < b; ++k) {
          if (!puntos.Exists(k)) continue;
          // The share of the way from a to b goes by index, not by time. Between valid points 10
          // and 14, point 11 gets a quarter of the difference.
          double const f = static_cast<double>(k - a) / (b - a);
          TPuntoGrados g(ga.lon + (gb.lon - ga.lon) * f, ga.lat + (gb.lat - ga.lat) * f, puntos[a].posicion.altitud);
          puntos[k].posicion.Set_Grados(g);
        }
      }
      a = b;
    }
    for (int32_t i = a + 1; i < n; ++i) {
      if (puntos.Exists(i)) puntos[i].posicion = puntos[a].posicion;
    }
  }
  a = -1;
  for (int32_t i = 0; i < n && a < 0; ++i) {
    if (valida(i, TPuntVol::kAltitudValida)) a = i;
  }
  if (a < 0) return;
  for (int32_t b = a + 1; b < n; ++b) {
    if (!valida(b, TPuntVol::kAltitudValida)) continue;
    if (b - a >= 2) {
      double const aa = puntos[a].posicion.altitud;
      double const ab = puntos[b].posicion.altitud;
      // With 100 m at index 2 and 140 m at index 6, the points between get 110, 120 and 130 m.
      // Altitudes outside the first and last valid ones are not touched by this pass.
      for (int32_t k = 1; k < b - a; ++k) {
        if (puntos.Exists(a + k)) puntos[a + k].posicion.altitud = static_cast<float>(aa + k * (ab - aa) / (b - a));
      }
    }
    a = b;
  }
}

// Moves every point by the same amount, so the intervals between points and the speeds drawn from
// them do not change.
void TVolGPS::Shift_Times_13s() {
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    if (puntos.Exists(i)) puntos[i].tiempo -= kAdelantoGps;
  }
}

// Replaces the times as if the track had been covered at constant speed from inicio. A leg of
// length 100 at a velocidad of 10 adds 10 seconds. Empty slots are passed over, and the next point
// is measured from the last existing one.
void TVolGPS::Set_Times_From(TTemps64_UTC inicio, double velocidad) {
  Drop_Signature();
  int32_t const n = puntos.Count();
  // Not a number fails the comparison too.
  if (n == 0 || !(velocidad >= 0.0001)) return;
  TPuntVol* anterior = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    TPuntVol* p = Point(i);
    if (p == nullptr) continue;
    if (anterior == nullptr) {
      p->tiempo = inicio.segundos;
    } else {
      double d = p->posicion.Distance(anterior->posicion, 1);
      // A negative distance counts as no movement, which keeps the times from running backwards.
      if (d < 0.0) d = 0.0;
      p->tiempo = anterior->tiempo + d / velocidad;
    }
    anterior = p;
  }
  TeModifique();
  recalcular = true;
  Recalculate(false);
}

void TVolGPS::Invert() {
  int32_t const n = puntos.Count();
  if (n < 2) return;
  // All slots must exist, because the steps below access points without checking. The test comes
  // before any change, so a refused track stays as it was.
  for (int32_t i = 0; i < n; ++i) {
    if (!puntos.Exists(i)) return;
  }
  // The intervals are saved now because the points are about to change places. The reversed track
  // keeps its start time and runs through the same intervals backwards.
  std::vector<double> difs;
  for (int32_t i = 1; i < n; ++i) difs.push_back(puntos[i].tiempo - puntos[i - 1].tiempo);
  double const t0 = puntos[0].tiempo;
  // The loop below hands over segment data only where it finds a tramo. Giving the first point one
  // makes sure the earliest segment is handled too.
  if (puntos[0].tramo == nullptr) {
    puntos[0].tramo = new TDatosTramoTrack;
    puntos[0].tramo->color = static_cast<int32_t>(color.color);
  }
  // e is the last point of the segment being looked for, and becomes its first after the reversal.
  // With six points and segments opening at 0 and 3, the data of 3 goes to 5 and that of 0 goes to
  // 2. Reversed, the segments open at 0 and 3 again.
  int32_t e = n - 1;
  for (int32_t p = n - 1; p >= 0; --p) {
    if (puntos[p].tramo == nullptr) continue;
    if (p == e) {
      // A last point opening a segment of its own keeps it: it becomes the first point, and the
      // segment before it ends one point earlier. Handing on past it would lose its data.
      e = p - 1;
      continue;
    }
    delete puntos[e].tramo;
    puntos[e].tramo = puntos[p].tramo;
    // The pointer must leave the old point, or two points would hold the same tramo. The flags are
    // swapped along with it: e now opens the segment and p becomes an ordinary joined point.
    puntos[p].tramo = nullptr;
    puntos[e].flags = static_cast<uint8_t>(puntos[e].flags & ~TPuntVol::kUnido);
    puntos[p].flags |= TPuntVol::kUnido;
    e = p - 1;
  }
  std::vector<int32_t> orden;
  for (int32_t i = n - 1; i >= 0; --i) orden.push_back(i);
  Reordena(puntos, orden);
  puntos[0].tiempo = t0;
  // Times of 0, 10 and 15 have intervals 10 and 5, and become 0, 5 and 15.
  for (int32_t i = 1; i < n; ++i) puntos[i].tiempo = puntos[i - 1].tiempo + difs[static_cast<size_t>(n - 1 - i)];
  Signature_After_Edit();
  TeModifique();
  recalcular = true;
  Recalculate(false);
}

bool TVolGPS::Copy_From(TVolGPS const& o, int32_t primero, int32_t ultimo) {
  // Copying onto itself has to stop here, since the next step clears the points that would be the
  // source.
  if (&o == this) return false;
  puntos.Clear(true);
  flags = o.flags;
  nom = o.nom;
  piloto = o.piloto;
  nombre_icono = o.nombre_icono;
  icono_3d = o.icono_3d;
  nombre2 = o.nombre2;
  color = o.color;
  zona_horaria = o.zona_horaria;
  zona_propia = o.zona_propia;
  despegue = o.despegue;
  aterrizaje = o.aterrizaje;
  email = o.email;
  id_usuario = o.id_usuario;
  dispositivo = o.dispositivo;
  codigo_dispositivo = o.codigo_dispositivo;
  dispositivo_extra = o.dispositivo_extra;
  sensor_presion = o.sensor_presion;
  comentarios = o.comentarios;
  firmado = o.firmado;
  firma_propia = o.firma_propia;
  linea_firma = o.linea_firma;
  tipo_planeador = o.tipo_planeador;
  id_planeador = o.id_planeador;
  id_competicion = o.id_competicion;
  clase_competicion = o.clase_competicion;
  sin_tiempos = o.sin_tiempos;
  tiempos_constantes = o.tiempos_constantes;
  visible_listas = o.visible_listas;
  nombre_log = o.nombre_log;
  fecha_log = o.fecha_log;
  diferencia_tiempo = o.diferencia_tiempo;
  alturas_declaradas = o.alturas_declaradas;
  hay_alturas = o.hay_alturas;
  extension_mayor_1m = o.extension_mayor_1m;
  reserva_estadisticas = o.reserva_estadisticas;
  max_ascenso = o.max_ascenso;
  max_descenso = o.max_descenso;
  alt_minima_resumen = o.alt_minima_resumen;
  alt_maxima_resumen = o.alt_maxima_resumen;
  distancia_resumen = o.distancia_resumen;
  reserva_resumen = o.reserva_resumen;
  reserva_resumen2[0] = o.reserva_resumen2[0];
  reserva_resumen2[1] = o.reserva_resumen2[1];
  energia_resumen = o.energia_resumen;
  campos_extension = o.campos_extension;
  polar = o.polar;
  int32_t const n = o.puntos.Count();
  if (n > 0) {
    // Both limits are clamped to existing points: for five points, a range of 3 to 99 copies 3 and
    // 4. If primero still exceeds ultimo, the track gets the header data and no points.
    if (primero < 0) primero = 0;
    if (primero > n - 1) primero = n - 1;
    if (ultimo < 0) ultimo = 0;
    if (ultimo > n - 1) ultimo = n - 1;
    for (int32_t i = primero; i <= ultimo; ++i) {
      if (o.puntos.Exists(i)) puntos.New_Item() = o.puntos[i];
    }
  }
  // Comes after the signature fields have been copied from the source, so it acts on those and not
  // on the previous ones.
  Cancela_Firma(2);
  TeModifique();
  recalcular = true;
  Recalculate(false);
  return true;
}

int32_t TVolGPS::Dragable(int32_t tipo, int32_t) const {
  return !EsSoloLectura() && tipo == kArrastrePuntos ? kArrastrePuntos : 0;
}

// Says yes only at the moment of dropping, not while the object is still being dragged over the
// track.
bool TVolGPS::Aceptas_Drag(TElementoGPS& arrastrado, bool soltando) {
  if (EsSoloLectura() || !soltando) return false;
  for (TTipoObjetoGPS t : kTiposSoltables) {
    if (arrastrado.Tipo_Obj() == t) return true;
  }
  return false;
}

// Moves point i, or, if it has attachments and is dropped near another point, passes only the
// attachments on. In that second case the point itself stays where it was.
void TVolGPS::Desplaza_a(TPuntoCoord& posicion, int32_t i) {
  TPuntVol* p = Point(i);
  if (p == nullptr) return;
  if (p->adjuntos != nullptr) {
    int32_t const k = Index_Of_Nearest_Within(0, posicion, kRadioAdjuntos, false);
    if (k >= 0 && k != i) {
      TPuntVol& destino = puntos[k];
      // Attachments are never merged. If the target already has some, the drag ends without any
      // change.
      if (destino.adjuntos == nullptr) {
        destino.adjuntos = p->adjuntos;
        // Cleared so that the attachments belong to one point only.
        p->adjuntos = nullptr;
        TeModifique();
        Signature_After_Edit();
        recalcular = true;
        Recalculate(false);
      }
      return;
    }
  }
  // The coordinates are copied one by one, then the point is projected again and the extent
  // rebuilt, as both depend on the position.
  p->posicion.lon = posicion.lon;
  p->posicion.lat = posicion.lat;
  p->posicion.altitud = posicion.altitud;
  Project_Point(*p);
  Rebuild_Extent();
  TeModifique();
  Signature_After_Edit();
  Recalculate(false);
}

bool TVolGPS::Elimina_SubObjeto(int32_t indice) {
  if (Point(indice) == nullptr) return false;
  puntos.Remove_At(indice, true, true);
  TeModifique();
  Signature_After_Edit();
  Recalculate(false);
  return true;
}

namespace {

// The waypoint becomes the icon of the track point nearest to it within its reach; false when none.
bool Toma_Baliza(TVolGPS& t, TBaliza& b) {
  // With no track point in reach, Point gives null for this index and the waypoint is left as it
  // is.
  int32_t const k = t.Nearest_For_Waypoint(b);
  TPuntVol* p = t.Point(k);
  if (p == nullptr) return false;
  int32_t indice = -1;
  TStringNomFitx icono;
  b.GetIcon(indice, icono);
  return p->Set_Icon(icono.c_str(), b.nom.c_str(), &t);
}

}  // namespace

// On success a single waypoint has been deleted, and a waypoint file may have been, so the caller
// must not use hijo after a true result. On false nothing was taken and hijo still exists.
bool TVolGPS::Inserta_Hijo(TElementoGPS& hijo, TPosInsertaHijo, DString&) {
  if (hijo.Tipo_Obj() == TipoObj_Baliza) {
    auto& b = static_cast<TBaliza&>(hijo);
    if (!Toma_Baliza(*this, b)) return false;
    // Out of the list that owns it, which is marked changed, before it goes.
    if (b.padre != nullptr && b.padre->Saca_Hijo(b)) b.padre->TeModifique();
    delete &b;
  } else if (hijo.Tipo_Obj() == TipoObj_Balizas) {
    auto& fichero = static_cast<TBalizasBase&>(hijo);
    int32_t tomadas = 0;
    int32_t quedan = 0;
    for (int32_t i = 0; i < fichero.Numero(); ++i) {
      if (!fichero.Existe(i)) continue;
      TBaliza& b = fichero.Waypoint(i);
      if (!Toma_Baliza(*this, b)) {
        ++quedan;
        continue;
      }
      fichero.Saca_Hijo(b);
      delete &b;
      ++tomadas;
      // Taking the waypoint out moves the next one into slot i, so the index steps back to avoid
      // skipping it.
      --i;
    }
    if (tomadas == 0) return false;
    fichero.TeModifique();
    // The file goes only when no waypoint remains in it and its parent releases it. If one of
    // three waypoints was out of reach, the file stays with that one.
    if (quedan == 0 && fichero.padre != nullptr && fichero.padre->Saca_Hijo(fichero)) delete &fichero;
  } else {
    return false;
  }
  TeModifique();
  Signature_After_Edit();
  recalcular = true;
  Recalculate(false);
  return true;
}

// Inserts a point after indice and returns the index of the new point in it, so repeated clicks
// carry on from there. An index of -1 inserts at the front. The point is inserted even when the
// result is false, which happens for a new first point or when the index given equalled the old
// count.
bool TVolGPS::Click_Edit(TPuntoCoord const& posicion, int32_t& indice, DString& mensaje) {
  mensaje = "";
  int32_t const n = puntos.Count();
  int32_t const dado = indice;
  if (n == 0) indice = -1;
  if (indice < -1) indice = -1;
  if (indice > n - 1) indice = n - 1;
  auto* p = new TPuntVol;
  p->posicion = posicion;
  Add_Point(p, indice + 1, true);
  ++indice;
  TeModifique();
  Signature_After_Edit();
  recalcular = true;
  Recalculate(false);
  return indice >= 1 && dado != n;
}

bool TVolGPS::Click_Edit(TPuntoCoord& posicion, TTemps64_UTC& indice, TElementoGPS* /*elemento*/, DString& mensaje,
                         uint16_t /*tecla*/) {
  // An index beyond the points (or not a number) is clamped by the index form; here it only has to fit.
  double const pedido = indice.segundos;
  // Not a number fails both comparisons and stays at -1, which inserts at the front. Large values
  // are caught before the cast, since converting a double that does not fit into int32_t is
  // undefined.
  int32_t i = -1;
  if (pedido >= static_cast<double>(INT32_MAX)) {
    i = INT32_MAX;
  } else if (pedido > -1.0) {
    i = static_cast<int32_t>(pedido);
  }
  bool const hecho = Click_Edit(static_cast<TPuntoCoord const&>(posicion), i, mensaje);
  indice.segundos = i;
  return hecho;
}
