/*
 * Converts between routes and plain polylines, and turns an old route into the boxes that a
 * TCorridorGrid is marked with. A TCorridorPolyline takes the points first, then one level per
 * point, then one box per stretch. Build_Boxes needs the levels in place, because they widen
 * boxes, and it writes 6 over the level of a long stretch. Draw later reads that table through
 * Box_Level to decide the order of marking.
 */
#include "engine/navigation/corridor_polyline.h"

#include <algorithm>
#include <cmath>

#include "engine/elements/baliza.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"

namespace {

constexpr double kRadianesPorGrado = 0.017453293005625408;

}  // namespace

void RouteToPolyline(TRuta const& ruta, TPolilineaCoords& polilinea) {
  polilinea.puntos.Clear(true);
  for (int32_t i = 0; i < ruta.Numero(); ++i) {
    if (!ruta.Existe(i)) continue;
    TBaliza const& b = ruta.Waypoint(i);
    polilinea.puntos.New_Item() = b.posicion;
    if (b.polilinea == nullptr) continue;
    for (int32_t j = 0; j < b.polilinea->puntos.Count(); ++j) polilinea.puntos.New_Item() = b.polilinea->puntos[j];
  }
}

void PolylineToRouteStartEnd(TRuta& ruta, TPolilineaCoords const& polilinea, TPuntoCoord const& inicio,
                             TPuntoCoord const& fin) {
  ruta.Vacia();
  // A single point puts both waypoints on the same spot without a shape; a shape needs two.
  bool const con_forma = polilinea.puntos.Count() >= 1;
  auto* a = new TBaliza(&ruta);
  a->posicion = con_forma ? polilinea.puntos[0] : inicio;
  a->nom = "Start";
  auto* b = new TBaliza(&ruta);
  b->posicion = con_forma ? polilinea.puntos[polilinea.puntos.Count() - 1] : fin;
  b->nom = "End";
  if (polilinea.puntos.Count() >= 2) {
    a->polilinea = new TPolilineaCoords(a);
    a->polilinea->Copy_Points(polilinea);
  }
  ruta.Insert_Waypoint(a, -1, false);
  ruta.Insert_Waypoint(b, -1, false);
}

TCorridorPolyline::TCorridorPolyline(TRuta const& antigua, double margen) : TPolilineaCoords(nullptr) {
  RouteToPolyline(antigua, *this);
  Toma_Niveles(antigua.On_Road());
  if (puntos.Count() < 2) return;
  Build_Boxes(margen, false, antigua.On_Road());
}

TCorridorPolyline::TCorridorPolyline(TPolilineaCoords const& puntos_, TRutaOnRoad const* datos, double margen)
    : TPolilineaCoords(nullptr) {
  Copy_Points(puntos_);
  Toma_Niveles(datos);
  if (puntos.Count() < 2) return;
  Build_Boxes(margen, false, datos);
}

TCorridorPolyline::~TCorridorPolyline() = default;

void TCorridorPolyline::Toma_Niveles(TRutaOnRoad const* datos) {
  datos_ruta = datos;
  if (datos == nullptr || puntos.Count() == 0) return;
  niveles.reset(new int8_t[static_cast<size_t>(puntos.Count())]);
  for (int32_t i = 0; i < puntos.Count(); ++i) {
    TPuntRutaOnRoad const* p = datos->Point(i);
    // The mask keeps table values within 0 to 3, so they cannot be confused with the 4 of the end
    // zones or the 6 of long stretches.
    niveles[i] = p != nullptr ? static_cast<int8_t>(p->nivel & 3) : 0;
  }
}

