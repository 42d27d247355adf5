/*
 * Turns an OpenStreetMap extract into a vector map: styled layers, drawable features in a grid of
 * cells for each detail level, a routing network and, when asked, an address index. The layer
 * table decides what is drawn, on which levels and in what order. The converter first fixes the
 * projected frame, then lays out the levels, cuts lines, areas and points into their cells, and at
 * last moves the cells into the map. While it does so it numbers the road ways, and those ids must
 * exist before the networks and the index are built, since both refer to roads by them. The road
 * network cuts ways at the same shared nodes that the converter keeps as vertices on level 0.
 */
#include "tools/writer/osm_vmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "engine/base/color_ig.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tools/writer/indice_osm.h"
#include "tools/writer/indice_writer.h"
#include "tools/writer/poi_categories.h"
#include "tools/writer/texto_codepage.h"

namespace {

// ---- Layers ----

enum class TTipo { Carretera, Linea, Area, Punto };

// One layer of the writer's style set. Levels: bit i for level i. Widths in metres; the minimum
// width in pixels. Colours as r, g, b.
struct TCapaOsm {
  int id;
  char const* nombre;
  TTipo tipo;
  // The bits follow the order of niveles_: 7 puts the layer on levels 0, 1 and 2, 3 on levels 0
  // and 1, and 1 on the most detailed level alone.
  int niveles;
  int estilo_linea;
  float ancho;
  int ancho_minimo;
  uint8_t pluma[3];
  uint8_t brocha[3];
};

// Drawing order within a cell follows this table: areas under lines, lines under points.
constexpr TCapaOsm kCapas[] = {
    {60, "Forest", TTipo::Area, 7, 0, 0, 1, {173, 209, 158}, {173, 209, 158}},
    {61, "Grass and meadow", TTipo::Area, 3, 0, 0, 1, {205, 235, 176}, {205, 235, 176}},
    {62, "Farmland", TTipo::Area, 3, 0, 0, 1, {238, 240, 213}, {238, 240, 213}},
    {63, "Residential area", TTipo::Area, 3, 0, 0, 1, {224, 223, 223}, {224, 223, 223}},
    {64, "Industrial and commercial area", TTipo::Area, 3, 0, 0, 1, {235, 219, 232}, {235, 219, 232}},
    {65, "Park", TTipo::Area, 3, 0, 0, 1, {200, 250, 204}, {200, 250, 204}},
    {66, "Rock and scree", TTipo::Area, 3, 0, 0, 1, {238, 229, 220}, {238, 229, 220}},
    {67, "Water", TTipo::Area, 7, 0, 0, 1, {170, 211, 223}, {170, 211, 223}},
    {68, "Pedestrian area", TTipo::Area, 1, 0, 0, 1, {170, 170, 170}, {221, 221, 232}},
    {80, "Buildings", TTipo::Area, 1, 0, 0, 1, {196, 182, 171}, {217, 208, 201}},
    {50, "River", TTipo::Linea, 7, 0, 8, 2, {170, 211, 223}, {170, 211, 223}},
    {51, "Stream and canal", TTipo::Linea, 1, 0, 3, 1, {170, 211, 223}, {170, 211, 223}},
    {26, "Path", TTipo::Carretera, 1, 0, 1, 1, {250, 128, 114}, {250, 128, 114}},
    {25, "Track", TTipo::Carretera, 1, 7, 3, 1, {153, 102, 51}, {240, 230, 200}},
    {24, "Pedestrian street", TTipo::Carretera, 1, 7, 6, 1, {170, 170, 170}, {221, 221, 232}},
    {23, "Service road", TTipo::Carretera, 1, 6, 4, 1, {187, 187, 187}, {255, 255, 255}},
    {7, "Living street", TTipo::Carretera, 1, 6, 6, 1, {187, 187, 187}, {237, 237, 237}},
    {6, "Residential street", TTipo::Carretera, 1, 6, 7, 1, {187, 187, 187}, {255, 255, 255}},
    {5, "Unclassified road", TTipo::Carretera, 1, 6, 7, 1, {187, 187, 187}, {255, 255, 255}},
    {4, "Tertiary road", TTipo::Carretera, 3, 6, 8, 3, {180, 180, 140}, {255, 255, 255}},
    {3, "Secondary road", TTipo::Carretera, 7, 6, 10, 3, {160, 130, 20}, {247, 250, 191}},
    {2, "Primary road", TTipo::Carretera, 7, 6, 12, 3, {160, 100, 20}, {252, 214, 164}},
    {1, "Trunk road", TTipo::Carretera, 7, 6, 14, 5, {200, 90, 80}, {249, 178, 156}},
    {0, "Motorway", TTipo::Carretera, 7, 6, 16, 5, {220, 40, 80}, {232, 146, 162}},
    {40, "Railway", TTipo::Linea, 7, 0, 3, 1, {112, 112, 112}, {112, 112, 112}},
};

// Null for an id that is not in the table. Callers use the result unchecked because the ids that
// Capa_Carretera, Capa_Linea and Capa_Area return, other than -1, all have a row; a new id there
// needs a row here.
TCapaOsm const* Capa(int id) {
  for (TCapaOsm const& c : kCapas) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Drawing order of a layer id; POIs and places after every table layer.
int Orden(int id) {
  // The row number is the order, so moving a row changes what covers what: Forest is 0, Motorway
  // 23 and Railway 24, and points follow with 999 or 1000.
  for (size_t i = 0; i < std::size(kCapas); ++i) {
    if (kCapas[i].id == id) return static_cast<int>(i);
  }
  return id == kCapaLugares ? 1000 : 999;
}

// The map's texts, in its code page by the writer's one conversion ("?" for what the code page lacks).
std::string Texto_Mapa(std::string const& utf8) {
  std::string s;
  Utf8_To_Codepage(utf8, kCodepageMapa, s);
  return s;
}

std::string const* Tag(std::vector<TOsmTag> const& t, char const* k) { return Osm_Tag(t, k); }
bool Es(std::vector<TOsmTag> const& t, char const* k, char const* v) { return Osm_Tag_Es(t, k, v); }
// A value other than the negative ones counts as yes, so building=house and bridge=viaduct both
// pass.
bool Si(std::vector<TOsmTag> const& t, char const* k) {
  std::string const* v = Tag(t, k);
  return v != nullptr && !v->empty() && *v != "no" && *v != "false" && *v != "0";
}

// Road layers 0-7 in the order junction classification ranks them (0 the motorway layer, smaller
// numbers bigger roads); no other layer uses those numbers.
int Capa_Carretera(std::vector<TOsmTag> const& tags) {
  std::string const* h = Tag(tags, "highway");
  if (h == nullptr) return -1;
  std::string v = *h;
  // A slip road goes with its main road: "motorway_link" becomes "motorway". The length test keeps
  // the start position from wrapping below zero on a short value.
  if (v.size() > 5 && v.compare(v.size() - 5, 5, "_link") == 0) v.resize(v.size() - 5);
  struct {
    char const* valor;
    int capa;
  } const tabla[] = {
      {"motorway", 0},     {"trunk", 1},        {"primary", 2},         {"secondary", 3},     {"tertiary", 4},
      {"unclassified", 5}, {"residential", 6},  {"living_street", 7},   {"service", 23},      {"pedestrian", 24},
      {"track", 25},       {"footway", 26},     {"path", 26},           {"cycleway", 26},     {"bridleway", 26},
      {"steps", 26},
  };
  for (auto const& e : tabla) {
    if (v == e.valor) return e.capa;
  }
  // A highway value outside the table gives no layer, and the way then gets no road id either.
  return -1;
}

int Capa_Linea(std::vector<TOsmTag> const& tags) {
  // The railway is tried first, so a way tagged as both railway and waterway is drawn as a
  // railway.
  std::string const* r = Tag(tags, "railway");
  if (r != nullptr && (*r == "rail" || *r == "light_rail" || *r == "narrow_gauge" || *r == "tram" || *r == "subway"))
    return 40;
  std::string const* w = Tag(tags, "waterway");
  if (w != nullptr) {
    if (*w == "river") return 50;
    if (*w == "stream" || *w == "canal" || *w == "drain" || *w == "ditch") return 51;
  }
  return -1;
}

int Capa_Area(std::vector<TOsmTag> const& tags) {
  // The first match decides, so the order of the tests matters: a building on residential land is
  // a building, and water inside a wood is water.
  if (Si(tags, "building")) return 80;
  // A square or a yard mapped as a road class with area=yes: its surface, never a road.
  if (Capa_Carretera(tags) >= 0 && Si(tags, "area")) return 68;
  std::string const* n = Tag(tags, "natural");
  std::string const* l = Tag(tags, "landuse");
  std::string const* le = Tag(tags, "leisure");
  auto es = [](std::string const* v, std::initializer_list<char const*> lista) {
    if (v == nullptr) return false;
    for (char const* x : lista) {
      if (*v == x) return true;
    }
    return false;
  };
  if (es(n, {"water", "bay"}) || es(l, {"reservoir", "basin"}) || Es(tags, "waterway", "riverbank")) return 67;
  if (es(n, {"wood"}) || es(l, {"forest"})) return 60;
  if (es(n, {"grassland", "heath", "scrub"}) || es(l, {"grass", "meadow", "village_green"})) return 61;
  if (es(l, {"farmland", "farmyard", "orchard", "vineyard", "allotments"})) return 62;
  if (es(l, {"residential"})) return 63;
  if (es(l, {"industrial", "commercial", "retail", "railway"})) return 64;
  if (es(le, {"park", "garden", "golf_course", "pitch", "playground"}) || es(l, {"cemetery", "recreation_ground"}))
    return 65;
  if (es(n, {"bare_rock", "scree", "glacier", "beach", "sand"})) return 66;
  return -1;
}

// ---- Geometry ----

struct P {
  // A projected position in metres, x growing east and y growing north.
  double x, y;
};

// Distance to the segment, not to the endless line: the foot of the perpendicular is held between
// the ends. When both ends coincide it is the distance to that point, which the closed rings of
// Area depend on.
double Distancia_Segmento(P const& p, P const& a, P const& b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

// Douglas-Peucker with the ends and the points marked in `fijos` (when given, one mark a point) kept;
// an explicit stack, so a long line cannot exhaust the call stack.
std::vector<P> Simplifica(std::vector<P> const& pts, double tolerancia, std::vector<char> const* fijos = nullptr) {
  // With fewer than three points there is none between the ends to drop.
  if (pts.size() < 3 || tolerancia <= 0) return pts;
  std::vector<char> guarda(pts.size(), 0);
  // The marks must number as many as the points, since the indexes below serve both.
  if (fijos != nullptr) guarda = *fijos;
  guarda.front() = guarda.back() = 1;
  // Each stretch between two kept points is simplified on its own.
  std::vector<std::pair<size_t, size_t>> pila;
  for (size_t a = 0, b = 1; b < pts.size(); ++b) {
    if (!guarda[b]) continue;
    // Two neighbouring kept points have nothing between them to test.
    if (b > a + 1) pila.push_back({a, b});
    a = b;
  }
  while (!pila.empty()) {
    auto [a, b] = pila.back();
    pila.pop_back();
    // Starts below zero so that a stretch without inner points, as the halves pushed below can be,
    // never passes the tolerance test and ends there.
    double maximo = -1;
    size_t k = a;
    for (size_t i = a + 1; i < b; ++i) {
      double d = Distancia_Segmento(pts[i], pts[a], pts[b]);
      if (d > maximo) {
        maximo = d;
        k = i;
      }
    }
    // The farthest point splits the stretch when it lies beyond the tolerance; otherwise all the
    // inner points go. For (0,0), (5,3), (10,0) the distance is 3: a tolerance of 2 keeps the
    // middle point and one of 4 drops it.
    if (maximo > tolerancia) {
      guarda[k] = 1;
      pila.push_back({a, k});
      pila.push_back({k, b});
    }
  }
  std::vector<P> r;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (guarda[i]) r.push_back(pts[i]);
  }
  return r;
}

// The shoelace sum, positive for a counterclockwise ring with y growing north: the square (0,0),
// (1,0), (1,1), (0,1) gives 1. The index wraps round, so the closing point need not be repeated.
double Area_Con_Signo(std::vector<P> const& anillo) {
  double s = 0;
  for (size_t i = 0; i < anillo.size(); ++i) {
    P const& a = anillo[i];
    P const& b = anillo[(i + 1) % anillo.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

// Sutherland-Hodgman against one rectangle; the ring without its closing point.
std::vector<P> Recorta(std::vector<P> const& anillo, double x0, double y0, double x1, double y1) {
  // Each side cuts what the side before it left, in the order west, east, south, north. A ring
  // wholly outside becomes empty and ends the loop.
  std::vector<P> r = anillo;
  for (int lado = 0; lado < 4 && !r.empty(); ++lado) {
    auto dentro = [&](P const& p) {
      switch (lado) {
        case 0: return p.x >= x0;
        case 1: return p.x <= x1;
        case 2: return p.y >= y0;
        default: return p.y <= y1;
      }
    };
    // Called only for two points on different sides of the line, so the divisor is not zero. The
    // cut coordinate is set to the limit itself instead of being computed, which keeps it exactly
    // on the edge.
    auto corte = [&](P const& a, P const& b) {
      double t;
      switch (lado) {
        case 0: t = (x0 - a.x) / (b.x - a.x); return P{x0, a.y + t * (b.y - a.y)};
        case 1: t = (x1 - a.x) / (b.x - a.x); return P{x1, a.y + t * (b.y - a.y)};
        case 2: t = (y0 - a.y) / (b.y - a.y); return P{a.x + t * (b.x - a.x), y0};
        default: t = (y1 - a.y) / (b.y - a.y); return P{a.x + t * (b.x - a.x), y1};
      }
    };
    std::vector<P> salida;
    for (size_t i = 0; i < r.size(); ++i) {
      P const& actual = r[i];
      P const& anterior = r[(i + r.size() - 1) % r.size()];
      bool da = dentro(actual), dp = dentro(anterior);
      // Entering adds the crossing and then the point, staying inside adds the point, and leaving
      // adds the crossing alone. A point on the edge counts as inside.
      if (da) {
        if (!dp) salida.push_back(corte(anterior, actual));
        salida.push_back(actual);
      } else if (dp) {
        salida.push_back(corte(anterior, actual));
      }
    }
    r.swap(salida);
  }
  return r;
}

// ---- Levels and cells ----

struct TRejilla {
  // The frame in projected metres. Columns count from the west and rows from the north, so a
  // greater row means a smaller y.
  double oeste, norte, este, sur;
  int columnas, filas;
  double ancho, alto;
  double escala;

  // The cell's rectangle as the cell stores it: 32-bit floats rounded outwards.
  void Marco(int columna, int fila, float& w, float& n, float& e, float& s) const {
    // The last column and row take the frame's own edge, not the multiplied one, so that rounding
    // cannot leave a strip uncovered.
    double dw = oeste + columna * ancho, de = columna + 1 == columnas ? este : oeste + (columna + 1) * ancho;
    double dn = norte - fila * alto, ds = fila + 1 == filas ? sur : norte - (fila + 1) * alto;
    // The cast rounds to the nearest float, which may land above the value; one step down then
    // puts the edge back outside the cell.
    auto abajo = [](double v) {
      float f = static_cast<float>(v);
      return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
    };
    auto arriba = [](double v) {
      float f = static_cast<float>(v);
      return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
    };
    w = abajo(dw);
    e = arriba(de);
    s = abajo(ds);
    n = arriba(dn);
  }
  // Position in cell units: 2.5 is the middle of the third column.
  double U(double x) const { return (x - oeste) / ancho; }
  double V(double y) const { return (norte - y) / alto; }
  // A point exactly on the east edge gives u equal to the number of columns and is held in the
  // last one. Points outside are clamped as well, so callers that must leave them out have to test
  // first.
  int Columna(double u) const { return std::clamp(static_cast<int>(std::floor(u)), 0, columnas - 1); }
  int Fila(double v) const { return std::clamp(static_cast<int>(std::floor(v)), 0, filas - 1); }
};

struct TFeatureOsm {
  TCeldaFeature f;
  int orden;
  // The order in which features were added, which settles ties between features of one layer.
  size_t secuencia;
};

struct TNivelOsm {
  TRejilla r;
  // Row after row: a cell is at fila * columnas + columna.
  std::vector<std::vector<TFeatureOsm>> celdas;
  size_t secuencia = 0;

  void Anyade(int columna, int fila, TCeldaFeature&& f) {
    celdas[static_cast<size_t>(fila) * r.columnas + columna].push_back({std::move(f), Orden(0), secuencia++});
    auto& ultima = celdas[static_cast<size_t>(fila) * r.columnas + columna].back();
    ultima.orden = Orden(ultima.f.capa);
  }

  // Grid coordinates of a projected point within a cell.
  std::pair<int, int> Rejilla(int columna, int fila, P const& p) const {
    // Measured against the rounded frame that Escribe stores with the cell, so that the grid
    // numbers and the stored edges agree.
    float w, n, e, s;
    r.Marco(columna, fila, w, n, e, s);
    // The cell's width is spread over 4091 steps from 2 to 4093. In a cell 4091 m wide a point 100
    // m from the west edge gets 102.
    double gx = 2 + (p.x - w) * 4091.0 / (static_cast<double>(e) - w);
    double gy = 2 + (p.y - s) * 4091.0 / (static_cast<double>(n) - s);
    // A point on the edge may round just past the range, and the clamp brings it back.
    int ix = std::clamp(static_cast<int>(std::lround(gx)), 2, 4093);
    int iy = std::clamp(static_cast<int>(std::lround(gy)), 2, 4093);
    return {ix, iy};
  }
};

// A line's pieces per cell: split where it crosses a cell edge, the crossing point in both pieces.
// `fijos` marks the line's points simplification must keep (the crossing points are piece ends).
struct TPieza {
  int columna, fila;
  std::vector<P> pts;
  std::vector<char> fijos;
};

std::vector<TPieza> Parte_Linea(std::vector<P> const& pts, std::vector<char> const& fijos, TRejilla const& r) {
  std::vector<TPieza> piezas;
  if (pts.empty()) return piezas;
  // The cell is taken from the middle of the stretch, because its ends may lie exactly on an edge
  // that two cells share.
  auto celda_de = [&](P const& a, P const& b) {
    P m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    return std::pair<int, int>(r.Columna(r.U(m.x)), r.Fila(r.V(m.y)));
  };
  auto nueva = [&](std::pair<int, int> c, P const& inicio, char fijo) {
    piezas.push_back({c.first, c.second, {inicio}, {fijo}});
  };
  auto en_marco = [&](P const& p) {
    double u = r.U(p.x), v = r.V(p.y);
    return u >= 0 && v >= 0 && u <= r.columnas && v <= r.filas;
  };
  bool fuera = false;
  bool alguno = false;
  for (P const& p : pts) alguno |= en_marco(p);
  if (pts.size() == 1 || !alguno) {
    // A lone point becomes two equal ones, since a piece has at least two.
    if (en_marco(pts[0])) piezas.push_back({r.Columna(r.U(pts[0].x)), r.Fila(r.V(pts[0].y)), {pts[0], pts[0]}, {1, 1}});
    return piezas;
  }
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    P const& a = pts[i];
    P const& b = pts[i + 1];
    double ua = r.U(a.x), ub = r.U(b.x), va = r.V(a.y), vb = r.V(b.y);
    // Parameters along the segment at which it is cut. From u 0.5 to 2.5 it crosses the edges 1
    // and 2, which gives 0, 0.25, 0.75 and 1. An end lying on an edge adds no cut of its own.
    std::vector<double> ts{0.0, 1.0};
    for (double k = std::floor(std::min(ua, ub)) + 1; k < std::max(ua, ub); k += 1) ts.push_back((k - ua) / (ub - ua));
    for (double k = std::floor(std::min(va, vb)) + 1; k < std::max(va, vb); k += 1) ts.push_back((k - va) / (vb - va));
    std::sort(ts.begin(), ts.end());
    for (size_t j = 0; j + 1 < ts.size(); ++j) {
      // A segment through a cell corner crosses both edges at one parameter; the empty stretch
      // between the two equal values is skipped.
      if (ts[j + 1] <= ts[j]) continue;
      P p{a.x + ts[j] * (b.x - a.x), a.y + ts[j] * (b.y - a.y)};
      P q{a.x + ts[j + 1] * (b.x - a.x), a.y + ts[j + 1] * (b.y - a.y)};
      double um = r.U((p.x + q.x) / 2), vm = r.V((p.y + q.y) / 2);
      // Outside the frame: the piece in the frame ends at the frame's edge.
      if (um < 0 || vm < 0 || um > r.columnas || vm > r.filas) {
        fuera = true;
        continue;
      }
      auto c = celda_de(p, q);
      // A new piece starts at the first stretch, on a change of cell and after a gap outside the
      // frame. Without the gap test, a line that left and came back into the same cell would be
      // joined straight across.
      if (fuera || piezas.empty() || piezas.back().columna != c.first || piezas.back().fila != c.second)
        nueva(c, p, ts[j] == 0.0 && !fijos.empty() && fijos[i]);
      fuera = false;
      piezas.back().pts.push_back(q);
      // Only a stretch that ends at the original vertex inherits its mark; a crossing point gets
      // none and is kept as the end of its piece.
      piezas.back().fijos.push_back(ts[j + 1] == 1.0 && !fijos.empty() && fijos[i + 1]);
    }
  }
  // A line whose points all coincide.
  if (piezas.empty() && en_marco(pts[0]))
    piezas.push_back({r.Columna(r.U(pts[0].x)), r.Fila(r.V(pts[0].y)), {pts[0], pts[0]}, {1, 1}});
  return piezas;
}

// ---- Texts ----

// The language short names of the name tables for OpenStreetMap's "name:xx" (languages written in
// the code page's script only: others would be all "?").
struct TIdiomaOsm {
  // The code that follows "name:" in a tag key.
  char const* osm;
  char const* corto;
};
constexpr TIdiomaOsm kIdiomas[] = {
    {"ca", "cat"}, {"da", "dan"}, {"de", "deu"}, {"en", "eng"}, {"es", "spa"}, {"eu", "eus"}, {"fi", "fin"},
    {"fr", "fra"}, {"gl", "glg"}, {"is", "isl"}, {"it", "ita"}, {"lb", "ltz"}, {"nb", "nob"}, {"nl", "nld"},
    {"no", "nor"}, {"oc", "oci"}, {"pt", "por"}, {"sv", "swe"},
};

// ---- The conversion ----

constexpr int kMaxPuntos = 2047;

// The map's countries: boundary relations of level 2 of which the extract holds at least half the
// ways (a neighbour is only cut through), one per name; else the nodes of place=country.
std::vector<std::vector<TOsmTag> const*> Paises_Osm(TOsmExtracto const& e) {
  // The pointers lead into the extract's own tags, so the extract must outlive the result and stay
  // unchanged.
  std::vector<std::vector<TOsmTag> const*> paises;
  std::set<std::string> vistos;
  for (TOsmRelacion const& r : e.relaciones) {
    if (!Es(r.tags, "type", "boundary") || !Es(r.tags, "boundary", "administrative") ||
        !Es(r.tags, "admin_level", "2") || !Tag(r.tags, "name"))
      continue;
    int vias = 0, presentes = 0;
    for (TOsmMiembro const& m : r.miembros) {
      if (m.tipo != 'w') continue;
      ++vias;
      presentes += e.Via(m.ref) != nullptr;
    }
    // With ten member ways, five present are enough and four are not. The name is recorded only
    // after that test passes, so a rejected relation does not block a later one of the same name.
    if (vias > 0 && 2 * presentes >= vias && vistos.insert(*Tag(r.tags, "name")).second) paises.push_back(&r.tags);
  }
  // Used only when no boundary relation qualified, so that the two sources never give one country
  // twice.
  if (paises.empty()) {
    for (TOsmNodo const& n : e.nodos) {
      if (Es(n.tags, "place", "country") && Tag(n.tags, "name")) paises.push_back(&n.tags);
    }
  }
  return paises;
}

class TConversor {
 public:
  TConversor(TOsmExtracto const& e, TOsmVmapOpciones const& o, TVmapFichero& m, std::string& error, TIdsCarretera& ids)
      : e_(e), o_(o), m_(m), error_(error), ids_(ids) {}

  // The order is required: the frame comes before the grids, the grids before the features, and
  // the countries before the writing, which may take the map's name from them. A failure among the
  // roads is only noted and stops the work in Escribe.
  bool Ejecuta() {
    if (!Marco()) return false;
    Niveles();
    Carreteras_Y_Lineas();
    Areas();
    Puntos();
    Paises();
    return Escribe();
  }

 private:
  // In doubles: the compact point's 1.9 cm steps would eat into the half grid step a point may be off.
  bool Proyecta(double lon, double lat, P& p) const {
    vector3D v;
    if (!proy_.Implementation()->Forward(TPuntoGrados(lon, lat), v, 0) || !std::isfinite(v.x) || !std::isfinite(v.y))
      return false;
    p = {v.x, v.y};
    return true;
  }

  // Ways share nodes, so a projected position is kept by id and worked out once. False when the
  // extract lacks the node or it does not project, and nothing is stored then.
  bool Nodo(int64_t id, P& p) {
    auto it = proyectados_.find(id);
    if (it != proyectados_.end()) {
      p = it->second;
      return true;
    }
    TOsmNodo const* n = e_.Nodo(id);
    if (n == nullptr || !Proyecta(n->lon, n->lat, p)) return false;
    proyectados_.emplace(id, p);
    return true;
  }

  // The way's projected points; nodes the extract lacks are left out. With `refs`, their node ids.
  std::vector<P> Puntos_Via(TOsmVia const& v, std::vector<int64_t>* refs = nullptr) {
    std::vector<P> r;
    for (int64_t id : v.nodos) {
      P p;
      if (!Nodo(id, p)) continue;
      // The point and its id are added together, so the two lists stay parallel after missing
      // nodes have been left out; the marks for simplification count on that.
      r.push_back(p);
      if (refs != nullptr) refs->push_back(id);
    }
    return r;
  }

  // Sets the projection zone, the frame and the grid of level 0. It works from the geographic box
  // to the projected one, rounds that outwards, fits the cells and at last goes back to degrees
  // for the map's corners.
  bool Marco() {
    // The box starts inside out, so "minimum not above maximum" is false until a node has been
    // included.
    double min_lat = INFINITY, min_lon = INFINITY, max_lat = -INFINITY, max_lon = -INFINITY;
    auto incluye_nodo = [&](TOsmNodo const* n) {
      if (n == nullptr) return;
      min_lat = std::min(min_lat, n->lat), max_lat = std::max(max_lat, n->lat);
      min_lon = std::min(min_lon, n->lon), max_lon = std::max(max_lon, n->lon);
    };
    if (e_.con_limites) {
      min_lat = e_.min_lat, min_lon = e_.min_lon, max_lat = e_.max_lat, max_lon = e_.max_lon;
    } else {
      // Without <bounds>: the box of the roads, places and points of interest. The extract's other
      // ways may reach far beyond the cut (a sea boundary, a ferry line); what lies outside the
      // frame is clipped away.
      for (TOsmVia const& v : e_.vias) {
        if (Capa_Carretera(v.tags) >= 0 || Poi_Category_Of_Tags(v.tags) >= 0) {
          for (int64_t id : v.nodos) incluye_nodo(e_.Nodo(id));
        }
      }
      for (TOsmNodo const& n : e_.nodos) {
        if (Tag(n.tags, "place") != nullptr || Poi_Category_Of_Tags(n.tags) >= 0) incluye_nodo(&n);
      }
      // With no road, place or point of interest found, all the nodes define the box.
      if (!(min_lat <= max_lat)) {
        for (TOsmNodo const& n : e_.nodos) incluye_nodo(&n);
      }
      if (!(min_lat <= max_lat)) {
        error_ = "The extract holds no node";
        return false;
      }
    }
    if (max_lon - min_lon > 6 || max_lat - min_lat > 10) {
      error_ = "The extract spans more than a UTM zone can map well (6 degrees of longitude)";
      return false;
    }
    proy_.Create(0);
    TPuntoCoord centro;
    // One zone serves the whole map and is taken from the middle of the box. It must be set before
    // the first Proyecta, because the cached positions depend on it.
    centro.Set_Grados(TPuntoGrados((min_lon + max_lon) / 2, (min_lat + max_lat) / 2));
    proy_.Set_Zone_From_Coord(centro);
    // The projected box of the geographic one: its edges bend, so they are sampled, not only the corners.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto incluye = [&](double lon, double lat) {
      P p;
      if (!Proyecta(lon, lat, p)) return false;
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      return true;
    };
    constexpr int kMuestras = 16;
    // Seventeen positions on each side, both ends included, so the corners are among them.
    for (int i = 0; i <= kMuestras; ++i) {
      double f = static_cast<double>(i) / kMuestras;
      double lon = min_lon + f * (max_lon - min_lon), lat = min_lat + f * (max_lat - min_lat);
      if (!incluye(lon, min_lat) || !incluye(lon, max_lat) || !incluye(min_lon, lat) || !incluye(max_lon, lat)) {
        error_ = "The extract's box does not project";
        return false;
      }
    }
    // West and south round down, east and north round up, so the frame never becomes smaller than
    // the sampled box.
    oeste_ = std::floor(x0 / kRedondeoMarco) * kRedondeoMarco;
    sur_ = std::floor(y0 / kRedondeoMarco) * kRedondeoMarco;
    este_ = std::ceil(x1 / kRedondeoMarco) * kRedondeoMarco;
    norte_ = std::ceil(y1 / kRedondeoMarco) * kRedondeoMarco;
    // A single node on a rounded coordinate gives a frame without width or height, by which the
    // grid could not be divided; it gets one rounding step.
    if (este_ <= oeste_) este_ = oeste_ + kRedondeoMarco;
    if (norte_ <= sur_) norte_ = sur_ + kRedondeoMarco;
    // Level 0's cells in whole metres: its cell edges are then exact 32-bit floats, so the frames of
    // the two cells beside an edge share it, and a road cut there has one and the same edge point in
    // both (the road's shape for routing is followed from cell to cell by it). The east and south
    // edges move out by less than a metre a cell.
    Celdas(este_ - oeste_, norte_ - sur_, kEscalasNiveles[0], columnas0_, filas0_);
    // The west and north edges stay where they are. A frame 10000 m wide with 3 columns has cells
    // of 3333.3 m; they become 3334 m and the frame 10002 m.
    este_ = oeste_ + columnas0_ * std::ceil((este_ - oeste_) / columnas0_);
    sur_ = norte_ - filas0_ * std::ceil((norte_ - sur_) / filas0_);
    // The corners: the geographic box of the frame.
    double lon0 = INFINITY, lat0 = INFINITY, lon1 = -INFINITY, lat1 = -INFINITY;
    // Done after the last widening, so that the corners take in the frame as written and not only
    // the extract's box.
    for (int i = 0; i <= kMuestras; ++i) {
      double f = static_cast<double>(i) / kMuestras;
      double x = oeste_ + f * (este_ - oeste_), y = sur_ + f * (norte_ - sur_);
      P const bordes[4] = {{x, sur_}, {x, norte_}, {oeste_, y}, {este_, y}};
      for (P const& b : bordes) {
        TPuntoCoord c;
        if (!proy_.Unproject_XY(b.x, b.y, c, 0)) {
          error_ = "The map frame does not convert back to degrees";
          return false;
        }
        double lon, lat;
        c.Get_Position(lon, lat);
        lon0 = std::min(lon0, lon), lon1 = std::max(lon1, lon), lat0 = std::min(lat0, lat), lat1 = std::max(lat1, lat);
      }
    }
    // The first corner holds the least longitude and latitude and the second the greatest,
    // longitude first in both.
    m_.esquina1[0] = lon0;
    m_.esquina1[1] = lat0;
    m_.esquina2[0] = lon1;
    m_.esquina2[1] = lat1;
    return true;
  }

  // The grid of a level over a frame of that size: as many cells as fit at their least size.
  static void Celdas(double ancho, double alto, double escala, int& columnas, int& filas) {
    // A view W wide at the limit covers at most 3 cells when a cell is at least W / 2 wide; a
    // little more keeps a view that ends exactly on an edge within 3.
    double minimo_x = kVistaAncho * escala / (kCeldasVista - 1) * 1.025;
    double minimo_y = kVistaAlto * escala / (kCeldasVista - 1) * 1.025;
    // Rounding the count down makes the cells at least the least size: 10000 m with a minimum of
    // 3000 m gives 3 columns of 3333 m. A frame smaller than the minimum still gets one cell.
    columnas = std::max(1, static_cast<int>(std::floor(ancho / minimo_x)));
    filas = std::max(1, static_cast<int>(std::floor(alto / minimo_y)));
  }

  void Niveles() {
    // The position in this list is the level number that the layers' bits refer to, so the levels
    // must be added in the list's order.
    for (double escala : kEscalasNiveles) {
      TNivelOsm n;
      TRejilla& r = n.r;
      r.oeste = oeste_, r.este = este_, r.sur = sur_, r.norte = norte_;
      r.escala = escala;
      if (niveles_.empty()) {
        // The grid the frame was widened for (its cells a little larger than the least size).
        r.columnas = columnas0_, r.filas = filas0_;
      } else {
        Celdas(este_ - oeste_, norte_ - sur_, escala, r.columnas, r.filas);
      }
      // The levels share one frame and differ only in their grid, so a point outside one level is
      // outside the others too.
      r.ancho = (este_ - oeste_) / r.columnas;
      r.alto = (norte_ - sur_) / r.filas;
      n.celdas.resize(static_cast<size_t>(r.columnas) * r.filas);
      niveles_.push_back(std::move(n));
    }
  }

  static double Longitud(std::vector<P> const& pts) {
    double l = 0;
    for (size_t i = 1; i < pts.size(); ++i) l += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    return l;
  }

  // `fijos_0`: the points level 0 keeps through simplification (empty: none but the ends).
  void Linea(std::vector<P> const& pts, std::vector<char> const& fijos_0, TCeldaFeature const& modelo, int niveles,
             bool entera_en_0) {
    // Cuts the line into cells, simplifies each piece by one pixel and stores it on each level
    // that the bits name. The marks go to level 0 only, because the other levels are for drawing
    // and need no junctions.
    std::vector<char> const ninguno;
    for (size_t k = 0; k < niveles_.size(); ++k) {
      if (!(niveles & (1 << k))) continue;
      TNivelOsm& n = niveles_[k];
      // A line shorter than one pixel of the level is left out. Roads on level 0 are kept at any
      // length, since their shape serves for routing too.
      if (!(k == 0 && entera_en_0) && Longitud(pts) < n.r.escala) continue;
      for (TPieza& pieza : Parte_Linea(pts, k == 0 ? fijos_0 : ninguno, n.r)) {
        // Simplified after the cut, so the crossing points are ends of pieces and both cells keep
        // the same one.
        std::vector<P> s = Simplifica(pieza.pts, n.r.escala, &pieza.fijos);
        // Pieces of at most 2047 points, each starting where the last ended.
        for (size_t inicio = 0; inicio + 1 < s.size() || inicio == 0;) {
          // With 5000 points the parts are 0 to 2046, 2046 to 4092 and 4092 to 4999; the shared
          // point keeps the line joined.
          size_t fin = std::min(s.size(), inicio + kMaxPuntos);
          TCeldaFeature f = modelo;
          f.tipo = 0;
          for (size_t i = inicio; i < fin; ++i) {
            auto g = n.Rejilla(pieza.columna, pieza.fila, s[i]);
            // Points close together can fall on one grid position, and the repeats are dropped.
            if (f.puntos.empty() || f.puntos.back() != g) f.puntos.push_back(g);
          }
          // When the whole part falls on one position, the point is doubled so that the line still
          // has two.
          if (f.puntos.size() == 1) f.puntos.push_back(f.puntos[0]);
          n.Anyade(pieza.columna, pieza.fila, std::move(f));
          if (fin >= s.size()) break;
          inicio = fin - 1;
        }
      }
    }
  }

  void Carreteras_Y_Lineas() {
    // Lines are gathered first and cut afterwards: which points must be kept depends on how often
    // all the roads together use a node.
    struct TLineaOsm {
      TCeldaFeature f;
      bool carretera;
      std::vector<P> pts;
      std::vector<int64_t> refs;
    };
    std::vector<TLineaOsm> lineas;
    // Ids start at 1 because 0 stands for no road: the index is given 0 for a way without an id,
    // and Build_Road_Networks refuses an id that is not positive.
    uint32_t siguiente_id = 1;
    for (TOsmVia const& v : e_.vias) {
      int capa = Capa_Carretera(v.tags);
      bool carretera = capa >= 0;
      // A closed way tagged as an area is drawn by its area layer.
      if (carretera && Si(v.tags, "area")) continue;
      if (!carretera) capa = Capa_Linea(v.tags);
      if (capa < 0) continue;
      TLineaOsm l;
      l.carretera = carretera;
      l.pts = Puntos_Via(v, &l.refs);
      // Tested before an id is given, so a way cut down to fewer than two points is missing from
      // the networks as well as from the drawing.
      if (l.pts.size() < 2) continue;
      TCeldaFeature& f = l.f;
      f.capa = capa;
      if (std::string const* nombre = Tag(v.tags, "name")) f.nombre = Texto_Mapa(*nombre);
      if (carretera) {
        // The last id given is 0xFFFFFE. Nothing is returned from here, so the mark makes Escribe
        // fail with the text set above.
        if (siguiente_id >= 0xFFFFFF) {
          error_ = "The extract has more roads than a map's 24-bit road ids can number";
          falla_ = true;
          return;
        }
        ids_[v.id] = static_cast<int32_t>(siguiente_id);
        f.carretera = siguiente_id++;
        TAtributosVia a = Road_Attributes(v.tags);
        f.sentido_unico = a.sentido_unico;
        f.inverso = a.inverso;
        f.tunel = a.tunel;
        // The level holds for the whole way, so both ends get the same one.
        f.nivel_inicio = f.nivel_fin = a.nivel;
      }
      lineas.push_back(std::move(l));
    }
    // The road network's nodes within its ways: every node two kept road ways share (a way passing
    // a node twice counts twice), as Build_Road_Networks makes them. Level 0 keeps them as vertices
    // through simplification, so that a link's stretch of the road shape starts and ends on its nodes.
    std::map<int64_t, int> usos;
    for (TLineaOsm const& l : lineas) {
      if (!l.carretera) continue;
      for (int64_t id : l.refs) ++usos[id];
    }
    for (TLineaOsm const& l : lineas) {
      std::vector<char> fijos;
      if (l.carretera) {
        // One mark for each reference, which matches the points one for one. Other lines pass an
        // empty list and keep only their ends.
        for (int64_t id : l.refs) fijos.push_back(usos[id] > 1);
      }
      Linea(l.pts, fijos, l.f, Capa(l.f.capa)->niveles, l.carretera);
    }
  }

  void Area(std::vector<P> anillo, TCeldaFeature const& modelo, int niveles) {
    // The ring is handled without its repeated closing point; a caller may give it either way.
    if (anillo.size() > 1 && anillo.front().x == anillo.back().x && anillo.front().y == anillo.back().y) anillo.pop_back();
    if (anillo.size() < 3) return;
    double area = std::fabs(Area_Con_Signo(anillo));
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // The box of the whole ring limits the cells that have to be tried below.
    for (P const& p : anillo) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    for (size_t k = 0; k < niveles_.size(); ++k) {
      if (!(niveles & (1 << k))) continue;
      TNivelOsm& n = niveles_[k];
      double pixel = n.r.escala;
      // An area smaller than one pixel of the level is not drawn there.
      if (area < pixel * pixel) continue;
      std::vector<P> cerrado = anillo;
      // Closed again for the simplification, so that the last edge is treated like the others.
      // Both ends of the stretch are then one point, and distances are measured from it until the
      // first split.
      cerrado.push_back(anillo[0]);
      std::vector<P> s = Simplifica(cerrado, pixel);
      s.pop_back();
      if (s.size() < 3) continue;
      int c0 = n.r.Columna(n.r.U(x0)), c1 = n.r.Columna(n.r.U(x1));
      // Rows grow southwards, so the northern edge y1 gives the first row.
      int f0 = n.r.Fila(n.r.V(y1)), f1 = n.r.Fila(n.r.V(y0));
      for (int fila = f0; fila <= f1; ++fila) {
        for (int columna = c0; columna <= c1; ++columna) {
          double cw = n.r.oeste + columna * n.r.ancho, ce = columna + 1 == n.r.columnas ? n.r.este : cw + n.r.ancho;
          double cn = n.r.norte - fila * n.r.alto, cs = fila + 1 == n.r.filas ? n.r.sur : cn - n.r.alto;
          // The box may cover cells that the ring does not touch. The clip is empty there, and the
          // point count below skips them.
          std::vector<P> parte = Recorta(s, cw, cs, ce, cn);
          double tolerancia = pixel;
          // The format holds 2047 points a feature: a larger ring is simplified harder.
          while (parte.size() > static_cast<size_t>(kMaxPuntos)) {
            // Doubling the tolerance drops more points each round until the ring fits.
            tolerancia *= 2;
            parte.push_back(parte[0]);
            parte = Simplifica(parte, tolerancia);
            parte.pop_back();
          }
          TCeldaFeature f = modelo;
          f.tipo = 3;
          for (P const& p : parte) {
            auto g = n.Rejilla(columna, fila, p);
            if (f.puntos.empty() || f.puntos.back() != g) f.puntos.push_back(g);
          }
          while (f.puntos.size() > 1 && f.puntos.back() == f.puntos.front()) f.puntos.pop_back();
          if (f.puntos.size() < 3) continue;
          // The orientation and the flatness test use the rounded grid numbers, since rounding can
          // flatten a thin ring that had an area in metres.
          double sa = 0;
          for (size_t i = 0; i < f.puntos.size(); ++i) {
            auto const& a = f.puntos[i];
            auto const& b = f.puntos[(i + 1) % f.puntos.size()];
            sa += static_cast<double>(a.first) * b.second - static_cast<double>(b.first) * a.second;
          }
          // A sum of zero means the ring has no surface left on the grid, so there is nothing to
          // fill.
          if (sa == 0) continue;
          // Clockwise with y growing north.
          if (sa > 0) std::reverse(f.puntos.begin(), f.puntos.end());
          n.Anyade(columna, fila, std::move(f));
        }
      }
    }
  }

  // Reads the number at the start and ignores what follows, so "12 m" gives 12. False without a
  // number, or for a negative or infinite one.
  static bool Altura(std::string const* texto, double& valor) {
    if (texto == nullptr) return false;
    char* fin = nullptr;
    valor = std::strtod(texto->c_str(), &fin);
    return fin != texto->c_str() && std::isfinite(valor) && valor >= 0;
  }

  TCeldaFeature Modelo_Area(int capa, std::vector<TOsmTag> const& tags) {
    TCeldaFeature f;
    f.capa = capa;
    // Only the building layer carries heights; the other areas need just their layer.
    if (capa != 80) return f;
    double alto = 0, niveles = 0, base = 0;
    bool con_alto = Altura(Tag(tags, "height"), alto);
    bool con_niveles = Altura(Tag(tags, "building:levels"), niveles);
    bool con_base = Altura(Tag(tags, "min_height"), base);
    // Levels count 3 m each and are used only without a valid height: 5 levels give 15 m.
    if (!con_alto && con_niveles) alto = niveles * 3, con_alto = true;
    if (!con_alto && !con_base) return f;
    // With only a base known, the building is made 3 m tall above it.
    if (!con_alto) alto = base + 3;
    f.con_3d = true;
    f.top = static_cast<uint16_t>(std::clamp(std::lround(alto), 0L, 65535L));
    // The base is held at or below the top, so the part between them is never negative.
    f.base = static_cast<uint16_t>(std::clamp(std::lround(base), 0L, static_cast<long>(f.top)));
    // The building layer's roof colour in 5-6-5.
    f.color = static_cast<uint16_t>((217 >> 3) << 11 | (208 >> 2) << 5 | (201 >> 3));
    return f;
  }

  void Areas() {
    for (TOsmVia const& v : e_.vias) {
      // A ring needs three corners and the closing reference. Closure is judged by node ids,
      // before nodes that the extract lacks are left out.
      if (v.nodos.size() < 4 || v.nodos.front() != v.nodos.back()) continue;
      int capa = Capa_Area(v.tags);
      if (capa < 0) continue;
      Area(Puntos_Via(v), Modelo_Area(capa, v.tags), Capa(capa)->niveles);
    }
    for (TOsmRelacion const& r : e_.relaciones) {
      if (!Es(r.tags, "type", "multipolygon")) continue;
      int capa = Capa_Area(r.tags);
      if (capa < 0) continue;
      // One model serves all the rings of the relation, so they share layer and heights.
      TCeldaFeature modelo = Modelo_Area(capa, r.tags);
      for (std::vector<int64_t> const& anillo : Anillos_Exteriores(r)) {
        std::vector<P> pts;
        for (int64_t id : anillo) {
          P p;
          if (Nodo(id, p)) pts.push_back(p);
        }
        Area(pts, modelo, Capa(capa)->niveles);
      }
    }
  }

  // The closed rings the outer ways of a multipolygon form; chains that do not close are dropped.
  std::vector<std::vector<int64_t>> Anillos_Exteriores(TOsmRelacion const& r) {
    // Each chain is a copy of a way's node ids, so reversing and joining leave the extract
    // untouched. A member with an empty role counts as outer; inner ways are left out.
    std::vector<std::vector<int64_t>> cadenas;
    for (TOsmMiembro const& m : r.miembros) {
      if (m.tipo != 'w' || (m.rol != "outer" && !m.rol.empty())) continue;
      TOsmVia const* v = e_.Via(m.ref);
      if (v != nullptr && v->nodos.size() >= 2) cadenas.push_back(v->nodos);
    }
    std::vector<std::vector<int64_t>> anillos;
    std::vector<char> usada(cadenas.size(), 0);
    for (size_t i = 0; i < cadenas.size(); ++i) {
      if (usada[i]) continue;
      usada[i] = 1;
      std::vector<int64_t> anillo = cadenas[i];
      bool crece = true;
      // A way that is closed already skips the loop. An open one grows at its end until it meets
      // its start or no unused chain fits.
      while (anillo.front() != anillo.back() && crece) {
        crece = false;
        for (size_t j = 0; j < cadenas.size(); ++j) {
          if (usada[j]) continue;
          std::vector<int64_t> const& c = cadenas[j];
          // The shared node is already in the ring, so the joined chain starts from its second
          // one.
          if (c.front() == anillo.back()) {
            anillo.insert(anillo.end(), c.begin() + 1, c.end());
          } else if (c.back() == anillo.back()) {
            // A chain that runs the other way is added backwards: 1-2-3 and 5-4-3 give 1-2-3-4-5.
            anillo.insert(anillo.end(), c.rbegin() + 1, c.rend());
          } else {
            continue;
          }
          usada[j] = 1;
          crece = true;
          break;
        }
      }
      // Four ids are the least for a closed ring: three corners and the repeated first one.
      if (anillo.size() >= 4 && anillo.front() == anillo.back()) anillos.push_back(std::move(anillo));
    }
    return anillos;
  }

  void Punto(P const& p, TCeldaFeature f, int niveles) {
    f.tipo = 1;
    for (size_t k = 0; k < niveles_.size(); ++k) {
      if (!(niveles & (1 << k))) continue;
      TNivelOsm& n = niveles_[k];
      double u = n.r.U(p.x), v = n.r.V(p.y);
      // Returns instead of going on to the next level, because all levels have the same frame.
      if (u < 0 || v < 0 || u > n.r.columnas || v > n.r.filas) return;
      int columna = n.r.Columna(u), fila = n.r.Fila(v);
      // Each level needs its own copy, since the grid position depends on that level's cell.
      TCeldaFeature g = f;
      g.puntos = {n.Rejilla(columna, fila, p)};
      n.Anyade(columna, fila, std::move(g));
    }
  }

  // The level bits for a place, by its size: larger places stay visible on the coarser levels. 0
  // means the place is not shown.
  static int Niveles_Lugar(std::string const& lugar) {
    if (lugar == "city" || lugar == "town") return 7;
    if (lugar == "village" || lugar == "suburb") return 3;
    if (lugar == "hamlet" || lugar == "neighbourhood" || lugar == "quarter" || lugar == "locality" ||
        lugar == "isolated_dwelling")
      return 1;
    return 0;
  }

  void Puntos() {
    for (TOsmNodo const& n : e_.nodos) {
      std::string const* nombre = Tag(n.tags, "name");
      P p;
      // A place needs a name to be shown. The same node may also be a point of interest and then
      // gives two features.
      if (std::string const* lugar = Tag(n.tags, "place"); lugar != nullptr && nombre != nullptr) {
        int niveles = Niveles_Lugar(*lugar);
        if (niveles != 0 && Nodo(n.id, p)) {
          TCeldaFeature f;
          f.capa = kCapaLugares;
          f.nombre = Texto_Mapa(*nombre);
          Punto(p, f, niveles);
        }
      }
      int categoria = Poi_Category_Of_Tags(n.tags);
      if (categoria < 0 || !Nodo(n.id, p)) continue;
      TCeldaFeature f;
      f.capa = Poi_Main_Category_Of(categoria);
      if (nombre != nullptr) f.nombre = Texto_Mapa(*nombre);
      // Points of interest go on level 0 only, the same for nodes and ways.
      Punto(p, f, 1);
    }
    for (TOsmVia const& v : e_.vias) {
      int categoria = Poi_Category_Of_Tags(v.tags);
      double lon = 0, lat = 0;
      P p;
      // A way that is a point of interest gets a point at the position found for it, besides the
      // area it may already be drawn as.
      if (categoria < 0 || !Poi_Point_Of_Way(e_, v, lon, lat) || !Proyecta(lon, lat, p)) continue;
      TCeldaFeature f;
      f.capa = Poi_Main_Category_Of(categoria);
      if (std::string const* nombre = Tag(v.tags, "name")) f.nombre = Texto_Mapa(*nombre);
      Punto(p, f, 1);
    }
  }

  void Paises() {
    std::vector<std::vector<TOsmTag> const*> paises = Paises_Osm(e_);
    // Language 0 is the empty name: the map's own names, which the engine keeps when its language is
    // none of the others.
    std::set<std::string> cortos;
    // A first pass over all the countries, so that the language list is complete before the second
    // pass stores positions in it.
    for (auto const* tags : paises) {
      for (TIdiomaOsm const& i : kIdiomas) {
        if (Tag(*tags, ("name:" + std::string(i.osm)).c_str())) cortos.insert(i.corto);
      }
    }
    m_.idiomas = {""};
    // The set gives each language once and in alphabetical order: with names in German and French
    // the list is "", "deu", "fra", and "fra" has number 2.
    m_.idiomas.insert(m_.idiomas.end(), cortos.begin(), cortos.end());
    for (auto const* tags : paises) {
      // The country's own name comes first, under language 0; Paises reads it back below as the
      // map's possible name.
      std::vector<std::pair<std::string, uint8_t>> entrada{{Texto_Mapa(*Tag(*tags, "name")), 0}};
      for (TIdiomaOsm const& i : kIdiomas) {
        std::string const* v = Tag(*tags, ("name:" + std::string(i.osm)).c_str());
        if (v == nullptr || v->empty()) continue;
        // Always found, because the first pass took the short name from these same tags.
        auto it = std::find(m_.idiomas.begin(), m_.idiomas.end(), i.corto);
        entrada.push_back({Texto_Mapa(*v), static_cast<uint8_t>(it - m_.idiomas.begin())});
      }
      m_.tablas.push_back(std::move(entrada));
    }
    m_.con_tablas = !m_.tablas.empty();
    if (nombre_pais_.empty() && !m_.tablas.empty()) nombre_pais_ = m_.tablas[0][0].first;
  }

  bool Escribe() {
    if (falla_) return false;
    m_.version = 26;
    m_.datum = "WGS 84";
    // The name given in the options comes first, then the first country's name, which is already
    // in the map's code page, and last the map's id.
    std::string nombre = !o_.nombre.empty() ? Texto_Mapa(o_.nombre) : !nombre_pais_.empty() ? nombre_pais_ : o_.id;
    m_.lista_nombres = Texto_Mapa(o_.id) + "|" + nombre;
    DString linea;
    proy_.Write_Definition(linea);
    m_.proyeccion = linea.c_str();
    m_.oeste = oeste_, m_.norte = norte_, m_.este = este_, m_.sur = sur_;
    m_.factor_detalle = 1.0;
    m_.tipo = 1;
    m_.codepage = kCodepageMapa;
    m_.id_red = 0;
    m_.valor_red = 0;
    m_.fichero_iconos = "poi_icons.qbmp";
    // The road block is added by Build_Vmap_From_Osm once the networks exist.
    m_.con_red = false;
    m_.codificacion = 1;
    m_.indice = 0;
    m_.anyo = o_.anyo, m_.mes = o_.mes, m_.dia = o_.dia;
    m_.doble = 0;
    m_.texto = Texto_Mapa("\xC2\xA9 OpenStreetMap contributors");
    m_.niveles.clear();
    for (TNivelOsm& n : niveles_) {
      TVmapNivel nivel;
      nivel.columnas = n.r.columnas;
      nivel.filas = n.r.filas;
      nivel.escala = n.r.escala;
      nivel.ancho = 12;
      for (int fila = 0; fila < n.r.filas; ++fila) {
        for (int columna = 0; columna < n.r.columnas; ++columna) {
          auto& lista = n.celdas[static_cast<size_t>(fila) * n.r.columnas + columna];
          // Table order first, then order of arrival, so that the same extract gives the same cell
          // contents each time.
          std::stable_sort(lista.begin(), lista.end(), [](TFeatureOsm const& a, TFeatureOsm const& b) {
            return a.orden != b.orden ? a.orden < b.orden : a.secuencia < b.secuencia;
          });
          TCeldaDescripcion d;
          n.r.Marco(columna, fila, d.oeste, d.norte, d.este, d.sur);
          // The features are moved out of the converter's cells, so the writing can be done only
          // once.
          for (TFeatureOsm& f : lista) d.features.push_back(std::move(f.f));
          d.vacia = d.features.empty();
          nivel.celdas.push_back(std::move(d));
        }
      }
      m_.niveles.push_back(std::move(nivel));
    }
    return true;
  }

  TOsmExtracto const& e_;
  TOsmVmapOpciones const& o_;
  TVmapFichero& m_;
  std::string& error_;
  TIdsCarretera& ids_;
  // Set where the road ids run out; the steps after it still run, and Escribe then fails.
  bool falla_ = false;
  TProyeccion proy_;
  // Projected positions by node id, valid for the one zone that Marco chose.
  std::map<int64_t, P> proyectados_;
  double oeste_ = 0, norte_ = 0, este_ = 0, sur_ = 0;
  // Level 0's grid as it was before the frame was widened. Niveles takes it over, since counting
  // again in the wider frame could give another number of cells.
  int columnas0_ = 1, filas0_ = 1;
  std::vector<TNivelOsm> niveles_;
  std::string nombre_pais_;
};

}  // namespace

// The first country's name in UTF-8, not yet in the map's code page; empty when the extract names
// none.
std::string Osm_Country_Name(TOsmExtracto const& extracto) {
  std::vector<std::vector<TOsmTag> const*> paises = Paises_Osm(extracto);
  return paises.empty() ? std::string() : *Tag(*paises[0], "name");
}

TAtributosVia Road_Attributes(std::vector<TOsmTag> const& tags) {
  TAtributosVia a;
  std::string const* o = Tag(tags, "oneway");
  // One-way against the way's drawing direction sets both marks, while the plain values set only
  // the first.
  if (o != nullptr && (*o == "-1" || *o == "reverse")) {
    a.sentido_unico = a.inverso = true;
  } else if (o != nullptr && (*o == "yes" || *o == "true" || *o == "1")) {
    a.sentido_unico = true;
  } else if (o == nullptr) {
    // OpenStreetMap's implied one-way roads.
    a.sentido_unico = Es(tags, "junction", "roundabout") || Es(tags, "highway", "motorway") ||
                      Es(tags, "highway", "motorway_link");
  }
  // A way tagged as both tunnel and bridge counts as a tunnel.
  if (Si(tags, "tunnel")) {
    a.tunel = true;
    a.nivel = -1;
  } else if (Si(tags, "bridge")) {
    a.nivel = 1;
  }
  return a;
}

int Road_Levels(std::vector<TOsmTag> const& tags) {
  int capa = Capa_Carretera(tags);
  // The same area test as in Carreteras_Y_Lineas, so a paved square gives no road levels here
  // either.
  if (capa < 0 || Si(tags, "area")) return 0;
  return Capa(capa)->niveles;
}

void Build_Osm_Styles(TCapasPolilineasMain& capas) {
  auto estilo = [](TCapaPolilineas* c, TCapaOsm const& t) {
    // Day and night get the same colours and widths.
    for (TEstiloCapa* e : {&c->estilo_dia, &c->estilo_noche}) {
      e->color_pluma = TColorIG(t.pluma[0], t.pluma[1], t.pluma[2]).color;
      e->color_brocha = TColorIG(t.brocha[0], t.brocha[1], t.brocha[2]).color;
      e->estilo_brocha = 0;
      e->estilo_linea = static_cast<int16_t>(t.estilo_linea);
      e->ancho = t.ancho;
      e->ancho_pluma = t.ancho_minimo;
    }
  };
  for (TCapaOsm const& t : kCapas) {
    capas.Add_Layer(t.nombre, true, -1.0f, nullptr, nullptr, 1.0f, t.id);
    // The layer is looked up by id after it has been added, so the ids in the table must be
    // unique.
    estilo(capas.Find_Layer_By_Id(t.id), t);
  }
  capas.Add_Layer("POIs", true, -1.0f, nullptr, nullptr, 1.0f, kCapaPois);
  TCapaPolilineas* pois = capas.Find_Layer_By_Id(kCapaPois);
  // The main categories become sublayers whose ids are the ones Puntos gives to its features.
  pois->subcapas = new TCapasPolilineas(pois, 0);
  for (TPoiCategoria const& c : Poi_Main_Categories()) {
    uint32_t color = TColorIG(160, 40, 40).color;
    pois->subcapas->Add_Layer(c.nombre, true, -1.0f, &color, &color, 1.0f, c.id);
  }
  uint32_t negro = TColorIG(0, 0, 0).color;
  capas.Add_Layer("Places", true, -1.0f, &negro, &negro, 1.0f, kCapaLugares);
}

// Styles, cells and then networks. The map keeps a pointer to the given layers, so they must
// outlive it. On failure the map may be partly filled and should not be used.
bool Build_Vmap_From_Osm(TOsmExtracto const& extracto, TOsmVmapOpciones const& opciones, TCapasPolilineasMain& capas,
                         TVmapFichero& mapa, std::string& error, TIdsCarretera* ids) {
  Build_Osm_Styles(capas);
  mapa = TVmapFichero();
  mapa.capas = &capas;
  TIdsCarretera propios;
  // The converter writes the road ids and the networks read them, so a local table stands in when
  // the caller does not want them.
  TIdsCarretera& dados = ids != nullptr ? *ids : propios;
  TConversor c(extracto, opciones, mapa, error, dados);
  if (!c.Ejecuta()) return false;
  std::vector<TRedW> redes;
  // Has to follow the conversion, because only ways that got an id there enter the networks.
  if (!Build_Road_Networks(extracto, dados, redes, error)) return false;
  // Without road ways the road flag stays clear.
  if (redes.empty()) return true;
  TRedStream flujo;
  if (!Write_Network_Stream(redes, flujo, error)) {
    error = "The road network does not fit the format: " + error;
    return false;
  }
  Put_Road_Block(mapa, flujo);
  return true;
}

bool Build_Vmap_With_Index(TOsmExtracto const& extracto, TOsmVmapOpciones const& opciones,
                           TCapasPolilineasMain& capas, TVmapFichero& mapa, std::vector<std::string>& avisos,
                           std::string& error) {
  TIdsCarretera ids;
  if (!Build_Vmap_From_Osm(extracto, opciones, capas, mapa, error, &ids)) return false;
  TIdxOsmOpciones io;
  io.pais = Osm_Country_Name(extracto);
  io.codepage = kCodepageMapa;
  // The index calls this while it is being built and gets the same ids the map was drawn with. The
  // table is held by reference and lives until the return.
  io.id_carretera = [&ids](TOsmVia const& v) {
    auto it = ids.find(v.id);
    return it == ids.end() ? 0 : it->second;
  };
  // An index hangs from its country.
  if (io.pais.empty()) {
    avisos.push_back("the extract names no country; the map carries no address index");
    return true;
  }
  TIdxIndice indice;
  return Build_Index_From_Osm(extracto, io, indice, avisos, error) && Embed_Index(mapa, indice, error);
}

namespace {

std::string Highway_Base(std::vector<TOsmTag> const& tags) {
  std::string const* h = Tag(tags, "highway");
  if (h == nullptr) return std::string();
  std::string v = *h;
  if (v.size() > 5 && v.compare(v.size() - 5, 5, "_link") == 0) v.resize(v.size() - 5);
  return v;
}

// The rank of a road, smaller for bigger ones. Ranks 0 and 1 also decide which ways enter the
// second network.
int Road_Level(std::string const& h) {
  if (h == "motorway" || h == "trunk") return 0;
  if (h == "primary" || h == "secondary") return 1;
  if (h == "tertiary") return 2;
  return 3;
}

int Road_Class(std::vector<TOsmTag> const& tags, std::string const& h) {
  // Tested before the road's own class, so a roundabout on a trunk road is a roundabout.
  if (Es(tags, "junction", "roundabout")) return 3;
  if (Es(tags, "route", "ferry")) return 4;
  for (char const* p : {"footway", "path", "steps", "pedestrian", "cycleway", "bridleway"}) {
    if (h == p) return 5;
  }
  if (h == "track") return 7;
  if (h == "motorway" || h == "trunk") return 2;
  return 1;
}

double Default_Speed(std::string const& h) {
  struct {
    char const* valor;
    double kmh;
  } const tabla[] = {{"motorway", 110}, {"trunk", 90},       {"primary", 70},       {"secondary", 60},
                     {"tertiary", 50},  {"unclassified", 40}, {"residential", 30},   {"living_street", 10},
                     {"service", 20},   {"track", 20}};
  for (auto const& e : tabla) {
    if (h == e.valor) return e.kmh;
  }
  // Classes outside the table, such as footpaths, get walking pace.
  return 5;
}

// km/h, or a negative value for what is no speed ("none", "fast", "50 knots").
double Max_Speed(std::string const& v) {
  char const* s = v.c_str();
  char* fin = nullptr;
  double n = std::strtod(s, &fin);
  if (fin == s || !(n > 0) || !std::isfinite(n)) return -1;
  std::string resto(fin);
  // When only spaces follow, the search finds nothing and the erase clears the whole rest, so "50
  // " passes as plain km/h.
  resto.erase(0, resto.find_first_not_of(' '));
  if (resto.empty() || resto == "km/h" || resto == "kmh") return n;
  // "50 mph" gives about 80.5.
  if (resto == "mph") return n * 1.609344;
  return -1;
}

int Speed_Code(std::vector<TOsmTag> const& tags, std::string const& h, bool pares) {
  // Code 0 marks a road closed to traffic and comes before any speed, whatever limit is tagged.
  if (Es(tags, "access", "no") || Es(tags, "access", "private") || Es(tags, "motor_vehicle", "no")) return 0;
  double kmh = -1;
  if (std::string const* m = Tag(tags, "maxspeed")) kmh = Max_Speed(*m);
  if (kmh < 0) kmh = Default_Speed(h);
  // One code step is 5 km/h: 50 gives 10 and 110 gives 22. The lower bound keeps a very slow road
  // from getting the 0 of a closed one.
  int c = std::clamp(static_cast<int>(std::lround(kmh / 5.0)), 1, 31);
  // The zlib blocks store the code halved.
  if (pares) c = std::clamp((c + 1) & ~1, 2, 30);
  return c;
}

// A full circle is 2^31 units, so 180 degrees gives 1073741824, which fits in 32 signed bits.
int32_t Angle_Units(double grados) { return static_cast<int32_t>(std::lround(grados * (2147483648.0 / 360.0))); }

struct TPiezaRed {
  // Position in the list of ways the network is built from, which is not the way's id.
  size_t via;
  int64_t desde, hasta;
  double longitud;
};

struct TEnlaceRed {
  // Piece index, or -1 for the length-0 link of a split junction.
  int64_t pieza;
  // True when the link follows the piece in the way's node order; Build_Network compares it with
  // the one-way direction.
  bool adelante;
  // A graph node number; it becomes a position in the network only after the nodes have been
  // sorted into blocks.
  size_t destino;
  // Two bits per arrival link of the node; 0 forbids leaving over this link after arriving over it.
  uint16_t mascara = 0xFFFF;
};

// Cuts the ways into pieces at shared nodes, makes two links of each piece, splits crowded nodes,
// applies turn restrictions and last orders the nodes into blocks. The masks count links by their
// place at the node, so the splitting must come before the restrictions.
bool Build_Network(TOsmExtracto const& e, TIdsCarretera const& ids, std::vector<TOsmVia const*> const& vias,
                   bool zlib, TRedW& red, std::string& error) {
  std::map<int64_t, int> usos;
  for (TOsmVia const* v : vias) {
    for (int64_t id : v->nodos) {
      // Only nodes the extract holds are counted, as in the converter, so both find the same
      // junctions.
      if (e.Nodo(id) != nullptr) ++usos[id];
    }
  }
  std::vector<TPiezaRed> piezas;
  for (size_t i = 0; i < vias.size(); ++i) {
    std::vector<TOsmNodo const*> pts;
    std::vector<int64_t> refs;
    for (int64_t id : vias[i]->nodos) {
      if (TOsmNodo const* n = e.Nodo(id)) pts.push_back(n), refs.push_back(id);
    }
    if (pts.size() < 2) continue;
    size_t inicio = 0;
    // The length gathered since the last cut, not a longitude.
    double lon = 0;
    for (size_t k = 1; k < pts.size(); ++k) {
      lon += TPuntoGrados::Distance(TPuntoGrados(pts[k - 1]->lon, pts[k - 1]->lat), TPuntoGrados(pts[k]->lon, pts[k]->lat), 1);
      // A piece ends at a node used more than once or at the way's last node. For A, B, C, D with
      // C shared the pieces are A-C and C-D; B leaves only its share of the length.
      if (k + 1 == pts.size() || usos[refs[k]] > 1) {
        piezas.push_back({i, refs[inicio], refs[k], lon});
        inicio = k;
        lon = 0;
      }
    }
  }
  red = TRedW();
  red.version = 59;
  red.codificacion = zlib ? 1 : 8;
  red.primaria = !zlib;
  // The network is left without nodes, which the caller reads as nothing to write.
  if (piezas.empty()) return true;

  // Graph nodes; the first node of a split junction keeps the OpenStreetMap node.
  std::map<int64_t, size_t> indice;
  // Runs parallel to enlaces: the same number gives a graph node's source and its links. The nodes
  // of a split junction repeat the source.
  std::vector<TOsmNodo const*> origen;
  std::vector<std::vector<TEnlaceRed>> enlaces;
  auto nodo = [&](int64_t id) {
    auto [it, nuevo] = indice.emplace(id, origen.size());
    if (nuevo) origen.push_back(e.Nodo(id)), enlaces.emplace_back();
    return it->second;
  };
  for (size_t p = 0; p < piezas.size(); ++p) {
    // Each piece is stored at both ends, once in each direction. One-way roads get both links too;
    // the closed direction is only marked unusable later.
    size_t a = nodo(piezas[p].desde), b = nodo(piezas[p].hasta);
    enlaces[a].push_back({static_cast<int64_t>(p), true, b});
    enlaces[b].push_back({static_cast<int64_t>(p), false, a});
  }
  std::set<size_t> divididos;
  // The count is fixed beforehand, so the nodes added by a split are not visited again; they
  // already hold at most 7 links.
  for (size_t n = 0, total = enlaces.size(); n < total; ++n) {
    // Chain of nodes at one position: 6 links on each end node, 5 on the middle ones, plus the joins.
    if (enlaces[n].size() <= 7) continue;
    divididos.insert(n);
    // Taken out first, because adding nodes can move the outer vector's contents.
    std::vector<TEnlaceRed> todos = std::move(enlaces[n]);
    enlaces[n].assign(todos.begin(), todos.begin() + 6);
    size_t anterior = n, k = 6;
    while (k < todos.size()) {
      size_t resto = todos.size() - k;
      // Fourteen links split into 6, 5 and 3. With the joins the nodes hold 7, 7 and 4 links,
      // within the 8 arrivals that a 16-bit mask can describe.
      size_t toma = resto <= 6 ? resto : 5;
      size_t nuevo = origen.size();
      origen.push_back(origen[n]);
      enlaces.emplace_back(todos.begin() + static_cast<std::ptrdiff_t>(k),
                           todos.begin() + static_cast<std::ptrdiff_t>(k + toma));
      // The join runs both ways and has length 0, so passing through the split junction costs no
      // distance.
      enlaces[anterior].push_back({-1, true, nuevo});
      enlaces[nuevo].push_back({-1, true, anterior});
      // The links moved to the new node are reached from their other ends by that node.
      for (TEnlaceRed const& l : enlaces[nuevo]) {
        if (l.pieza < 0) continue;
        for (TEnlaceRed& v : enlaces[l.destino]) {
          if (v.pieza == l.pieza && v.adelante != l.adelante && v.destino == n) v.destino = nuevo;
        }
      }
      anterior = nuevo;
      k += toma;
    }
  }

  // Turn restrictions with one from way, one via node and one to way, at a node that was not split;
  // the others, and those whose ways do not meet at the via node, are left out.
  std::map<int64_t, size_t> via_indice;
  // Restrictions name ways by id while the pieces hold list positions.
  for (size_t i = 0; i < vias.size(); ++i) via_indice[vias[i]->id] = i;
  for (TOsmRelacion const& rel : e.relaciones) {
    if (!Es(rel.tags, "type", "restriction")) continue;
    std::string const* tipo = Tag(rel.tags, "restriction");
    if (tipo == nullptr) continue;
    // "only_" forbids every exit except the named one, and "no_" forbids just the named one. Other
    // values are skipped.
    bool solo = tipo->rfind("only_", 0) == 0;
    if (!solo && tipo->rfind("no_", 0) != 0) continue;
    int64_t desde = 0, hasta = 0, por = 0;
    int n_desde = 0, n_hasta = 0, n_por = 0;
    for (TOsmMiembro const& mb : rel.miembros) {
      if (mb.rol == "from" && mb.tipo == 'w') desde = mb.ref, ++n_desde;
      else if (mb.rol == "to" && mb.tipo == 'w') hasta = mb.ref, ++n_hasta;
      else if (mb.rol == "via") por = mb.tipo == 'n' ? mb.ref : 0, ++n_por;
    }
    if (n_desde != 1 || n_hasta != 1 || n_por != 1 || por == 0) continue;
    auto it = indice.find(por);
    auto vd = via_indice.find(desde), vh = via_indice.find(hasta);
    // Split junctions are left out because their links are spread over several nodes, while a mask
    // covers only the links of its own.
    if (it == indice.end() || vd == via_indice.end() || vh == via_indice.end() || divididos.count(it->second) != 0) continue;
    std::vector<TEnlaceRed>& ls = enlaces[it->second];
    std::vector<size_t> llegadas, salidas;
    for (size_t k = 0; k < ls.size(); ++k) {
      if (ls[k].pieza < 0) continue;
      size_t v = piezas[static_cast<size_t>(ls[k].pieza)].via;
      // A way that runs through the node has two links there, so both lists may hold more than
      // one.
      if (v == vd->second) llegadas.push_back(k);
      if (v == vh->second) salidas.push_back(k);
    }
    if (llegadas.empty() || salidas.empty()) continue;
    for (size_t j = 0; j < ls.size(); ++j) {
      bool a_destino = std::find(salidas.begin(), salidas.end(), j) != salidas.end();
      // Passes over the links the rule leaves free: those not named for "no_", the named ones for
      // "only_".
      if (a_destino == solo) continue;
      // Clears the two bits of the arrival link: for link 2 the bits are 0x30, and 0xFFFF becomes
      // 0xFFCF.
      for (size_t m : llegadas) ls[j].mascara = static_cast<uint16_t>(ls[j].mascara & ~(3u << (2 * m)));
    }
  }

  // Blocks over a grid of the extract (cells of 0.01 degree), consecutive node indexes in each.
  std::vector<size_t> orden(origen.size());
  for (size_t i = 0; i < orden.size(); ++i) orden[i] = i;
  auto celda = [&](size_t i) {
    // Latitude 41.387 falls in row 4138. Rounding down also works south of the equator and west of
    // Greenwich, where cutting off the decimals would merge the two cells beside zero.
    return std::pair<long, long>(std::lround(std::floor(origen[i]->lat * 100)), std::lround(std::floor(origen[i]->lon * 100)));
  };
  std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) { return celda(a) < celda(b); });
  std::vector<size_t> posicion(origen.size());
  // The inverse of orden: from a graph node number to its place in the written network.
  for (size_t i = 0; i < orden.size(); ++i) posicion[orden[i]] = i;

  red.nodos.resize(orden.size());
  size_t primero = 0;
  while (primero < orden.size()) {
    TRedBloqueW bloque;
    bloque.fino = true;
    // Both links of a piece within one block share its edge; the edge holds nothing of the direction.
    std::map<int64_t, int32_t> aristas;
    size_t texto_bloque = 0;
    size_t i = primero;
    for (; i < orden.size() && i - primero < static_cast<size_t>(kNodosBloqueRed); ++i) {
      size_t g = orden[i];
      // Counts the node's links as if each needed a new edge, which can only overestimate. A
      // block's first node always fits, having at most 7 links.
      if (bloque.aristas.size() + enlaces[g].size() > 4096) break;
      // A block's name text holds at most 32767 bytes (each name with its terminating zero).
      size_t texto = 0;
      for (TEnlaceRed const& l : enlaces[g]) {
        if (l.pieza < 0) continue;
        if (std::string const* nombre = Tag(vias[piezas[static_cast<size_t>(l.pieza)].via]->tags, "name")) {
          texto += Texto_Mapa(*nombre).size() + 1;
        }
      }
      // The first node is taken whatever its names need, or the outer loop would never advance.
      if (i > primero && texto_bloque + texto > 32767) break;
      texto_bloque += texto;
      TRedNodoW& w = red.nodos[i];
      w.x = Angle_Units(origen[g]->lon);
      w.y = Angle_Units(origen[g]->lat);
      for (TEnlaceRed const& l : enlaces[g]) {
        TRedEnlaceW el;
        // The place in the whole network, not in the block; the target may lie in another block
        // and need not have been written yet.
        el.destino = static_cast<int32_t>(posicion[l.destino]);
        el.mascara = l.mascara;
        auto [it, nueva] = aristas.emplace(l.pieza, static_cast<int32_t>(bloque.aristas.size()));
        if (nueva) {
          TRedAristaW a;
          if (l.pieza < 0) {
            // The lowest code that is not 0, so that a join is never taken for a closed road; the
            // halved form needs an even one.
            a.velocidad = zlib ? 2 : 1;
            a.longitud = 0;
          } else {
            TPiezaRed const& p = piezas[static_cast<size_t>(l.pieza)];
            TOsmVia const& v = *vias[p.via];
            std::string h = Highway_Base(v.tags);
            // The ways were chosen by having an id in this table, so the lookup cannot fail.
            a.carretera = static_cast<uint32_t>(ids.at(v.id));
            a.longitud = p.longitud;
            a.velocidad = Speed_Code(v.tags, h, zlib);
            a.clase = Road_Class(v.tags, h);
            a.peaje = Es(v.tags, "toll", "yes");
            // The ways inside a complex junction: a run of them is announced as the one junction.
            a.atributo2 = Es(v.tags, "junction", "intersection") ? 1 : 0;
            a.nivel = Road_Level(h);
            a.arterial = a.nivel <= 1;
          }
          bloque.aristas.push_back(a);
        }
        el.arista = it->second;
        if (l.pieza >= 0) {
          TPiezaRed const& p = piezas[static_cast<size_t>(l.pieza)];
          TOsmVia const& v = *vias[p.via];
          TAtributosVia at = Road_Attributes(v.tags);
          // A two-way road is open both ways. For oneway=yes only the link along the way is
          // usable, and for oneway=-1 only the one against it.
          el.usable = !at.sentido_unico || (l.adelante != at.inverso);
          if (std::string const* nombre = Tag(v.tags, "name")) {
            if (!nombre->empty()) {
              // The name is tied to the node's number in the block and to the link's number at the
              // node. That number is the list's size now, so this must come before the link is
              // added.
              bloque.nombres.push_back({static_cast<int32_t>(i - primero), static_cast<int32_t>(w.enlaces.size()), Texto_Mapa(*nombre)});
            }
          }
        }
        w.enlaces.push_back(el);
      }
    }
    // The last node's place in the whole network, both limits of the block being given by it and
    // the block before.
    bloque.ultimo = static_cast<int32_t>(i - 1);
    red.bloques.push_back(std::move(bloque));
    primero = i;
  }
  (void)error;
  return true;
}

}  // namespace

