/*
 * Keeps bounding rectangles of geographic points as two corners, the first with the smaller x and
 * y, the second with the larger, and orders, grows, tests and measures them. Corners may be in
 * degrees, UTM or a projection, so a point is normally brought to the corner's kind, in the
 * current datum, before any number is compared. Extend is the main path: the ordering functions
 * pick the winning coordinate and the corner takes it while keeping its other axis. Northings are
 * compared on one scale running through the equator and then written back for the band of the
 * corner. Most TRectCoord methods look at `valido` first, because the corners mean nothing until a
 * point or a pair of corners has been stored.
 */
#include "engine/geo/rect_coord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/geo/constantes_geo.h"
#include "engine/geo/datum.h"
#include "engine/graphics/rect_ig.h"

namespace {

constexpr double kFalsoNorteSur = TPuntoUTM::kFalsoNorteSur;
// Inflating corners in degrees measures on a sphere of 6 300 000 m.
constexpr double kRadianesPorMetro = 1.5873015873015874e-7;
// Below this a margin is no margin.
constexpr double kMargenMinimo = 0.1;
constexpr double kLadoPequeno = 50.0;
// Corners this many zones apart or more are measured in degrees.
constexpr int kZonasAncho = 3;

// A difference that is not a number gives 0, so such coordinates compare as equal.
int Signo(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// A northing on the northern hemisphere's scale, negative south of the equator.
double Y_Continua(double y, char banda) { return banda >= 'A' && banda < 'N' ? y - kFalsoNorteSur : y; }
// The inverse of Y_Continua for a chosen band. A point 2 000 m north of the equator put in band
// 'G' becomes 10 002 000: the same place, written on the southern scale.
double Y_En_Banda(double y_continua, char banda) {
  return banda >= 'A' && banda < 'N' ? y_continua + kFalsoNorteSur : y_continua;
}
double Y_Continua(TPuntoUTM const& u) { return Y_Continua(u.y, u.banda); }
double Y_Continua(TPuntoCoordE const& e) { return Y_Continua(e.y, e.banda); }

bool Geografico_O_Proyeccion(int tipo) { return tipo != TPuntoCoordE::kTipoUTM; }

// b in a's kind (current datum); false when it cannot be converted.
bool Al_Tipo_De(TPuntoCoordE const& a, TPuntoCoordE& b) { return b.Convert_To_Kind(a.Tipo(), true, -1); }

// A point with the x (and zone) of one point and the y of another, in the first one's kind.
TPuntoCoordE Mezcla(TPuntoCoordE const& de_x, TPuntoCoordE const& de_y) {
  TPuntoCoordE r = de_x;
  TPuntoCoordE y = de_y;
  // When the second point cannot be expressed in the first one's kind, the result is the first
  // point whole, its own y included.
  if (!Al_Tipo_De(de_x, y)) return r;
  // The two points may lie on different sides of the equator, so the northing is rewritten for the
  // band that came with x.
  r.y = r.Tipo() == TPuntoCoordE::kTipoUTM ? Y_En_Banda(Y_Continua(y), r.banda) : y.y;
  return r;
}

double Semieje() {
  TDatum const* d = Datums_Engine().Find_Index(-1);
  // Without a current datum the WGS 84 semi-major axis stands in, so a width can still be
  // computed.
  return d != nullptr ? d->a : 6378137.0;
}

}  // namespace

// ---- Ordering of points ----

int TPuntoUTM::Compare_X(TPuntoUTM const& a, TPuntoUTM const& b) {
  // Eastings restart in each zone, so the zone decides first: 700 000 in zone 30 is west of 200
  // 000 in zone 31. The order does not wrap, so zone 60 is east of zone 1.
  if (a.zona != b.zona) return a.zona < b.zona ? -1 : 1;
  return Signo(a.x - b.x);
}

// Raw northings would put 9 999 000 in band 'M' above 500 in band 'N'; on the continuous scale
// they are -1 000 and 500.
int TPuntoUTM::Compare_Y(TPuntoUTM const& a, TPuntoUTM const& b) { return Signo(Y_Continua(a) - Y_Continua(b)); }

namespace {

// a with b's x, zone and band when b lies on the side `signo` of it (-1 west, 1 east); a's northing
// stays where it is, on b's band's scale.
TPuntoUTM Extremo_X_UTM(TPuntoUTM const& a, TPuntoUTM const& b, int signo) {
  TPuntoUTM r = a;
  // A tie leaves a untouched, its band included.
  if (TPuntoUTM::Compare_X(b, a) == signo) {
    r.x = b.x;
    r.zona = b.zona;
    r.banda = b.banda;
    // Taking b's band without this step could move the point 10 000 km: northing 100 in band 'N'
    // has to read 10 000 100 once the band is 'M'.
    r.y = Y_En_Banda(Y_Continua(a), b.banda);
  }
  return r;
}

}  // namespace

TPuntoUTM TPuntoUTM::Min_X(TPuntoUTM const& a, TPuntoUTM const& b) { return Extremo_X_UTM(a, b, -1); }
TPuntoUTM TPuntoUTM::Max_X(TPuntoUTM const& a, TPuntoUTM const& b) { return Extremo_X_UTM(a, b, 1); }

int TPuntoCoordE::Compare_X(TPuntoCoordE const& a, TPuntoCoordE const& b) {
  if (a.Tipo() == b.Tipo() && Geografico_O_Proyeccion(a.Tipo())) return Signo(a.x - b.x);
  if (b.Tipo() == kTipoGeografico) {
    TPuntoGrados g;
    // When a cannot be given in degrees, control falls through to the UTM comparison instead of
    // giving up.
    if (a.Get_Grados(g, -1)) return Signo(g.lon - b.x);
  }
  TPuntoUTM ua;
  TPuntoUTM ub;
  // 0 means a tie and also that one of the points has no UTM form, so a caller cannot tell the two
  // apart.
  if (!a.Get_UTM(ua, -1) || !b.Get_UTM(ub, -1)) return 0;
  return TPuntoUTM::Compare_X(ua, ub);
}

int TPuntoCoordE::Compare_Y(TPuntoCoordE const& a, TPuntoCoordE const& b) {
  // Kinds that differ, and UTM pairs, are compared by northing, each in its own zone. Unlike
  // Compare_X there is no step through degrees.
  if (a.Tipo() == b.Tipo() && Geografico_O_Proyeccion(a.Tipo())) return Signo(a.y - b.y);
  TPuntoUTM ua;
  TPuntoUTM ub;
  if (!a.Get_UTM(ua, -1) || !b.Get_UTM(ub, -1)) return 0;
  return TPuntoUTM::Compare_Y(ua, ub);
}

namespace {

// Min_X and Max_X: `signo` -1 keeps the smaller x, 1 the larger.
TPuntoCoordE Extremo_X(TPuntoCoordE const& a, TPuntoCoordE const& b, int signo) {
  if (a.Tipo() != b.Tipo()) {
    TPuntoCoordE c = b;
    if (!Al_Tipo_De(a, c)) return a;
    // Goes one level deep, since c now has a's kind.
    return Extremo_X(a, c, signo);
  }
  // On a tie the test fails for either sign and b is returned.
  if (a.Tipo() != TPuntoCoordE::kTipoUTM) return Signo(a.x - b.x) == signo ? a : b;
  TPuntoUTM ua;
  TPuntoUTM ub;
  a.Get_UTM(ua, -1);
  b.Get_UTM(ub, -1);
  TPuntoCoordE r = a;
  r.Set_UTM(signo < 0 ? TPuntoUTM::Min_X(ua, ub) : TPuntoUTM::Max_X(ua, ub));
  // Only the horizontal position is chosen here; the altitude remains a's even when b supplies x.
  r.altitud = a.altitud;
  return r;
}

// Min_Y and Max_Y, in a's kind (and for UTM on a's hemisphere's scale).
double Extremo_Y(TPuntoCoordE const& a, TPuntoCoordE const& b, int signo) {
  if (a.Tipo() != b.Tipo()) {
    TPuntoCoordE c = b;
    // A point that cannot be converted has no say, and a keeps its y.
    if (!Al_Tipo_De(a, c)) return a.y;
    return Extremo_Y(a, c, signo);
  }
  if (a.Tipo() != TPuntoCoordE::kTipoUTM) return signo < 0 ? std::min(a.y, b.y) : std::max(a.y, b.y);
  double const ya = Y_Continua(a);
  double const yb = Y_Continua(b);
  // The result is on a's band's scale because callers store it in a without changing the band.
  // With a at 9 990 000 in 'M' and b at 5 000 in 'N', the larger is 5 000, returned as 10 005 000.
  return Y_En_Banda(signo < 0 ? std::min(ya, yb) : std::max(ya, yb), a.banda);
}

}  // namespace

TPuntoCoordE TPuntoCoordE::Min_X(TPuntoCoordE const& a, TPuntoCoordE const& b) { return Extremo_X(a, b, -1); }
TPuntoCoordE TPuntoCoordE::Max_X(TPuntoCoordE const& a, TPuntoCoordE const& b) { return Extremo_X(a, b, 1); }
double TPuntoCoordE::Min_Y(TPuntoCoordE const& a, TPuntoCoordE const& b) { return Extremo_Y(a, b, -1); }
double TPuntoCoordE::Max_Y(TPuntoCoordE const& a, TPuntoCoordE const& b) { return Extremo_Y(a, b, 1); }

// ---- The float rectangle ----

void RectGrados_Clear(TRectGrados& r) { r = TRectGrados(); }

bool RectGrados_Contains(TRectGrados const& r, TPuntoCoord const& p, float margen) {
  if (!p.Rellenado()) return false;
  float const lon = static_cast<float>(p.lon * TPuntoCoord::kGradosPorUnidad);
  float const lat = static_cast<float>(p.lat * TPuntoCoord::kGradosPorUnidad);
  // The comparisons are strict: with margin 0 a point on the edge is outside.
  return r.lon_min - margen < lon && lon < r.lon_max + margen && r.lat_min - margen < lat && lat < r.lat_max + margen;
}

// A quick rejection, not an exact intersection. False means both ends lie beyond the same side;
// true may still be a miss. For a rectangle from 0 to 10 in both axes, the segment from (-5, 8) to
// (5, 18) passes, though it runs outside the corner.
bool RectGrados_Segment_Test(TRectGrados const& r, TPuntoCoord const& a, TPuntoCoord const& b) {
  double const k = TPuntoCoord::kGradosPorUnidad;
  double const alon = a.lon * k;
  double const alat = a.lat * k;
  double const blon = b.lon * k;
  double const blat = b.lat * k;
  if (alon < r.lon_min && blon < r.lon_min) return false;
  if (alon > r.lon_max && blon > r.lon_max) return false;
  if (alat < r.lat_min && blat < r.lat_min) return false;
  if (alat > r.lat_max && blat > r.lat_max) return false;
  return true;
}

// ---- TRectCoordInt ----

namespace {

int32_t A_Palabra(double grados) { return TruncaIG(grados * TPuntoCoord::kUnidadesPorGrado); }

}  // namespace

// Only the latitude word marks emptiness: 2^30 units are 180 degrees, which no filled point
// reaches. The word is widened first because the magnitude of the lowest 32-bit value does not fit
// in 32 bits.
bool TRectCoordInt::Is_Empty() const { return std::llabs(static_cast<long long>(lat_min)) >= 1073741824LL; }

void TRectCoordInt::Set_From_Grados(TRectGrados const& r) {
  TRectGrados const vacio;
  // A default-built float rectangle is the mark for "nothing", compared exactly. It has to be
  // caught before the conversion, or its limits would be turned into words as if they were a
  // position.
  if (r.lon_min == vacio.lon_min && r.lat_min == vacio.lat_min && r.lon_max == vacio.lon_max &&
      r.lat_max == vacio.lat_max) {
    Clear();
    return;
  }
  lon_min = A_Palabra(r.lon_min);
  lat_min = A_Palabra(r.lat_min);
  lon_max = A_Palabra(r.lon_max);
  lat_max = A_Palabra(r.lat_max);
}

void TRectCoordInt::Extend(TPuntoCoord const& p) {
  if (!p.Rellenado()) return;
  // The words of an empty rectangle are no position, so the first point replaces both corners
  // instead of being merged with them.
  if (Is_Empty()) {
    lon_min = lon_max = p.lon;
    lat_min = lat_max = p.lat;
    return;
  }
  lon_min = std::min(lon_min, p.lon);
  lon_max = std::max(lon_max, p.lon);
  lat_min = std::min(lat_min, p.lat);
  lat_max = std::max(lat_max, p.lat);
}

bool TRectCoordInt::Contains(TPuntoCoord const& p) const { return Contains_With_Margin(p, 0); }

bool TRectCoordInt::Contains_With_Margin(TPuntoCoord const& p, int32_t margen) const {
  if (Is_Empty() || !p.Rellenado()) return false;
  // In 64 bits, adding the margin to a word near the end of its range cannot overflow. With margin
  // 0 the edges are outside, so a rectangle made of one point contains nothing, while a margin of
  // 1 unit lets the edge in.
  int64_t const m = margen;
  return lon_min - m < p.lon && p.lon < lon_max + m && lat_min - m < p.lat && p.lat < lat_max + m;
}

bool TRectCoordInt::Intersects(TRectCoordInt const& o) const {
  if (Is_Empty() || o.Is_Empty()) return false;
  // Rectangles that only touch do intersect, unlike the strict test for points.
  return !(o.lon_max < lon_min || lon_max < o.lon_min || o.lat_max < lat_min || lat_max < o.lat_min);
}

bool TRectCoordInt::Center(TPuntoCoord& p) const {
  if (Is_Empty()) return false;
  // Added in 64 bits: two longitudes of 180 degrees sum to 2^31, one more than a 32-bit word
  // holds. The altitude of p is not touched.
  p.Set_Raw(static_cast<int32_t>((static_cast<int64_t>(lon_min) + lon_max) / 2),
            static_cast<int32_t>((static_cast<int64_t>(lat_min) + lat_max) / 2));
  return true;
}

// ---- TRectCoord ----

TRectCoord::TRectCoord(TPuntoCoord const& a, TPuntoCoord const& b) : esquina1(a), esquina2(b), valido(true) {
  // The corners are taken in the order given; a caller that does not know which is south-west has
  // to call Normalize.
  Clamp_Esquinas();
}

void TRectCoord::Clamp_Esquinas() {
  esquina1.Clamp();
  esquina2.Clamp();
}

void TRectCoord::Toma_X(TPuntoCoordE& esquina, TPuntoCoordE const& elegido) {
  // An x in degrees means nothing in a UTM corner, so a candidate left in another kind by a failed
  // conversion is ignored here.
  if (elegido.Tipo() != esquina.Tipo()) return;
  if (esquina.Tipo() == TPuntoCoordE::kTipoUTM) {
    // Read before the band changes, because the old band tells which scale y is on.
    double const y = Y_Continua(esquina);
    esquina.zona = elegido.zona;
    esquina.banda = elegido.banda;
    esquina.y = Y_En_Banda(y, esquina.banda);
  }
  esquina.x = elegido.x;
}

bool TRectCoord::Extend(TPuntoCoord const& p, double margen, bool comprueba) {
  if (comprueba && !p.Is_Plausible()) return false;
  if (!p.Rellenado()) return false;
  if (!valido) {
    // The first point makes both corners geographic, whatever kind they had, and the margin is not
    // applied to it.
    esquina1.Set_Coord(p);
    esquina2.Set_Coord(p);
    valido = true;
    if (comprueba) Clamp_Esquinas();
    return true;
  }
  auto toma_y = [](TPuntoCoordE& esquina, TPuntoCoordE const& e, int signo) {
    // The corner goes first so that the result comes back in its kind and on its band's scale; a
    // candidate of another kind is dropped.
    if (e.Tipo() == esquina.Tipo()) esquina.y = Extremo_Y(esquina, e, signo);
  };
  if (margen < kMargenMinimo) {
    TPuntoCoordE e1(p);
    TPuntoCoordE e2(p);
    // The results of the conversions are not needed: Toma_X and toma_y check the kind before they
    // take anything.
    Al_Tipo_De(esquina1, e1);
    Al_Tipo_De(esquina2, e2);
    Toma_X(esquina1, TPuntoCoordE::Min_X(e1, esquina1));
    Toma_X(esquina2, TPuntoCoordE::Max_X(e2, esquina2));
    toma_y(esquina1, e1, -1);
    toma_y(esquina2, e2, 1);
  } else {
    TPuntoUTM u;
    // Done before the corners are touched, so a failure here leaves the rectangle as it was.
    if (!p.Get_UTM(u, -1)) return false;
    // The margin is in metres, so the corners change to UTM and stay in it for later calls.
    esquina1.Convert_To_Kind(TPuntoCoordE::kTipoUTM, true, -1);
    esquina2.Convert_To_Kind(TPuntoCoordE::kTipoUTM, true, -1);
    TPuntoCoordE e;
    e.Set_UTM(u);
    TPuntoCoordE limite = e;
    // A point at x 430 000 with margin 100 offers 429 900 to the west corner and 430 100 to the
    // east one; each moves only if the offer lies further out.
    limite.x = u.x - margen;
    Toma_X(esquina1, TPuntoCoordE::Min_X(limite, esquina1));
    limite.x = u.x + margen;
    Toma_X(esquina2, TPuntoCoordE::Max_X(limite, esquina2));
    limite = e;
    limite.y = u.y - margen;
    toma_y(esquina1, limite, -1);
    limite.y = u.y + margen;
    toma_y(esquina2, limite, 1);
  }
  // The first corner carries the lowest altitude and the second the highest, independently of
  // which point gave x or y.
  if (p.altitud < esquina1.altitud) esquina1.altitud = p.altitud;
  if (p.altitud > esquina2.altitud) esquina2.altitud = p.altitud;
  if (comprueba) Clamp_Esquinas();
  return true;
}

bool TRectCoord::Extend(TPuntoCoordE const& p, double margen, bool comprueba) {
  TPuntoCoord c;
  // Passing through the compact point rounds the position to its integer units.
  if (!p.Get_Coord(c, -1)) return false;
  return Extend(c, margen, comprueba);
}

bool TRectCoord::Extend_By_Rect(TRectCoord const& otro) {
  if (!otro.valido) return false;
  // Two opposite corners are enough to cover the other rectangle. An implausible corner is
  // skipped, and the return value says only that the other rectangle was valid.
  Extend(otro.esquina1, 0, true);
  Extend(otro.esquina2, 0, true);
  return true;
}

bool TRectCoord::Extend_By_RectInt(TRectCoordInt const& r) {
  if (r.Is_Empty()) return false;
  TPuntoCoord a;
  TPuntoCoord b;
  r.Min_Corner(a);
  r.Max_Corner(b);
  Extend(a, 0, true);
  Extend(b, 0, true);
  return true;
}

bool TRectCoord::Contains(TPuntoCoord const& p) const {
  if (!valido || !p.Rellenado()) return false;
  if (esquina1.Tipo() == TPuntoCoordE::kTipoUTM && esquina2.Tipo() == TPuntoCoordE::kTipoUTM &&
      esquina1.zona == esquina2.zona) {
    TPuntoUTM u;
    DString error;
    // The point is moved to the rectangle's zone first. Otherwise one just across the zone border
    // would be judged by its zone number, even where the rectangle's easting reaches past that
    // border.
    if (!p.Get_UTM(u, -1) || !u.To_Zone(esquina1.zona, esquina1.banda, error)) return false;
    TPuntoUTM c1;
    TPuntoUTM c2;
    esquina1.Get_UTM(c1, -1);
    esquina2.Get_UTM(c2, -1);
    // The edges count as inside, unlike in the integer rectangle.
    return TPuntoUTM::Compare_X(u, c1) >= 0 && TPuntoUTM::Compare_X(u, c2) <= 0 && TPuntoUTM::Compare_Y(u, c1) >= 0 &&
           TPuntoUTM::Compare_Y(u, c2) <= 0;
  }
  // The point is geographic here: geographic corners are compared in degrees, UTM corners in
  // different zones by zone and then easting.
  TPuntoCoordE const e(p);
  return TPuntoCoordE::Compare_X(e, esquina1) >= 0 && TPuntoCoordE::Compare_X(e, esquina2) <= 0 &&
         TPuntoCoordE::Compare_Y(e, esquina1) >= 0 && TPuntoCoordE::Compare_Y(e, esquina2) <= 0;
}

bool TRectCoord::Intersects(TRectCoord const& otro) const {
  if (!valido || !otro.valido) return false;
  TPuntoCoordE o1 = otro.esquina1;
  TPuntoCoordE o2 = otro.esquina2;
  Al_Tipo_De(esquina1, o1);
  Al_Tipo_De(esquina1, o2);
  using E = TPuntoCoordE;
  // Disjoint means wholly west, east, south or north of the other; touching edges still intersect.
  return !(E::Compare_X(o2, esquina1) < 0 || E::Compare_X(esquina2, o1) < 0 || E::Compare_Y(o2, esquina1) < 0 ||
           E::Compare_Y(esquina2, o1) < 0);
}

void TRectCoord::Normalize() {
  if (Is_Wide() || esquina1.Tipo() != TPuntoCoordE::kTipoUTM) {
    if (esquina1.x > esquina2.x) std::swap(esquina1.x, esquina2.x);
    if (esquina1.y > esquina2.y) std::swap(esquina1.y, esquina2.y);
  } else {
    // Whole corners change places, because an easting has no meaning without its zone and band.
    if (TPuntoCoordE::Compare_X(esquina1, esquina2) > 0) std::swap(esquina1, esquina2);
    double const y1 = Y_Continua(esquina1);
    double const y2 = Y_Continua(esquina2);
    // The swap above carried the northings along and may have put the larger one first, so they
    // are ordered again, each rewritten for the band of the corner that receives it.
    if (y1 > y2) {
      esquina1.y = Y_En_Banda(y2, esquina1.banda);
      esquina2.y = Y_En_Banda(y1, esquina2.banda);
    }
  }
  Clamp_Esquinas();
}

void TRectCoord::Inflate(float metros) {
  if (!valido) return;
  double const d =
      esquina1.Tipo() != TPuntoCoordE::kTipoUTM ? metros * kRadianesPorMetro * kRadAGrad : static_cast<double>(metros);
  esquina1.x -= d;
  esquina1.y -= d;
  esquina2.x += d;
  esquina2.y += d;
  Clamp_Esquinas();
}

bool TRectCoord::Is_Wide() const {
  // UTM zones 29 and 31 are still measured in one plane; 29 and 32 are not. Geographic corners
  // count as wide whatever their size, which sends Center and Width_Metres through degrees.
  return esquina1.Tipo() == TPuntoCoordE::kTipoGeografico || std::abs(esquina1.zona - esquina2.zona) >= kZonasAncho;
}

bool TRectCoord::Center(TPuntoCoord& c) const {
  if (!valido) return false;
  if (!Is_Wide() && esquina1.Tipo() == TPuntoCoordE::kTipoUTM) {
    TPuntoUTM u1;
    TPuntoUTM u2;
    DString error;
    // Both eastings must refer to the same central meridian before they can be averaged.
    if (!esquina1.Get_UTM(u1, -1) || !esquina2.Get_UTM(u2, -1) || !u2.To_Zone(u1.zona, u1.banda, error)) return false;
    TPuntoUTM m = u1;
    m.x = (u1.x + u2.x) / 2;
    // Across the equator, 9 990 000 in 'M' and 30 000 in 'N' are -10 000 and 30 000; their middle,
    // 10 000, is written as 10 010 000 in the first corner's band.
    m.y = Y_En_Banda((Y_Continua(u1) + Y_Continua(u2)) / 2, u1.banda);
    c.Set_UTM(m);
    return c.Rellenado();
  }
  TPuntoGrados g1;
  TPuntoGrados g2;
  if (!esquina1.Get_Grados(g1, -1) || !esquina2.Get_Grados(g2, -1)) return false;
  c.Set_Grados(TPuntoGrados((g1.lon + g2.lon) / 2, (g1.lat + g2.lat) / 2, 0.0f));
  return true;
}

void TRectCoord::Center_Fast(TPuntoCoord& c) const {
  TPuntoGrados a;
  TPuntoGrados b;
  // Neither `valido` nor the conversions are checked and nothing is reported, so the caller must
  // already know that the rectangle is valid.
  Corner_NW().Get_Grados(a, -1);
  Corner_SE().Get_Grados(b, -1);
  c.Set_Grados(TPuntoGrados((a.lon + b.lon) / 2, (a.lat + b.lat) / 2, 0.0f));
}

double TRectCoord::Width_Metres() const {
  if (!valido) return -1;
  if (!Is_Wide() && esquina1.Tipo() == TPuntoCoordE::kTipoUTM) {
    TPuntoUTM u1;
    TPuntoUTM u2;
    DString error;
    if (!esquina1.Get_UTM(u1, -1) || !esquina2.Get_UTM(u2, -1) || !u2.To_Zone(u1.zona, u1.banda, error)) return -1;
    return std::fabs(u1.x - u2.x);
  }
  TPuntoGrados g1;
  TPuntoGrados g2;
  if (!esquina1.Get_Grados(g1, -1) || !esquina2.Get_Grados(g2, -1)) return -1;
  // The width is taken along the parallel nearest the equator, where the rectangle is widest. From
  // latitude 40 to 45, one degree of longitude is measured at 40: about 85.3 km on the WGS 84
  // axis.
  double paralelo = std::fabs(g1.lat) < std::fabs(g2.lat) ? g1.lat : g2.lat;
  // Corners on both sides of the equator contain it, so its full length per degree applies
  // whatever the two latitudes are.
  if ((g1.lat < 0) != (g2.lat < 0)) paralelo = 0;
  return std::cos(paralelo * kGradARad) * Semieje() * std::fabs(g1.lon - g2.lon) * kGradARad;
}

double TRectCoord::Height_Metres() const {
  if (!valido) return 0;
  TPuntoUTM u1;
  TPuntoUTM u2;
  if (!esquina1.Get_UTM(u1, -1) || !esquina2.Get_UTM(u2, -1)) return -1;
  // Removes the false northing of a southern corner, which would otherwise add 10 000 km to a
  // rectangle across the equator.
  u1.Continuous_North();
  u2.Continuous_North();
  return std::fabs(u1.y - u2.y);
}

double TRectCoord::Max_Side_Metres() const {
  if (!valido) return 0;
  // A side that fails is -1 and loses to the other; the result is -1 only when both fail.
  return std::max(Width_Metres(), Height_Metres());
}

bool TRectCoord::Is_Small() const {
  if (!valido) return false;
  double const w = Width_Metres();
  double const h = Height_Metres();
  // The tests against 0 keep a failed measure, -1, from passing as a side shorter than the limit.
  return w >= 0 && h >= 0 && w < kLadoPequeno && h < kLadoPequeno;
}

void TRectCoord::Get_Bounds(TRectIGd& r) const {
  // The corners' own numbers, with no conversion: degrees or metres according to their kind. Top
  // is the larger y, since y grows northwards.
  r.left = std::min(esquina1.x, esquina2.x);
  r.right = std::max(esquina1.x, esquina2.x);
  r.top = std::max(esquina1.y, esquina2.y);
  r.bottom = std::min(esquina1.y, esquina2.y);
}

void TRectCoord::Get_Float_Bounds(TRectGrados& r) const {
  if (!valido) {
    // The cleared rectangle is the one TRectCoordInt::Set_From_Grados recognises as empty.
    RectGrados_Clear(r);
    return;
  }
  r.lon_min = static_cast<float>(esquina1.x);
  r.lat_min = static_cast<float>(esquina1.y);
  r.lon_max = static_cast<float>(esquina2.x);
  r.lat_max = static_cast<float>(esquina2.y);
}

TPuntoCoord TRectCoord::Corner_SW() const { return esquina1.Get_Coord(-1); }
TPuntoCoord TRectCoord::Corner_NE() const { return esquina2.Get_Coord(-1); }
// The west corner gives x, zone, band and altitude, the north one only y.
TPuntoCoord TRectCoord::Corner_NW() const { return Mezcla(esquina1, esquina2).Get_Coord(-1); }
TPuntoCoord TRectCoord::Corner_SE() const { return Mezcla(esquina2, esquina1).Get_Coord(-1); }

void TRectCoord::Corners(TPuntoCoord esquinas[4]) const {
  // The order runs round the outline counterclockwise, so joining neighbours draws the rectangle
  // without crossing lines.
  esquinas[0] = Corner_SW();
  esquinas[1] = Corner_SE();
  esquinas[2] = Corner_NE();
  esquinas[3] = Corner_NW();
}

float TRectCoord::Altitude_Span() const { return std::fabs(esquina1.altitud - esquina2.altitud); }

namespace {

// Both corners to degrees and back as geographic corners, one coordinate limited.
bool Limita(TPuntoCoordE& a, TPuntoCoordE& b, double minimo, double maximo, bool latitud) {
  TPuntoGrados ga;
  TPuntoGrados gb;
  // Both conversions come before any change, so a failure leaves both corners as they were.
  if (!a.Get_Grados(ga, -1) || !b.Get_Grados(gb, -1)) return false;
  for (TPuntoGrados* g : {&ga, &gb}) {
    double& v = latitud ? g->lat : g->lon;
    // A rectangle wholly outside the limits collapses onto the nearer one: latitudes 70 to 80
    // limited to 0 to 60 become 60 and 60. std::clamp requires that the minimum does not exceed
    // the maximum.
    v = std::clamp(v, minimo, maximo);
  }
  // The corners end up geographic, even if they came in as UTM.
  a.Set_Grados(ga);
  b.Set_Grados(gb);
  return true;
}

}  // namespace

bool TRectCoord::Clamp_Latitudes(double minimo, double maximo) { return Limita(esquina1, esquina2, minimo, maximo, true); }

bool TRectCoord::Clamp_Longitudes(double minimo, double maximo) {
  return Limita(esquina1, esquina2, minimo, maximo, false);
}

void TRectCoord::Set_From_WGS84(double lon1, double lat1, double lon2, double lat2) {
  DString error;
  TPuntoGrados a(lon1, lat1);
  TPuntoGrados b(lon2, lat2);
  // From WGS 84 into the current datum, which the rest of the class assumes for its corners. The
  // corners are neither ordered nor limited here.
  Transforma_Grados_Datum(a, 0, -1, error);
  Transforma_Grados_Datum(b, 0, -1, error);
  esquina1.Set_Grados(a);
  esquina2.Set_Grados(b);
  valido = true;
}

void TRectCoord::Get_WGS84(double& lon1, double& lat1, double& lon2, double& lat2) const {
  // Set before the validity test, so an invalid rectangle gives four zeros.
  lon1 = lat1 = lon2 = lat2 = 0;
  if (!valido) return;
  TPuntoCoord a = Corner_SW();
  TPuntoCoord b = Corner_NE();
  // Works on compact copies, so the rectangle itself stays in the current datum.
  a.Change_Datum(-1, 0);
  b.Change_Datum(-1, 0);
  a.Get_Position(lon1, lat1);
  b.Get_Position(lon2, lat2);
}

void TRectCoord::Get_Box_WGS84(TRectIGd& r) const {
  double lon1 = 0;
  double lat1 = 0;
  double lon2 = 0;
  double lat2 = 0;
  Get_WGS84(lon1, lat1, lon2, lat2);
  r.left = lon1;
  r.right = lon2;
  r.top = lat2;
  r.bottom = lat1;
}