void TCorridorPolyline::Build_Boxes(double margen, bool ancho, TRutaOnRoad const* datos) {
  cajas.Clear(true);
  int32_t const n = puntos.Count();
  for (int32_t i = 0; i + 1 < n; ++i) {
    TPuntoCoord const& p = puntos[i];
    TPuntoCoord const& q = puntos[i + 1];
    double const px = p.lon * TPuntoCoord::kGradosPorUnidad, py = p.lat * TPuntoCoord::kGradosPorUnidad;
    double const qx = q.lon * TPuntoCoord::kGradosPorUnidad, qy = q.lat * TPuntoCoord::kGradosPorUnidad;
    double const d = std::hypot(qx - px, qy - py);
    double r = 1.0;
    // The detour ratio stays 1 for very short stretches, where dividing by a tiny straight
    // distance would inflate the box.
    if (datos != nullptr && d > 0.0001 && datos->Point(i) != nullptr) {
      double const m = p.Distance(q, 1);
      double const l = datos->Point(i)->longitud;
      if (l > m && m > 1.0) r = l / m;
    }
    bool const largo = d > 1.0;
    // The first 24 and last 5 stretches get the wide factor unless they are long. For a straight
    // 0.1 degree stretch the half width is 0.085 there and 0.04 elsewhere; a straight one of 2
    // degrees gets 0.1.
    bool const final_ = (i + 1 < 25 || i + 1 >= n - 5) && !largo;
    double w;
    if (ancho || final_)
      w = r * 0.85 * d;
    else if (largo && r <= 1.1)
      w = r * 0.05 * d;
    else
      w = r * 0.4 * d;
    if (niveles) {
      if (i + 1 >= 2) {
        // A rise in level from the previous point widens the box: from 1 to 3, k is 2 and 0.05
        // degrees are added. The same is done below for a fall after the stretch, where the guard
        // keeps i + 2 inside the table.
        int32_t const k = std::min(niveles[i] - niveles[i - 1], 2);
        if (k > 0) w += 0.015 * k + 0.02;
      }
      if (i + 1 < n - 1) {
        int32_t const k = std::min(niveles[i + 1] - niveles[i + 2], 2);
        if (k > 0) w += 0.015 * k + 0.02;
      }
      // Written after both comparisons, which need this point's own level.
      if (largo) niveles[i] = 6;
    }
    double const hy = w + margen;
    // Degrees of longitude shrink with latitude, so the width is divided by the cosine: at 60
    // degrees 0.04 becomes 0.08. The margin is added unscaled.
    double const hx = w / std::cos(py * kRadianesPorGrado) + margen;
    auto const dx = static_cast<int64_t>(hx * kUnidadesPorGrado);
    auto const dy = static_cast<int64_t>(hy * kUnidadesPorGrado);
    // Saturating keeps an edge from wrapping round to the other side of the globe.
    auto sat = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    TRectCaja c;
    c.left = sat(int64_t{std::min(p.lon, q.lon)} - dx);
    c.right = sat(int64_t{std::max(p.lon, q.lon)} + dx);
    c.top = sat(int64_t{std::min(p.lat, q.lat)} - dy);
    c.bottom = sat(int64_t{std::max(p.lat, q.lat)} + dy);
    cajas.New_Item() = c;
  }
}

int32_t TCorridorPolyline::Box_Level(int32_t i) const {
  int32_t const v = niveles ? niveles[i] : 0;
  // With 100 boxes, 0 to 14 and 96 to 99 are end zones.
  if (i < 15 || i > cajas.Count() - 5) return v == 6 ? 6 : 4;
  return v;
}

int64_t TCorridorPolyline::Draw(TCorridorGrid& rejilla) const {
  // Later passes overwrite: long stretches lose to every level, the end zones win over all.
  for (int32_t nivel : {6, 0, 1, 2, 3, 4}) {
    // Each box is drawn in exactly one pass, as Box_Level yields just one of the listed levels.
    for (int32_t i = 0; i < cajas.Count(); ++i)
      if (Box_Level(i) == nivel) rejilla.Mark_Rect(cajas[i], nivel, i);
  }
  return rejilla.Memory_Size();
}
