/*
 * Answers nearest-feature queries on one vector cell with a linear scan over its features. The
 * position and radius are brought from the map's projection into grid units, with x scaled by the
 * cell's aspect so that distances compare in both directions, and the winning place is converted
 * back into the search record. Given a heading, the scan also reads a table of segment directions,
 * built on first need and published through an atomic pointer in the cell.
 */
#include "engine/vectormaps/consultas_vect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/maps/layers/capa_polilineas.h"
#include "engine/vectormaps/dib_vect.h"

namespace {

constexpr double kRadianesAGrados = 57.29577951308232;

// The smaller angle between two headings in degrees.
double Angulo_Entre(double a, double b) {
  // Headings 350 and 10 differ by 340, which is returned as 20; the fmod also lets a caller pass a
  // heading above 360, as the search does with rumbo + 180.
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

double Segment_Heading(double dx, double dy) {
  // 90 degrees minus the mathematical angle, brought into 0..360 so that a north-west segment gives
  // 315 and not a negative value that would wrap in the byte.
  double h = 90.0 - std::atan2(dy, dx) * kRadianesAGrados;
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  // A tiny negative h plus 360 can round to exactly 360, which has to become 0.
  if (h >= 360.0) h -= 360.0;
  return h;
}

uint8_t const* Direction_Table(TDibVect& c) {
  uint8_t* t = c.direcciones.load(std::memory_order_acquire);
  if (t != nullptr || c.num_puntos <= 0) return t;
  // Zeroed, because the slot of a feature's last point and the slots of features skipped below are
  // never written.
  uint8_t* nueva = new uint8_t[static_cast<size_t>(c.num_puntos)]();
  double const kx = Grid_Aspect(c);
  for (int32_t i = 0; i < c.num_features; ++i) {
    TFeatureVect const& f = c.features[i];
    int32_t const n = f.Point_Count();
    int32_t const p0 = f.primer_punto;
    if (p0 < 0 || n < 2 || static_cast<int64_t>(p0) + n > c.num_puntos) continue;
    double ax = 0, ay = 0;
    c.Point(p0, ax, ay);
    for (int32_t k = 1; k < n; ++k) {
      double bx = 0, by = 0;
      c.Point(p0 + k, bx, by);
      double dx = (bx - ax) * kx, dy = by - ay;
      uint8_t byte = 0;
      if (std::sqrt(dx * dx + dy * dy) >= 1e-6) {
        double h = Segment_Heading(dx, dy);
        if (f.Reverse()) h = std::fmod(h + 180.0, 360.0);
        // Halving fits the heading in a byte as 0 to 179: 315 is stored as 157 and read back as
        // 314.
        byte = static_cast<uint8_t>(static_cast<int>(h) / 2);
      }
      nueva[p0 + k - 1] = byte;
      ax = bx;
      ay = by;
    }
  }
  // Whoever publishes first wins; a thread that made its own at the same time drops it.
  uint8_t* esperado = nullptr;
  if (c.direcciones.compare_exchange_strong(esperado, nueva, std::memory_order_acq_rel)) return nueva;
  delete[] nueva;
  return esperado;
}

double Grid_Aspect(TDibVect const& c) {
  double const ancho = c.este - c.oeste, alto = c.norte - c.sur;
  return ancho > 0 && alto > 0 ? ancho / alto : 1.0;
}

double Grid_Radius(TDibVect const& c, double radio) {
  double r = std::trunc(radio);
  if (r < 2) r = 75;
  double alto = c.norte - c.sur;
  // For a cell 1000 units high with max_coordenada 4000, a radius of 75 becomes 300 grid units.
  double g = alto > 0 ? c.max_coordenada * r / alto : 1.0;
  return std::max(g, 1.0);
}

bool Nearest_Feature_In_Cell(TDibVect& c, TBusquedaCercana& b) {
  b.feature = -1;
  b.a_lo_largo = -1;
  b.distancia = -1;
  if (c.features == nullptr || c.num_features <= 0 || !(c.este > c.oeste) || !(c.norte > c.sur)) return false;
  uint8_t const* direcciones = nullptr;
  double rumbo = 0;
  bool const con_rumbo = b.rumbo > 0.001;
  if (con_rumbo) {
    direcciones = Direction_Table(c);
    rumbo = std::trunc(b.rumbo * kRadianesAGrados);
  }
  double const r = Grid_Radius(c, b.radio);
  // Squared costs; starting both at the squared radius makes it the limit, and the strict
  // comparisons below keep the earlier feature on a tie.
  double mejor_linea = r * r, mejor_punto = r * r;
  int32_t linea = -1, punto = -1;
  double a_lo_largo = -1, lx = 0, ly = 0, ptx = 0, pty = 0;
  // Distances are measured in north-south grid units: a cell need not be square, so its x units are
  // scaled to match.
  double const kx = Grid_Aspect(c);
  auto en_rejilla = [&](int32_t k, double& x, double& y) {
    c.Point(k, x, y);
    x *= kx;
  };
  double qx = 0, qy = 0;
  c.Frame_To_Grid(b.x, b.y, qx, qy);
  qx *= kx;
  for (int32_t i = std::max(b.inicio + 1, 0); i < c.num_features; ++i) {
    TFeatureVect const& f = c.features[i];
    int32_t const n = f.Point_Count();
    int32_t const p0 = f.primer_punto;
    if (p0 < 0 || n < 1 || static_cast<int64_t>(p0) + n > c.num_puntos) continue;
    if (!b.solo_carreteras && f.capa != nullptr && !f.capa->Visible_At_Scale(b.escala, 0)) continue;
    bool const es_punto = f.Kind() == kGeomPoint;
    if (es_punto && (!b.puntos || b.solo_carreteras)) continue;
    if (!es_punto && b.solo_carreteras && (f.Kind() == kGeomArea || f.Road_Id() == kCellNoRoad)) continue;
    // The margin shrinks with each better hit. A heading only adds to the cost, so a feature whose
    // box lies farther away than this cannot win.
    double const margen = std::sqrt(es_punto ? mejor_punto : mejor_linea);
    if (qx < f.min_x * kx - margen || qx > (f.max_x + 1) * kx + margen || qy < f.min_y - margen ||
        qy > f.max_y + 1 + margen)
      continue;
    if (es_punto) {
      double x = 0, y = 0;
      en_rejilla(p0, x, y);
      double d = (x - qx) * (x - qx) + (y - qy) * (y - qy);
      if (d < mejor_punto) {
        mejor_punto = d;
        punto = i;
        ptx = x;
        pty = y;
      }
      continue;
    }
    // The cost of a place on segment k: its distance, raised by the angle to the heading.
    auto coste = [&](double d, int32_t k) {
      if (!con_rumbo || direcciones == nullptr) return d * d;
      double h = direcciones[p0 + k] * 2.0;
      double a = Angulo_Entre(rumbo, h);
      if (!f.One_Way()) a = std::min(a, Angulo_Entre(rumbo + 180.0, h));
      // One degree weighs as much as one grid unit: 10 units away at 30 degrees costs 1600, like a
      // place 40 units away on the heading, so the radius limits the sum of both.
      return (d + a) * (d + a);
    };
    double ax = 0, ay = 0;
    en_rejilla(p0, ax, ay);
    for (int32_t k = 0; k < n; ++k) {
      // The vertex, with the heading of the segment that leaves it (the last one's for the end).
      int32_t const seg = std::min(k, std::max(n - 2, 0));
      double vx = 0, vy = 0;
      en_rejilla(p0 + k, vx, vy);
      double dv = std::sqrt((vx - qx) * (vx - qx) + (vy - qy) * (vy - qy));
      double cv = coste(dv, seg);
      if (cv < mejor_linea) {
        mejor_linea = cv;
        linea = i;
        a_lo_largo = k;
        lx = vx;
        ly = vy;
      }
      if (k == 0) continue;
      double dx = vx - ax, dy = vy - ay;
      double l2 = dx * dx + dy * dy;
      if (l2 > 0) {
        double t = ((qx - ax) * dx + (qy - ay) * dy) / l2;
        // The ends were already tried as vertices. A hit at t 0.25 between vertices 2 and 3 gives
        // position 2.25.
        if (t > 0 && t < 1) {
          double sx = ax + t * dx, sy = ay + t * dy;
          double ds = std::sqrt((sx - qx) * (sx - qx) + (sy - qy) * (sy - qy));
          double cs = coste(ds, k - 1);
          if (cs < mejor_linea) {
            mejor_linea = cs;
            linea = i;
            a_lo_largo = (k - 1) + t;
            lx = sx;
            ly = sy;
          }
        }
      }
      ax = vx;
      ay = vy;
    }
  }
  // Both are squares, so the factor 10 is sqrt(10) in distance: with a line at 10, a point at 30
  // wins (900 < 1000) and one at 32 loses (1024).
  bool const gana_punto = punto >= 0 && (linea < 0 || mejor_punto < 10.0 * mejor_linea);
  if (gana_punto) {
    b.feature = punto;
    b.a_lo_largo = 0;
    b.distancia = std::sqrt(mejor_punto);
    c.Grid_To_Frame(ptx / kx, pty, b.px, b.py);
    return true;
  }
  if (linea < 0) return false;
  b.feature = linea;
  b.a_lo_largo = a_lo_largo;
  // Measured anew, since mejor_linea may include the angle.
  double gx = lx - qx, gy = ly - qy;
  b.distancia = std::sqrt(gx * gx + gy * gy);
  c.Grid_To_Frame(lx / kx, ly, b.px, b.py);
  return true;
}
