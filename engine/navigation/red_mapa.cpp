/*
 * Reads road networks from a map file and answers questions about their nodes, links and edges.
 * Read_Network checks the block headers and builds a table of extents and last node indexes;
 * queries go from a node or position to a block, through Get_Node or Bloque_O_Lanza to its decoded
 * data, and on to static readers of bit fields. Block references and the last-found index are
 * shared under the global cache's lock. A network must be read before it is queried. Undecodable
 * blocks raise exceptions in routing queries, while map and address lookups such as
 * Node_Coordinate and Road_Nodes turn them into false.
 */
#include "engine/navigation/red_mapa.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/red_cache.h"

namespace {

constexpr char kErrorRed[] = "Error reading routing info";
// Larger counts than these cannot come from a real map; they would only drive allocations.
constexpr int32_t kMaxBloques = 1 << 22;
constexpr int32_t kMaxCruces = 1 << 24;

uint32_t Lee32(uint8_t const* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Reads fields of the stream with what remains of the file as the bound of every count.
struct TLectorRed {
  TFicheroZKV& f;
  int64_t fin;
  // Once a read or skip fails this stays false and Lee returns zero values without touching the
  // file, so several fields can be read in a row and tested once.
  bool ok = true;
  template <class T>
  T Lee() {
    T v{};
    if (ok && !f.LeeBytes(&v, sizeof(T))) ok = false;
    return v;
  }
  int64_t Resto() { return fin - f.PosActual64(); }
  // Refuses to move back or past the end and marks the reader as failed, so a damaged size cannot
  // put the position outside the file.
  bool Salta(int64_t n) {
    if (!ok || n < 0 || n > Resto()) return ok = false;
    f.Posicionate64(f.PosActual64() + n);
    return true;
  }
};

}  // namespace

char const* const TRedMapa::kNombresClase[8] = {"Not used in routing", "Road / Street", "Highways", "Roundabouts",
                                                "Ferry",               "Walking",       "Toll",     "Backroad"};

// ---- Position maps ----

void TMapaPosicion::Build_Block(float min_xf, float min_yf, float max_xf, float max_yf, bool con_fino) {
  // Grid value 1 stands for the low edge and g for the high one, which is why the extent is
  // divided into g - 1 steps and offset lies one step below the edge.
  fino = con_fino ? 1 : 0;
  int32_t const g = con_fino ? kGridBloqueFino : kGridBloque;
  auto eje = [g](double min_g, double max_g, double& escala, double& offset, int64_t& mult, int32_t& off,
                 int32_t& shift) {
    double const u0 = std::round(min_g / TPuntoCoord::kGradosPorUnidad);
    double const u1 = std::round(max_g / TPuntoCoord::kGradosPorUnidad);
    escala = (max_g - min_g) / (g - 1);
    offset = min_g - escala;
    // mult is the step in raw units with 20 fraction bits: 2 units per step give 2097152. off is
    // the low edge less one such step, so the integer form puts grid 1 on the edge too.
    shift = 20;
    // A flat axis keeps every node on its one value instead of the all-zero map.
    mult = u1 > u0 ? static_cast<int64_t>((u1 - u0) / (g - 1) * 1048576.0) : 0;
    off = static_cast<int32_t>(static_cast<int64_t>(u0) - ((1 * mult) >> shift));
  };
  eje(min_xf, max_xf, escala_x, offset_x, mult_x, off_x, shift_x);
  eje(min_yf, max_yf, escala_y, offset_y, mult_y, off_y, shift_y);
}

bool TMapaPosicion::Extension_Valida(float min_x, float min_y, float max_x, float max_y) {
  // Written as a negated comparison so that NaN is refused too. Equal limits pass, as a block may
  // be flat on an axis.
  for (float v : {min_x, min_y, max_x, max_y})
    if (!(std::fabs(v) <= 360.0f)) return false;
  return min_x <= max_x && min_y <= max_y;
}

void TMapaPosicion::Build_Network(double min_x, double min_y, double max_x, double max_y) {
  fino = 0;
  auto eje = [](double a, double b, double& escala, double& offset) {
    // A network one block wide on an axis: every extent maps onto grid 2.
    escala = b > a ? (b - a) / (65532.0 - 2.0) : 1.0;
    // Puts the low edge at grid 2 and the high edge at 65532, which leaves room on both sides
    // within 16 bits.
    offset = a - 2.0 * escala;
  };
  eje(min_x, max_x, escala_x, offset_x);
  eje(min_y, max_y, escala_y, offset_y);
}

namespace {
uint16_t Grid16(double grados, double offset, double escala) {
  // Truncates to the cell and clamps to 0 and 65535, so positions outside the network do not wrap
  // around; NaN fails v > 0 and gives 0.
  double v = (grados - offset) / escala;
  if (!(v > 0)) return 0;
  if (v >= 65535.0) return 65535;
  return static_cast<uint16_t>(v);
}
}  // namespace

uint16_t TMapaPosicion::Grid_X(double grados) const { return Grid16(grados, offset_x, escala_x); }
uint16_t TMapaPosicion::Grid_Y(double grados) const { return Grid16(grados, offset_y, escala_y); }

// ---- TRedMapa ----

TRedMapa::TRedMapa(bool es_primaria) : TElementoGPS(TipoObj_Generico, nullptr), primaria(es_primaria ? 1 : 0) {}

TRedMapa::~TRedMapa() { Suelta_Registros(); }

// Only the datum number changes here; blocks and extents stay as they were read.
void TRedMapa::Cambia_Datums_Todo(int32_t, int32_t datum_hacia) { datum_actual = datum_hacia; }

// 40 bytes hold extents, node range, sizes and position; version 55 adds the edge count and two
// sections, version 57 two more sections and the counts of values and names. The 66-byte buffer in
// Decodifica must hold the largest form.
int32_t TRedMapa::Tam_Cabecera() const { return version_formato >= 57 ? 66 : version_formato >= 55 ? 52 : 40; }

// Starts at the stream's position and, on success, leaves it just behind this network's data,
// where Read_Networks expects the next one. Counts are tested before memory is taken for them, and
// a failure empties the network so that no half-read table remains.
bool TRedMapa::Read_Network(TFicheroZKV& f, bool mantener_abierto, int32_t datum, TMonitorProc*, DString& error) {
  datum_mapa = datum_actual = datum;
  Vacia();
  TLectorRed l{f, f.FileSize64()};
  int8_t version = l.Lee<int8_t>();
  if (!l.ok) {
    error = kErrorRed;
    return false;
  }
  if (version < kVersionMinima) {
    error = TIdiomaDefGPS::Texto('K', 230);
    return false;
  }
  auto falla = [&]() {
    Vacia();
    error = kErrorRed;
    return false;
  };
  if (version > kVersionMaxima) return falla();
  version_formato = version;
  metros_seg_paso = kPasoVelocidad;
  num_nodos = l.Lee<int32_t>();
  segundo_contador = l.Lee<int32_t>();
  int32_t const n_bloques = l.Lee<int32_t>();
  // Values that are not kept still have to be read, or the following fields would be taken from
  // the wrong place.
  l.Lee<uint8_t>();
  tolerancia = l.Lee<double>();
  l.Lee<int32_t>();
  codificacion_bloques = l.Lee<int32_t>();
  if (!l.ok || num_nodos < 0 || n_bloques < 1 || n_bloques > kMaxBloques || !std::isfinite(tolerancia)) return falla();
  // The floor keeps a tiny tolerance from shrinking the vertex limit in Nearest_Polyline_Points to
  // almost nothing.
  tolerancia2 = std::max(tolerancia * tolerancia, kTolerancia2Minima);
  if (version >= 56) {
    int32_t n = l.Lee<int32_t>(), tam = l.Lee<int32_t>();
    // Entries are read as raw bytes, so their stored size has to be 12. 64-bit arithmetic keeps
    // the product from overflowing; 100 entries need 1200 bytes still in the file.
    if (!l.ok || tam != 12 || n < 0 || n > kMaxCruces || int64_t{n} * 12 > l.Resto()) return falla();
    cruces.resize(static_cast<size_t>(n));
    if (n > 0 && !f.LeeBytes(cruces.data(), n * 12)) return falla();
  }
  if (version >= 57 && primaria) {
    int32_t n = l.Lee<int32_t>(), tam = l.Lee<int32_t>();
    if (!l.ok || n < 0 || tam < 0) return falla();
    int64_t pos = f.PosActual64();
    if (!l.Salta(int64_t{n} * tam)) return falla();
    // The table itself is skipped; its count, entry size and position are noted for later reading,
    // together with the borrowed file.
    if (lector_extra != nullptr) *lector_extra = TLectorTablaExtra{n, tam, &f, pos};
  }
  pos_cabeceras = f.PosActual64();
  int32_t const hs = Tam_Cabecera();
  if (int64_t{n_bloques} * hs > l.Resto()) return falla();
  std::vector<uint8_t> cab(static_cast<size_t>(n_bloques) * hs);
  // The cast cannot overflow: kMaxBloques headers of 66 bytes come to about 277 million bytes.
  if (!f.LeeBytes(cab.data(), static_cast<int>(cab.size()))) return falla();
  double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
  int64_t datos = 0;
  // Starting from -1 makes the first block begin at node 0. The binary search in Find_Block relies
  // on ranges without gaps, such as 0 to 99 and 100 to 149.
  int32_t anterior = -1;
  for (int32_t b = 0; b < n_bloques; ++b) {
    uint8_t const* h = cab.data() + static_cast<size_t>(b) * hs;
    float e[4];
    std::memcpy(e, h, 16);
    int32_t primero, ultimo, tam_dec, tam_emp;
    std::memcpy(&primero, h + 16, 4);
    std::memcpy(&ultimo, h + 20, 4);
    std::memcpy(&tam_dec, h + 24, 4);
    std::memcpy(&tam_emp, h + 28, 4);
    if (!TMapaPosicion::Extension_Valida(e[0], e[1], e[2], e[3])) return falla();
    // Blocks hold consecutive index ranges from 0 on, each at least one node, all inside the network.
    if (primero != anterior + 1 || ultimo < primero || ultimo >= num_nodos || tam_dec < 0 || tam_emp < 0)
      return falla();
    anterior = ultimo;
    min_x = std::min<double>(min_x, e[0]);
    min_y = std::min<double>(min_y, e[1]);
    max_x = std::max<double>(max_x, e[2]);
    max_y = std::max<double>(max_y, e[3]);
    // Adds up what follows the headers: packed data and, from version 57, 4 bytes for each name
    // entry plus the text. The sum is skipped in one step below.
    datos += tam_emp;
    if (version >= 57) {
      int16_t entradas, texto;
      std::memcpy(&entradas, h + 62, 2);
      std::memcpy(&texto, h + 64, 2);
      if (entradas < 0 || texto < 0) return falla();
      datos += 4 * int64_t{entradas} + texto;
    }
  }
  mapa_red.Build_Network(min_x, min_y, max_x, max_y);
  bloques.resize(static_cast<size_t>(n_bloques));
  // A second pass is needed because the grid of mapa_red depends on the extent of all blocks
  // together.
  for (int32_t b = 0; b < n_bloques; ++b) {
    uint8_t const* h = cab.data() + static_cast<size_t>(b) * hs;
    float e[4];
    std::memcpy(e, h, 16);
    TEntradaBloque& en = bloques[static_cast<size_t>(b)];
    std::memcpy(&en.ultimo, h + 20, 4);
    en.x_min = mapa_red.Grid_X(e[0]);
    en.x_max = mapa_red.Grid_X(e[2]);
    en.y_min = mapa_red.Grid_Y(e[1]);
    en.y_max = mapa_red.Grid_Y(e[3]);
  }
  num_bloques = n_bloques;
  if (!l.Salta(datos)) return falla();
  // From here blocks can be decoded on demand, so f must stay alive until fichero is cleared.
  fichero = &f;
  {
    std::lock_guard<std::mutex> g(TCacheBloques::Global().cerrojo);
    ultimo_bloque = -1;
  }
  if (!mantener_abierto) {
    // Loading moves the position to the blocks' data; it is put back afterwards so that the next
    // network is read from the right place.
    int64_t fin = f.PosActual64();
    bool ok;
    try {
      ok = Load_All_Blocks();
    } catch (TErrorTexto const& e) {
      // A malformed series or name block fails the reading with its own text.
      DString texto(e.Texto());
      Vacia();
      error = texto;
      return false;
    }
    f.Posicionate64(fin);
    fichero = nullptr;
    // A network whose blocks cannot all be decoded now could never decode them later.
    if (!ok) return falla();
  }
  return true;
}

namespace {

constexpr double kGrado = TPuntoCoord::kGradosPorUnidad;

// Squared distance in degrees on a flat grid, with no correction of longitude for latitude.
// Converting before subtracting avoids integer overflow.
double Distancia2(TPuntoCoord const& a, TPuntoCoord const& b) {
  double dx = (static_cast<double>(a.lon) - b.lon) * kGrado;
  double dy = (static_cast<double>(a.lat) - b.lat) * kGrado;
  return dx * dx + dy * dy;
}

// The vertex nearest the position within the squared limit, or -1.
int32_t Vertice_Cercano(TPolilineaCoords const& p, TPuntoCoord const& q, double limite, double& mejor) {
  // The limit is exclusive and a tie keeps the earlier vertex; without a match mejor stays at the
  // limit.
  int32_t indice = -1;
  mejor = limite;
  for (int32_t i = 0; i < p.puntos.Count(); ++i) {
    double d = Distancia2(p.puntos[i], q);
    if (d < mejor) {
      mejor = d;
      indice = i;
    }
  }
  return indice;
}

}  // namespace

bool TRedMapa::Nearest_On_Polyline(TPolilineaCoords const& p, int32_t primero, int32_t ultimo,
                                   TPuntoCoord const& q, double& distancia2, TPuntoCoord& punto, double& indice) {
  // distancia2 goes in as the limit and comes out as the squared distance found; only a strictly
  // closer point changes the outputs. The range is cut to the vertices that exist.
  int32_t const n = p.puntos.Count();
  if (n == 0) return false;
  primero = std::max(primero, 0);
  ultimo = std::min(ultimo, n - 1);
  if (primero > ultimo) return false;
  bool hallado = false;
  double const qx = q.lon * kGrado, qy = q.lat * kGrado;
  auto prueba = [&](double x, double y, double idx) {
    double d = (x - qx) * (x - qx) + (y - qy) * (y - qy);
    if (d < distancia2) {
      distancia2 = d;
      punto.lon = static_cast<int32_t>(std::lround(x / kGrado));
      punto.lat = static_cast<int32_t>(std::lround(y / kGrado));
      // The altitude is that of the vertex at or before the point, not interpolated.
      punto.altitud = p.puntos[static_cast<int32_t>(idx)].altitud;
      indice = idx;
      hallado = true;
    }
  };
  if (primero == ultimo) {
    prueba(p.puntos[primero].lon * kGrado, p.puntos[primero].lat * kGrado, primero);
    return hallado;
  }
  for (int32_t i = primero; i < ultimo; ++i) {
    double ax = p.puntos[i].lon * kGrado, ay = p.puntos[i].lat * kGrado;
    double bx = p.puntos[i + 1].lon * kGrado, by = p.puntos[i + 1].lat * kGrado;
    double dx = bx - ax, dy = by - ay;
    double l2 = dx * dx + dy * dy;
    // Projection as a share of the segment: from (0,0) to (10,0) the point (4,3) gives 0.4, a
    // squared distance of 9 and, on segment 2, index 2.4. Two equal vertices have no length and
    // use the first.
    double t = l2 > 0 ? ((qx - ax) * dx + (qy - ay) * dy) / l2 : 0.0;
    // Keeps the foot on the segment, so positions beyond an end take that end vertex.
    t = std::clamp(t, 0.0, 1.0);
    prueba(ax + t * dx, ay + t * dy, i + t);
  }
  return hallado;
}

bool TRedMapa::Nearest_Polyline_Points(TPolilineaCoords const& p, TPuntoCoord const& inicio, TPuntoCoord const& fin,
                                       int32_t& indice_inicio, int32_t& indice_fin, bool& invertido) const {
  invertido = false;
  int32_t const n = p.puntos.Count();
  if (n == 0) return false;
  double const limite = 2.0 * tolerancia2;
  double d_inicio = 0, d_fin = 0;
  // Both ends are first sought among the vertices, and at least one has to lie near a vertex for
  // the call to succeed.
  indice_inicio = Vertice_Cercano(p, inicio, limite, d_inicio);
  indice_fin = Vertice_Cercano(p, fin, limite, d_fin);
  if (indice_inicio < 0 && indice_fin < 0) return false;
  // The end that lies off every vertex (a position along the road) takes the vertex of its segment
  // towards the other end.
  auto sobre_linea = [&](TPuntoCoord const& q, int32_t otro) {
    double d = std::numeric_limits<double>::max(), idx = 0;
    TPuntoCoord punto;
    if (!Nearest_On_Polyline(p, 0, n - 1, q, d, punto, idx)) return -1;
    int32_t k = static_cast<int32_t>(idx);
    // Index 3.4 becomes 4 when the other end is at 7 and stays 3 when it is at 1.
    if (k < otro && idx > k) ++k;
    return k;
  };
  // At least one index is valid here. If the first has to be derived it uses the second, and the
  // other way round, so each call gets a real vertex to point towards.
  if (indice_inicio < 0) indice_inicio = sobre_linea(inicio, indice_fin);
  if (indice_fin < 0) indice_fin = sobre_linea(fin, indice_inicio);
  if (indice_inicio < 0 || indice_fin < 0) return false;
  // Callers get an ascending range and learn from invertido that the link runs against the
  // polyline.
  if (indice_inicio > indice_fin) {
    invertido = true;
    std::swap(indice_inicio, indice_fin);
  }
  return true;
}

// Reports no geometry and leaves the outputs as they were.
bool TRedMapa::Get_Link_Geometry(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPolilineaCoords&, int32_t) {
  return false;
}

// Reports no road, so a search that gets this answer ends with nodes only.
bool TRedMapa::Snap_To_Road(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPuntoCoord const&, double&, int32_t&,
                            TPuntoCoord&) {
  return false;
}

// ---- Node records, links and edges ----

uint32_t TRedMapa::Header(uint8_t const* r) { return Lee32(r); }

// A compact link is one word at 4 + 4k; a normal one is two, the target at 4 + 8k and the edge
// index with the flags at 8 + 8k. k must be below Link_Count, as it is not tested here.
int32_t TRedMapa::Link_Edge_Index(uint8_t const* r, int32_t k) {
  return Compact(r) ? static_cast<int32_t>((Lee32(r + 4 + 4 * k) >> 18) & 0xFFF)
                    : static_cast<int32_t>(Lee32(r + 8 + 8 * k) & 0xFFF);
}

bool TRedMapa::Link_Usable(uint8_t const* r, int32_t k) {
  return Compact(r) ? ((Lee32(r + 4 + 4 * k) >> 30) & 1) != 0 : ((Lee32(r + 8 + 8 * k) >> 12) & 1) != 0;
}

// Zero for a closed link and also when no edge table is given, so Usable_Link_Count can simply ask
// for a code of at least 1.
int32_t TRedMapa::Link_Speed_Code(uint8_t const* r, int32_t k, uint8_t const* aristas) {
  if (!Link_Usable(r, k) || aristas == nullptr) return 0;
  return Edge_Speed_Code(Edge(aristas, Link_Edge_Index(r, k)));
}

int32_t TRedMapa::Link_Target(uint8_t const* r, int32_t k, int32_t nodo) {
  if (Compact(r)) {
    // Shifting up and down by 14 copies bit 17 into the upper bits: 0x3FFFF becomes -1, and from
    // node 500 the target is 499.
    int32_t off = static_cast<int32_t>(Lee32(r + 4 + 4 * k) << 14) >> 14;
    return static_cast<int32_t>(static_cast<uint32_t>(nodo) & kMascaraNodo) + off;
  }
  return static_cast<int32_t>(Lee32(r + 4 + 8 * k));
}

bool TRedMapa::Link_Crosses(uint8_t const* r, int32_t k) { return !Compact(r) && ((Lee32(r + 8 + 8 * k) >> 13) & 1) != 0; }

// Compact links store no mask and count as allowing every turn.
uint16_t TRedMapa::Turn_Mask(uint8_t const* r, int32_t k) {
  return Compact(r) ? 0xFFFF : static_cast<uint16_t>(Lee32(r + 8 + 8 * k) >> 16);
}

// The mask sits on the departing link with two bits for each arriving one: with 0xFFCF, arrival 2
// gives 0 and arrival 1 gives 3.
int32_t TRedMapa::Turn_Allowed(uint8_t const* r, int32_t llegada, int32_t salida) {
  return (Turn_Mask(r, salida) >> (2 * llegada)) & 3;
}

int32_t TRedMapa::Usable_Link_Count(uint8_t const* r, uint8_t const* aristas) {
  int32_t n = 0;
  for (int32_t k = 0; k < Link_Count(r); ++k)
    if (Link_Speed_Code(r, k, aristas) >= 1) ++n;
  return n;
}

int32_t TRedMapa::Find_Target_By_Road(uint8_t const* r, int32_t carretera, int32_t nodo, uint8_t const* aristas) {
  for (int32_t k = 0; k < Link_Count(r); ++k)
    if (Edge_Road_Id(Edge(aristas, Link_Edge_Index(r, k))) == carretera) return Link_Target(r, k, nodo);
  return -1;
}

// Both numbers are compared under kMascaraNodo, so higher bits do not prevent a match. enlaces can
// narrow the search to the first links.
int32_t TRedMapa::Find_Link_To(uint8_t const* r, int32_t destino, int32_t nodo, int32_t enlaces) {
  uint32_t const d = static_cast<uint32_t>(destino) & kMascaraNodo;
  for (int32_t k = 0; k < std::min(enlaces, Link_Count(r)); ++k)
    if ((static_cast<uint32_t>(Link_Target(r, k, nodo)) & kMascaraNodo) == d) return k;
  return -1;
}

// Also asks for the road number, which tells apart two roads between the same nodes.
int32_t TRedMapa::Find_Link_To(uint8_t const* r, int32_t destino, int32_t nodo, int32_t enlaces, int32_t carretera,
                               uint8_t const* aristas) {
  uint32_t const d = static_cast<uint32_t>(destino) & kMascaraNodo;
  for (int32_t k = 0; k < std::min(enlaces, Link_Count(r)); ++k)
    if ((static_cast<uint32_t>(Link_Target(r, k, nodo)) & kMascaraNodo) == d &&
        Edge_Road_Id(Edge(aristas, Link_Edge_Index(r, k))) == carretera)
      return k;
  return -1;
}

int32_t TRedMapa::Edge_Speed_Code(uint8_t const* e) { return static_cast<int32_t>(Lee32(e) & 0x1F); }
int32_t TRedMapa::Edge_Class(uint8_t const* e) { return static_cast<int32_t>((Lee32(e) >> 5) & 7); }
int32_t TRedMapa::Edge_Road_Id(uint8_t const* e) { return static_cast<int32_t>(Lee32(e) >> 8); }
// A 16-bit mantissa and a shift of up to 3: 50000 with shift 2 is 200000.
uint32_t TRedMapa::Edge_Length(uint8_t const* e) {
  uint32_t w = Lee32(e + 4);
  return (w & 0xFFFF) << ((w >> 16) & 3);
}
bool TRedMapa::Edge_Arterial(uint8_t const* e) { return ((Lee32(e + 4) >> 18) & 1) != 0; }
bool TRedMapa::Edge_Toll(uint8_t const* e) { return ((Lee32(e + 4) >> 19) & 1) != 0; }
int32_t TRedMapa::Edge_Attribute2(uint8_t const* e) { return static_cast<int32_t>((Lee32(e + 4) >> 20) & 3); }
int32_t TRedMapa::Edge_Level(uint8_t const* e) { return static_cast<int32_t>((Lee32(e + 4) >> 22) & 3); }
int32_t TRedMapa::Edge_Attribute8(uint8_t const* e) { return static_cast<int32_t>(Lee32(e + 4) >> 24); }

// Inverse of Edge_Length: 200000 is halved twice to 50000 with shift 2, and the bits shifted out
// are lost. Three shifts reach up to 524287. Negative values and NaN give 0, and the cap at 1e18
// keeps the conversion to an integer defined.
void TRedMapa::Encode_Length(double metros, uint32_t& mantisa, uint32_t& shift) {
  uint64_t v = metros > 0 ? static_cast<uint64_t>(std::min(metros, 1e18)) : 0;
  shift = 0;
  while (v > 65535 && shift < 3) {
    v >>= 1;
    ++shift;
  }
  mantisa = static_cast<uint32_t>(v & 0xFFFF);
}

// ---- Blocks and nodes ----

int32_t TRedMapa::Find_Block(int32_t nodo) {
  int32_t const i = static_cast<int32_t>(static_cast<uint32_t>(nodo) & kMascaraNodo);
  std::lock_guard<std::mutex> g(TCacheBloques::Global().cerrojo);
  auto contiene = [&](int32_t b) { return i >= Block_First(b) && i <= bloques[static_cast<size_t>(b)].ultimo; };
  // The block found last is tried before the binary search. Other threads write that index too,
  // hence the lock around the whole lookup.
  if (ultimo_bloque >= 0 && ultimo_bloque < num_bloques && contiene(ultimo_bloque)) return ultimo_bloque;
  int32_t bajo = 0, alto = num_bloques - 1, hallado = -1;
  while (bajo <= alto) {
    int32_t medio = bajo + (alto - bajo) / 2;
    if (Block_First(medio) > i)
      alto = medio - 1;
    else if (i <= bloques[static_cast<size_t>(medio)].ultimo) {
      hallado = medio;
      break;
    } else
      bajo = medio + 1;
  }
  ultimo_bloque = hallado;
  return hallado;
}

int32_t TRedMapa::Block_Size(int32_t b) const {
  if (b < 0 || b >= num_bloques) return 0;
  return bloques[static_cast<size_t>(b)].ultimo - Block_First(b) + 1;
}

uint8_t const* TRedMapa::Get_Node(int32_t nodo, std::shared_ptr<TDataRed const>& bloque, uint8_t const** aristas,
                                  int32_t pista) {
  int32_t const i = static_cast<int32_t>(static_cast<uint32_t>(nodo) & kMascaraNodo);
  // A valid hint replaces the search. If the node does not lie in the hinted block the result is
  // null, with no second search.
  int32_t b = pista >= 0 && pista < num_bloques ? pista : Find_Block(i);
  if (b < 0) return nullptr;
  int32_t const off = i - Block_First(b);
  if (off < 0 || off >= Block_Size(b)) return nullptr;
  // Throws when the block cannot be decoded; null is kept for a node number that no block, or not
  // the hinted one, contains.
  std::shared_ptr<TDataRed> d = Bloque_O_Lanza(b);
  {
    std::lock_guard<std::mutex> g(TCacheBloques::Global().cerrojo);
    ultimo_bloque = b;
  }
  if (aristas != nullptr) *aristas = d->Aristas();
  // The returned record points into this block's buffer, so the caller must hold bloque for as
  // long as it uses the record or the edges; eviction may drop the cache's own reference
  // meanwhile.
  bloque = d;
  return d->Nodo(off);
}

bool TRedMapa::Open_Node(int32_t nodo, TVistaNodo& v, int32_t pista) {
  v = TVistaNodo();
  v.registro = Get_Node(nodo, v.bloque, &v.aristas, pista);
  if (v.registro == nullptr) return false;
  v.nodo = nodo;
  v.red = this;
  v.enlaces = Link_Count(v.registro);
  return true;
}

namespace {
void Unidades_De(TDataRed const& d, int32_t off, int32_t& x, int32_t& y) {
  uint32_t h = Lee32(d.Nodo(off));
  uint32_t gx = h & 0x3FFF, gy = (h >> 14) & 0x3FFF;
  // Fine bytes extend the grid by 8 bits: coarse 5 with fine 3 becomes 1283. The map must be built
  // for the same case, as Decodifica does.
  if (d.finos >= 0) {
    uint8_t const* f = d.buffer.data() + d.finos + 2 * off;
    gx = (gx << 8) | f[0];
    gy = (gy << 8) | f[1];
  }
  x = d.mapa.Unidades_X(gx);
  y = d.mapa.Unidades_Y(gy);
}
}  // namespace

bool TRedMapa::Node_Units(int32_t nodo, int32_t& x, int32_t& y, int32_t pista) {
  std::shared_ptr<TDataRed const> d;
  int32_t const i = static_cast<int32_t>(static_cast<uint32_t>(nodo) & kMascaraNodo);
  // Resolved here because the offset below needs the block's first node.
  int32_t b = pista >= 0 && pista < num_bloques ? pista : Find_Block(i);
  if (b < 0 || Get_Node(i, d, nullptr, b) == nullptr) return false;
  Unidades_De(*d, i - Block_First(b), x, y);
  return true;
}

bool TRedMapa::Node_Position(int32_t nodo, float& x, float& y, int32_t pista) {
  int32_t ux = 0, uy = 0;
  if (!Node_Units(nodo, ux, uy, pista)) return false;
  x = static_cast<float>(ux * TPuntoCoord::kGradosPorUnidad);
  y = static_cast<float>(uy * TPuntoCoord::kGradosPorUnidad);
  return true;
}

bool TRedMapa::Node_Coordinate(int32_t nodo, TPuntoCoord& punto) {
  punto = TPuntoCoord();
  int32_t x = 0, y = 0;
  // The map side asks outside any route job: a block that cannot be decoded holds no node for it.
  try {
    if (!Node_Units(nodo, x, y)) return false;
  } catch (TXErrorRouting const&) {
    return false;
  } catch (TErrorTexto const&) {
    return false;
  }
  punto.Set_Raw(x, y);
  return true;
}

int32_t TRedMapa::Block_At(TPuntoCoord const& p, double margen) const {
  double const x = p.lon * TPuntoCoord::kGradosPorUnidad, y = p.lat * TPuntoCoord::kGradosPorUnidad;
  // Compares on the 16-bit network grid, with a block's low edge included and its high edge
  // excluded. Where several blocks match, the lowest number is returned.
  uint16_t const x0 = mapa_red.Grid_X(x - margen), x1 = mapa_red.Grid_X(x + margen);
  uint16_t const y0 = mapa_red.Grid_Y(y - margen), y1 = mapa_red.Grid_Y(y + margen);
  for (int32_t b = 0; b < num_bloques; ++b) {
    TEntradaBloque const& e = bloques[static_cast<size_t>(b)];
    if (e.x_min <= x1 && x0 < e.x_max && e.y_min <= y1 && y0 < e.y_max) return b;
  }
  return -1;
}

int32_t TRedMapa::Blocks_Near(TPuntoCoord const& p, double medio, int32_t lista[4]) const {
  double const x = p.lon * TPuntoCoord::kGradosPorUnidad, y = p.lat * TPuntoCoord::kGradosPorUnidad;
  uint16_t const x0 = mapa_red.Grid_X(x - medio), x1 = mapa_red.Grid_X(x + medio);
  uint16_t const y0 = mapa_red.Grid_Y(y - medio), y1 = mapa_red.Grid_Y(y + medio);
  // Only the corners of the square are tested, so a block enters the list when it holds at least
  // one of them, and the break keeps it from entering twice.
  uint16_t const esquinas[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
  int32_t n = 0;
  for (int32_t b = 0; b < num_bloques && n < 4; ++b) {
    TEntradaBloque const& e = bloques[static_cast<size_t>(b)];
    for (auto const& c : esquinas)
      if (e.x_min <= c[0] && c[0] < e.x_max && e.y_min <= c[1] && c[1] < e.y_max) {
        lista[n++] = b;
        break;
      }
  }
  // A square wider than the network has no corner in any block: the block under the position still
  // holds what lies nearest.
  int32_t const centro = Block_At(p, 0.0);
  if (centro >= 0 && n < 4 && std::find(lista, lista + n, centro) == lista + n) lista[n++] = centro;
  return n;
}

namespace {
double D2(int32_t ax, int32_t ay, TPuntoCoord const& q) {
  double dx = (static_cast<double>(ax) - q.lon) * TPuntoCoord::kGradosPorUnidad;
  double dy = (static_cast<double>(ay) - q.lat) * TPuntoCoord::kGradosPorUnidad;
  return dx * dx + dy * dy;
}
}  // namespace

// nodo brings a hint and takes the node found, or -1 when a link was nearer; radio2 brings the
// squared limit in degrees and takes the squared distance found. The hint is tried first, then the
// nearest node, then roads through Snap_To_Road.
bool TRedMapa::Find_Nearest_Link(TPuntoCoord const& posicion, double& radio2, bool acepta_nodo, int32_t& nodo,
                                 TLinkHit& hit) {
  hit = TLinkHit();
  if (num_nodos < 2) {
    nodo = -1;
    return false;
  }
  int32_t const pista = nodo;
  if (pista >= 0 && pista < num_nodos) {
    int32_t x, y;
    if (Node_Units(pista, x, y)) {
      double d = D2(x, y, posicion);
      // A thousandth of the squared radius is about 3 percent of the radius; a hint that near is
      // accepted without a search.
      if (d < 0.001 * radio2) {
        radio2 = d;
        return true;
      }
    }
  }
  nodo = -1;
  int32_t lista[4];
  double const medio = std::sqrt(std::max(radio2, 0.0));
  int32_t const n = Blocks_Near(posicion, medio, lista);
  // Shared pointers keep these blocks alive through both loops, although fetching a later one may
  // evict an earlier one from the cache.
  std::vector<std::shared_ptr<TDataRed>> bloques_cerca;
  for (int32_t i = 0; i < n; ++i) bloques_cerca.push_back(Bloque_O_Lanza(lista[i]));
  double const px = posicion.lon * TPuntoCoord::kGradosPorUnidad, py = posicion.lat * TPuntoCoord::kGradosPorUnidad;
  double mejor = radio2;
  for (int32_t i = 0; i < n; ++i) {
    TDataRed const& d = *bloques_cerca[i];
    int32_t const primero = Block_First(lista[i]);
    for (int32_t k = 0; k < d.num_nodos; ++k) {
      if (Link_Count(d.Nodo(k)) == 0) continue;
      int32_t x, y;
      Unidades_De(d, k, x, y);
      double gx = x * TPuntoCoord::kGradosPorUnidad, gy = y * TPuntoCoord::kGradosPorUnidad;
      if (std::fabs(gx - px) > medio || std::fabs(gy - py) > medio) continue;
      double dist = D2(x, y, posicion);
      if (dist < mejor) {
        mejor = dist;
        nodo = primero + k;
      }
    }
  }
  // 1e-10 is a squared distance, that is 0.00001 degrees: so close to a node, no road is looked
  // at.
  if (nodo >= 0 && (mejor < 1e-10 || acepta_nodo)) {
    radio2 = mejor;
    return true;
  }
  bool enlace = false;
  for (int32_t i = 0; i < n; ++i) {
    TDataRed const& d = *bloques_cerca[i];
    int32_t const primero = Block_First(lista[i]);
    uint8_t const* aristas = d.Aristas();
    for (int32_t k = 0; k < d.num_nodos; ++k) {
      uint8_t const* r = d.Nodo(k);
      int32_t const c = Link_Count(r);
      if (c == 0) continue;
      int32_t x, y;
      Unidades_De(d, k, x, y);
      double const dn = D2(x, y, posicion);
      TPuntoCoord desde;
      desde.Set_Raw(x, y);
      for (int32_t j = 0; j < c; ++j) {
        uint8_t const* e = Edge(aristas, Link_Edge_Index(r, j));
        // A metre is about 9e-6 degrees, so 1000 m count as 0.009. A link is not tried from a node
        // that lies farther from the position than the link is long.
        double largo = Edge_Length(e) * 9e-6;
        if (!(largo * largo > dn)) continue;
        int32_t destino = Link_Target(r, j, primero + k);
        TPuntoCoord hasta;
        if (!Node_Coordinate(destino, hasta)) continue;
        int32_t indice = 0;
        TPuntoCoord punto;
        // Starts at the best distance so far, and the test below asks for less, so a road has to
        // beat the nearest node as well as earlier roads.
        double dist = mejor;
        if (Snap_To_Road(Edge_Road_Id(e), desde, hasta, posicion, dist, indice, punto) && dist < mejor) {
          mejor = dist;
          hit.id_carretera = Edge_Road_Id(e);
          hit.nodo_origen = primero + k;
          hit.nodo_destino = destino;
          hit.posicion_forma = static_cast<float>(indice);
          hit.punto = punto;
          enlace = true;
          nodo = -1;
        }
      }
    }
  }
  if (enlace || nodo >= 0) radio2 = mejor;
  return enlace || nodo >= 0;
}

int32_t TRedMapa::Road_Between(int32_t a, int32_t b) {
  // Returns the road of the shortest link from one node to the other; the opposite direction is
  // tried only when this one has none. Speed code 0 counts as length 0, so such an edge is
  // preferred to longer ones.
  auto busca = [&](int32_t desde, int32_t hasta) -> int32_t {
    std::shared_ptr<TDataRed const> d;
    uint8_t const* aristas = nullptr;
    uint8_t const* r = Get_Node(desde, d, &aristas);
    if (r == nullptr) return -1;
    uint32_t const h = static_cast<uint32_t>(hasta) & kMascaraNodo;
    int32_t mejor = -1;
    uint32_t largo_mejor = 0;
    for (int32_t k = 0; k < Link_Count(r); ++k) {
      if ((static_cast<uint32_t>(Link_Target(r, k, desde)) & kMascaraNodo) != h) continue;
      uint8_t const* e = Edge(aristas, Link_Edge_Index(r, k));
      uint32_t largo = Edge_Speed_Code(e) == 0 ? 0 : Edge_Length(e);
      if (mejor < 0 || largo < largo_mejor) {
        mejor = Edge_Road_Id(e);
        largo_mejor = largo;
      }
    }
    return mejor;
  };
  int32_t r = busca(a, b);
  return r >= 0 ? r : busca(b, a);
}

bool TRedMapa::Link_Name(int32_t nodo, int32_t enlace, DString& nombre) {
  std::shared_ptr<TDataRed const> d;
  int32_t const i = static_cast<int32_t>(static_cast<uint32_t>(nodo) & kMascaraNodo);
  int32_t b = Find_Block(i);
  if (b < 0 || Get_Node(i, d, nullptr, b) == nullptr) return false;
  uint32_t const off = static_cast<uint32_t>(i - Block_First(b));
  // Stops at the shorter of the two lists. An entry holds the node's offset within its block in
  // the low 16 bits and the link number in bits 19 to 21.
  for (size_t k = 0; k < d->entradas_nombre.size() && k < d->nombres.size(); ++k) {
    uint32_t en = d->entradas_nombre[k];
    if ((en & 0xFFFF) == off && static_cast<int32_t>((en >> 19) & 7) == enlace) {
      nombre = d->nombres[k].c_str();
      return true;
    }
  }
  return false;
}

bool TRedMapa::Road_Attribute_Near(int32_t id_carretera, TPuntoCoord const& posicion, int32_t& valor) {
  int32_t b = Block_At(posicion, 0.0);
  if (b < 0) return false;
  std::shared_ptr<TDataRed> d = Bloque_O_Lanza(b);
  bool hallado = false;
  uint8_t const* aristas = d->Aristas();
  // There is no early exit: when several edges carry the road, the level of the last one is
  // returned.
  for (int32_t k = 0; k < d->num_aristas; ++k)
    if (Edge_Road_Id(Edge(aristas, k)) == id_carretera) {
      valor = Edge_Level(Edge(aristas, k));
      hallado = true;
    }
  return hallado;
}

bool TRedMapa::Link_End_Nodes(uint32_t referencia, int32_t& nodo_inicio, int32_t& nodo_fin) {
  nodo_inicio = nodo_fin = -1;
  // Asked by the address search: a network whose blocks cannot be decoded holds no such road for it.
  try {
    return Extremos_Carretera(referencia, nodo_inicio, nodo_fin);
  } catch (TXErrorRouting const&) {
  } catch (TErrorTexto const&) {
  }
  nodo_inicio = nodo_fin = -1;
  return false;
}

bool TRedMapa::Road_Nodes(uint32_t referencia, std::vector<int32_t>& nodos) {
  nodos.clear();
  int32_t inicio = -1, fin = -1;
  // Asked by the address search, as Link_End_Nodes is.
  try {
    return Extremos_Carretera(referencia, inicio, fin, &nodos);
  } catch (TXErrorRouting const&) {
  } catch (TErrorTexto const&) {
  }
  nodos.clear();
  return false;
}

// Collects the neighbours of the road's nodes from all blocks and takes nodes with fewer than two
// as its ends: in the chain 4, 9, 12 those are 4 and 12. Both outputs must come in as -1, since
// that marks them as still free.
bool TRedMapa::Extremos_Carretera(uint32_t referencia, int32_t& nodo_inicio, int32_t& nodo_fin,
                                  std::vector<int32_t>* nodos) {
  // Edges keep 24 bits of road number, so the rest of the reference is cut off.
  int32_t const carretera = static_cast<int32_t>(referencia & 0xFFFFFF);
  std::map<int32_t, std::set<int32_t>> vecinos;
  for (int32_t b = 0; b < num_bloques; ++b) {
    std::shared_ptr<TDataRed> d = Bloque_O_Lanza(b);
    int32_t const primero = Block_First(b);
    uint8_t const* aristas = d->Aristas();
    for (int32_t k = 0; k < d->num_nodos; ++k) {
      uint8_t const* r = d->Nodo(k);
      for (int32_t j = 0; j < Link_Count(r); ++j) {
        if (Edge_Road_Id(Edge(aristas, Link_Edge_Index(r, j))) != carretera) continue;
        int32_t t = static_cast<int32_t>(static_cast<uint32_t>(Link_Target(r, j, primero + k)) & kMascaraNodo);
        vecinos[primero + k].insert(t);
        // Entered both ways, so a link stored at just one of its nodes still joins the two.
        vecinos[t].insert(primero + k);
      }
    }
  }
  if (vecinos.empty()) return false;
  for (auto const& [n, v] : vecinos)
    if (v.size() < 2) {
      if (nodo_inicio < 0)
        nodo_inicio = n;
      else if (nodo_fin < 0)
        nodo_fin = n;
    }
  // A closed ring has no ends, so its lowest node serves as both. With a single end, the finish
  // repeats the start.
  if (nodo_inicio < 0) nodo_inicio = nodo_fin = vecinos.begin()->first;
  if (nodo_fin < 0) nodo_fin = nodo_inicio;
  if (nodos != nullptr) {
    // Depth first from the start end, the lowest neighbour first: the road's own order on a chain.
    std::set<int32_t> vistos;
    std::vector<int32_t> pila{nodo_inicio};
    while (!pila.empty()) {
      int32_t const n = pila.back();
      pila.pop_back();
      // A node may wait on the stack several times through different neighbours; only its first
      // turn counts.
      if (!vistos.insert(n).second) continue;
      nodos->push_back(n);
      std::set<int32_t> const& v = vecinos[n];
      // Pushed from the highest down, so that the lowest neighbour is popped first.
      for (auto it = v.rbegin(); it != v.rend(); ++it) {
        if (vistos.count(*it) == 0) pila.push_back(*it);
      }
    }
    // Pieces of the road that no link joins to the start's.
    for (auto const& [n, v] : vecinos) {
      if (vistos.insert(n).second) nodos->push_back(n);
    }
  }
  return true;
}

// Created on first request and owned by the block table until Release_Closure or Vacia. The bits
// are rounded up with a spare, so 16 nodes get 3 bytes; enlaces is filled only in a network with
// primaria set.
TCierreBloque* TRedMapa::Closure(int32_t b) {
  if (b < 0 || b >= num_bloques) return nullptr;
  TEntradaBloque& e = bloques[static_cast<size_t>(b)];
  if (!e.cierre) {
    int32_t n = Block_Size(b);
    e.cierre = std::make_unique<TCierreBloque>();
    e.cierre->bits.assign(static_cast<size_t>(n / 8 + 1), 0);
    if (primaria) e.cierre->enlaces.assign(static_cast<size_t>(n), 0);
  }
  return e.cierre.get();
}

void TRedMapa::Release_Closure() {
  for (TEntradaBloque& e : bloques) e.cierre.reset();
}

int64_t TRedMapa::Memory_Size(bool) const {
  int64_t t = static_cast<int64_t>(cruces.size()) * (4 + 12) + 20 * int64_t{num_bloques};
  // Held over the whole sum, because another thread could evict a block while it is being
  // measured.
  std::lock_guard<std::mutex> g(TCacheBloques::Global().cerrojo);
  for (TEntradaBloque const& e : bloques) {
    if (!e.datos) continue;
    TDataRed const& d = *e.datos;
    t += 168 + (d.nodos.empty() ? 0 : 4 * int64_t{d.num_nodos}) + d.tam_buffer;
    if (d.aristas >= 0) t += 8 * int64_t{d.num_aristas};
    if (d.finos >= 0) t += 2 * int64_t{d.num_nodos};
    if (d.valores >= 0) t += 4 * int64_t{d.num_valores};
    if (!d.entradas_nombre.empty()) t += 4 * static_cast<int64_t>(d.entradas_nombre.size()) + d.tam_texto;
  }
  return t;
}

// ---- TRedesMapa ----

TRedesMapa::TRedesMapa() : TRedesMapa(new TRedMapa(true), new TRedMapa(false)) {}

// Takes ownership of both networks, which the destructor deletes. They share one lector_extra, and
// Read_Network fills it only for a network with primaria set.
TRedesMapa::TRedesMapa(TRedMapa* p, TRedMapa* s) : TElementoGPS(TipoObj_Generico, nullptr), primera(p), segunda(s) {
  primera->lector_extra = &lector_extra;
  segunda->lector_extra = &lector_extra;
}

TRedesMapa::~TRedesMapa() {
  delete primera;
  delete segunda;
}

void TRedesMapa::Vacia() {
  primera->Vacia();
  segunda->Vacia();
  lector_extra = TLectorTablaExtra();
}

void TRedesMapa::Cambia_Datums_Todo(int32_t desde, int32_t hacia) {
  primera->Cambia_Datums_Todo(desde, hacia);
  segunda->Cambia_Datums_Todo(desde, hacia);
}

// Expects 12 bytes of magic, version and network count at the current position, followed by the
// networks back to back. After a failure both networks are empty.
bool TRedesMapa::Read_Networks(TFicheroZKV& f, bool mantener_abierto, int32_t datum, TMonitorProc* monitor,
                               DString& error) {
  Vacia();
  for (TRedMapa* r : {primera, segunda}) r->datum_mapa = r->datum_actual = datum;
  int64_t p = f.PosActual64();
  int64_t tam = f.FileSize64();
  uint32_t magia = 0;
  int32_t version = 0, redes = 0;
  if (p < 0 || tam - p < 12 || !f.LeeBytes(&magia, 4) || !f.LeeBytes(&version, 4) || !f.LeeBytes(&redes, 4) ||
      magia != kMagia || version > kVersionMaxima || redes < 1) {
    error = kErrorRed;
    return false;
  }
  auto falla = [&]() {
    Vacia();
    return false;
  };
  if (!primera->Read_Network(f, mantener_abierto, datum, monitor, error)) return falla();
  // The second network stays empty, and Select_Network then answers with the first.
  if (redes == 1) return true;
  // Emptying segunda resets the global cache; permanent blocks of the first network survive that,
  // as they have no slot.
  if (!segunda->Read_Network(f, mantener_abierto, datum, monitor, error)) return falla();
  // Set after reading, because Read_Network derives its own value from the file.
  segunda->tolerancia2 = 1e-5;
  // Further networks are read to check their headers and to move the stream past them; asking to
  // keep the file open avoids decoding their blocks.
  for (int32_t i = 2; i < redes; ++i) {
    TRedMapa resto(false);
    if (!resto.Read_Network(f, true, datum, monitor, error)) return falla();
    resto.fichero = nullptr;
  }
  return true;
}

TRedMapa* TRedesMapa::Select_Network(bool segunda_red) const {
  return segunda_red && segunda != nullptr && segunda->num_bloques > 0 ? segunda : primera;
}

void TRedesMapa::Set_Identificacion(int32_t id, int32_t valor) {
  for (TRedMapa* r : {primera, segunda}) {
    r->id_red = id;
    r->valor_grupo = valor;
  }
}

// Texts are converted while a block is decoded, so names already in memory stay as they were until
// their block is decoded again.
void TRedesMapa::Set_Codepage(int32_t codepage) {
  primera->codepage = codepage;
  segunda->codepage = codepage;
}

int64_t TRedesMapa::Memory_Size(bool flag) const {
  return primera->Memory_Size(flag) + segunda->Memory_Size(flag) +
         4 * static_cast<int64_t>(primera->cruces.size() + segunda->cruces.size());
}