bool Build_Road_Networks(TOsmExtracto const& extracto, TIdsCarretera const& ids, std::vector<TRedW>& redes,
                         std::string& error) {
  redes.clear();
  std::vector<TOsmVia const*> todas, principales;
  for (TOsmVia const& v : extracto.vias) {
    auto it = ids.find(v.id);
    // A way without an id was not drawn as a road and stays out of both networks.
    if (it == ids.end()) continue;
    if (it->second <= 0 || it->second > 0xFFFFFF) {
      error = "The road id of way " + std::to_string(v.id) + " does not fit the network's 24 bits";
      return false;
    }
    todas.push_back(&v);
    // Primary and secondary roads and larger, slip roads included, also go into the second
    // network.
    if (Road_Level(Highway_Base(v.tags)) <= 1) principales.push_back(&v);
  }
  TRedW primaria, segunda;
  if (!Build_Network(extracto, ids, todas, false, primaria, error)) return false;
  // The list stays empty, and Build_Vmap_From_Osm then leaves the map without a road block.
  if (primaria.nodos.empty()) return true;
  if (!Build_Network(extracto, ids, principales, true, segunda, error)) return false;
  if (segunda.nodos.empty()) {
    // A network holds at least one block: without main roads, one node with no links, which the
    // reader takes as a network not loaded.
    segunda.nodos.push_back(primaria.nodos[0]);
    // The copied links point to places in the first network and would mean nothing in this one.
    segunda.nodos[0].enlaces.clear();
    segunda.bloques.emplace_back();
    segunda.bloques[0].fino = true;
  }
  // The order is part of the result: the network of all roads first, then the one of the main
  // roads.
  redes.push_back(std::move(primaria));
  redes.push_back(std::move(segunda));
  return true;
}
