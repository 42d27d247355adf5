#pragma once

// Recorded-looking tracks along the roads of Andorra, for the tests and benchmarks of lines: a chain
// of connected road ways of the project's OpenStreetMap extract (data/osm/andorra.osm.gz, read with the
// map tools' OSM reader, © OpenStreetMap contributors, ODbL), densified to a point every few metres
// with seeded GPS-like noise, altitudes from the SRTM tile N42E001 of the fixtures (public domain) and
// times at a steady speed. Programs that include this link the writer library (quorv_writer).

#include <minizip/unzip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/geo/punto_coord.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "tools/writer/osm_reader.h"

namespace quorv_test {

struct PuntoAndorra {
  double lon = 0;
  double lat = 0;
  float alt = -9999.0f;
  double tiempo = 0;
};

struct OpcionesAndorra {
  // Metres of road the chain covers at least.
  double largo = 30000.0;
  // Metres between points along the road.
  double paso = 3.0;
  // Metres per second (1.4 walking, 14 driving).
  double velocidad = 1.4;
  uint32_t semilla = 1;
  // Standard deviation (metres) of the slow drift of a receiver's position, per axis.
  double ruido = 2.5;
  // 2024-05-01 08:00:00 UTC.
  double inicio = 1714550400.0;
};

constexpr double kVelocidadAPie = 1.4;
constexpr double kVelocidadCoche = 14.0;

namespace andorra_detalle {

constexpr double kMetrosPorGradoLat = 111320.0;

struct Red {
  std::string error;
  std::vector<std::pair<double, double>> nodos;  // lon, lat
  // For each node, its neighbours along a road.
  std::vector<std::vector<int32_t>> vecinos;
};

// Roads a car or a walker follows; paths, tracks and steps are left out, as are areas.
inline bool Es_Carretera(std::vector<TOsmTag> const& tags) {
  static char const* const kTipos[] = {"motorway",      "trunk",          "primary",       "secondary",
                                       "tertiary",      "unclassified",   "residential",   "service",
                                       "living_street", "motorway_link",  "trunk_link",    "primary_link",
                                       "secondary_link", "tertiary_link", "road"};
  std::string const* v = Osm_Tag(tags, "highway");
  if (v == nullptr || Osm_Tag_Es(tags, "area", "yes")) return false;
  for (char const* t : kTipos)
    if (*v == t) return true;
  return false;
}

inline Red const& La_Red(std::string const& fuente) {
  static std::map<std::string, std::unique_ptr<Red>> redes;
  std::unique_ptr<Red>& r = redes[fuente];
  if (r) return *r;
  r = std::make_unique<Red>();
  TOsmExtracto osm;
  if (!osm.Read_File(fuente + "/data/osm/andorra.osm.gz", r->error)) return *r;
  std::map<int64_t, int32_t> indice;
  auto nodo = [&](int64_t id) -> int32_t {
    auto it = indice.find(id);
    if (it != indice.end()) return it->second;
    TOsmNodo const* n = osm.Nodo(id);
    if (n == nullptr) return -1;
    int32_t const k = static_cast<int32_t>(r->nodos.size());
    r->nodos.emplace_back(n->lon, n->lat);
    r->vecinos.emplace_back();
    indice[id] = k;
    return k;
  };
  for (TOsmVia const& v : osm.vias) {
    if (!Es_Carretera(v.tags)) continue;
    int32_t anterior = -1;
    for (int64_t id : v.nodos) {
      int32_t const k = nodo(id);
      if (k >= 0 && anterior >= 0 && k != anterior) {
        r->vecinos[static_cast<size_t>(anterior)].push_back(k);
        r->vecinos[static_cast<size_t>(k)].push_back(anterior);
      }
      anterior = k;
    }
  }
  if (r->nodos.empty()) r->error = "no roads in the Andorra extract";
  return *r;
}

inline double Metros(std::pair<double, double> const& a, std::pair<double, double> const& b) {
  double const c = std::cos((a.second + b.second) * 0.5 * std::numbers::pi / 180.0);
  double const dx = (b.first - a.first) * kMetrosPorGradoLat * c;
  double const dy = (b.second - a.second) * kMetrosPorGradoLat;
  return std::hypot(dx, dy);
}

// The SRTM 3-arc-second tile N42E001: 1201 x 1201 big-endian metres, row 0 at 43°N, column 0 at 1°E.
struct Srtm {
  std::string error;
  std::vector<int16_t> muestras;

  float Altitud(double lon, double lat) const {
    if (muestras.empty()) return -9999.0f;
    double const x = (lon - 1.0) * 1200.0;
    double const y = (43.0 - lat) * 1200.0;
    if (x < 0 || y < 0 || x >= 1200 || y >= 1200) return -9999.0f;
    int const c = static_cast<int>(x);
    int const f = static_cast<int>(y);
    double const u = x - c;
    double const v = y - f;
    double s = 0, w = 0;
    for (int df = 0; df < 2; ++df)
      for (int dc = 0; dc < 2; ++dc) {
        int16_t const h = muestras[static_cast<size_t>(f + df) * 1201 + static_cast<size_t>(c + dc)];
        if (h == -32768) continue;
        double const peso = (dc ? u : 1 - u) * (df ? v : 1 - v);
        s += h * peso;
        w += peso;
      }
    return w > 0 ? static_cast<float>(s / w) : -9999.0f;
  }
};

inline Srtm const& El_Srtm(std::string const& fuente) {
  static std::map<std::string, std::unique_ptr<Srtm>> tiles;
  std::unique_ptr<Srtm>& t = tiles[fuente];
  if (t) return *t;
  t = std::make_unique<Srtm>();
  std::string const zip = fuente + "/tests/fixtures/srtm/N42E001.hgt.zip";
  unzFile z = unzOpen(zip.c_str());
  if (z == nullptr) {
    t->error = "cannot open " + zip;
    return *t;
  }
  std::vector<unsigned char> b(static_cast<size_t>(1201) * 1201 * 2);
  bool bien = unzLocateFile(z, "N42E001.hgt", 2) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK;
  if (bien) {
    bien = unzReadCurrentFile(z, b.data(), static_cast<unsigned>(b.size())) == static_cast<int>(b.size());
    unzCloseCurrentFile(z);
  }
  unzClose(z);
  if (!bien) {
    t->error = "cannot read N42E001.hgt from " + zip;
    return *t;
  }
  t->muestras.resize(b.size() / 2);
  for (size_t i = 0; i < t->muestras.size(); ++i)
    t->muestras[i] = static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] << 8 | b[2 * i + 1]));
  return *t;
}

}  // namespace andorra_detalle

// The track of the options; false with the reason when the extract or the tile cannot be read. The
// chain starts at a node chosen by the seed and goes on along roads,
// along shortest road paths (below); `largo_hecho` says how long it is (metres), shorter than asked for
// only when no road leads on.
inline bool Track_Andorra(OpcionesAndorra const& o, std::vector<PuntoAndorra>& puntos, std::string& error,
                          double* largo_hecho = nullptr, std::string const& fuente = QUORV_SOURCE_DIR) {
  using namespace andorra_detalle;
  puntos.clear();
  Red const& red = La_Red(fuente);
  Srtm const& srtm = El_Srtm(fuente);
  if (!red.error.empty() || !srtm.error.empty()) {
    error = red.error.empty() ? srtm.error : red.error;
    return false;
  }
  std::mt19937 azar(o.semilla);
  // A start with at least one road out of it.
  int32_t actual = -1;
  while (actual < 0) {
    int32_t const k = static_cast<int32_t>(azar() % red.nodos.size());
    if (red.vecinos[static_cast<size_t>(k)].size() >= 2) actual = k;
  }
  // Legs along the shortest road path from where the chain stands to the node furthest from it by
  // road: a path never runs back along itself, which a recorded trip rarely does and which
  // Douglas-Peucker with topology preserved cannot take. A chain longer than the first leg goes on
  // with another from the end (and may then meet itself); it stops at the length asked for.
  std::vector<int32_t> cadena{actual};
  double largo = 0;
  size_t const total = red.nodos.size();
  while (largo < o.largo) {
    std::vector<double> d(total, -1.0);
    std::vector<int32_t> de(total, -1);
    std::priority_queue<std::pair<double, int32_t>, std::vector<std::pair<double, int32_t>>, std::greater<>> cola;
    d[static_cast<size_t>(actual)] = 0;
    cola.push({0.0, actual});
    int32_t lejos = actual;
    while (!cola.empty()) {
      auto [dist, u] = cola.top();
      cola.pop();
      if (dist > d[static_cast<size_t>(u)]) continue;
      if (dist > d[static_cast<size_t>(lejos)]) lejos = u;
      for (int32_t w : red.vecinos[static_cast<size_t>(u)]) {
        double const nd = dist + Metros(red.nodos[static_cast<size_t>(u)], red.nodos[static_cast<size_t>(w)]);
        if (d[static_cast<size_t>(w)] < 0 || nd < d[static_cast<size_t>(w)]) {
          d[static_cast<size_t>(w)] = nd;
          de[static_cast<size_t>(w)] = u;
          cola.push({nd, w});
        }
      }
    }
    if (lejos == actual) break;
    std::vector<int32_t> tramo;
    for (int32_t u = lejos; u != actual; u = de[static_cast<size_t>(u)]) tramo.push_back(u);
    std::reverse(tramo.begin(), tramo.end());
    for (int32_t u : tramo) {
      if (largo >= o.largo) break;
      largo += Metros(red.nodos[static_cast<size_t>(cadena.back())], red.nodos[static_cast<size_t>(u)]);
      cadena.push_back(u);
    }
    actual = cadena.back();
  }
  // Densified along the chain; the receiver's error drifts slowly (a first-order process) with a
  // little white noise on top.
  std::normal_distribution<double> normal(0.0, 1.0);
  double constexpr kMemoria = 0.98;
  double constexpr kRuidoBlanco = 0.2;
  double const deriva = o.ruido * std::sqrt(1 - kMemoria * kMemoria);
  double ex = o.ruido * normal(azar), ey = o.ruido * normal(azar);
  auto agrega = [&](double lon, double lat, double recorrido) {
    ex = kMemoria * ex + deriva * normal(azar);
    ey = kMemoria * ey + deriva * normal(azar);
    double const c = std::cos(lat * std::numbers::pi / 180.0);
    PuntoAndorra p;
    p.lon = lon + (ex + kRuidoBlanco * normal(azar)) / (kMetrosPorGradoLat * c);
    p.lat = lat + (ey + kRuidoBlanco * normal(azar)) / kMetrosPorGradoLat;
    p.alt = srtm.Altitud(p.lon, p.lat);
    p.tiempo = o.inicio + recorrido / o.velocidad;
    puntos.push_back(p);
  };
  double acumulado = 0;
  double s = 0;
  for (size_t k = 0; k + 1 < cadena.size(); ++k) {
    auto const& a = red.nodos[static_cast<size_t>(cadena[k])];
    auto const& b = red.nodos[static_cast<size_t>(cadena[k + 1])];
    double const d = Metros(a, b);
    for (; s < d; s += o.paso) {
      double const f = s / d;
      agrega(a.first + (b.first - a.first) * f, a.second + (b.second - a.second) * f, acumulado + s);
    }
    s -= d;
    acumulado += d;
  }
  auto const& fin = red.nodos[static_cast<size_t>(cadena.back())];
  agrega(fin.first, fin.second, acumulado);
  if (largo_hecho != nullptr) *largo_hecho = acumulado;
  return puntos.size() >= 2;
}

// The points as the track's, in the current datum (WGS 84 in the tests), one segment.
inline void Llena_Track(TVolGPS& track, std::vector<PuntoAndorra> const& puntos) {
  for (PuntoAndorra const& a : puntos) {
    TPuntVol& p = track.puntos.New_Item();
    p.posicion.Set_Grados(TPuntoGrados(a.lon, a.lat, a.alt));
    p.tiempo = a.tiempo;
  }
  if (track.puntos.Count() > 0) {
    TPuntVol& p = track.puntos[0];
    p.flags = static_cast<uint8_t>(p.flags & ~TPuntVol::kUnido);
  }
  track.recalcular = true;
  track.Recalculate(true);
}

// A GPX 1.1 text of the points as one track segment, for peers that read GPX.
inline std::string Gpx_Andorra(std::vector<PuntoAndorra> const& puntos) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"quorv tests\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "<trk><name>andorra</name><trkseg>\n";
  char linea[160];
  for (PuntoAndorra const& p : puntos) {
    std::snprintf(linea, sizeof linea, "<trkpt lat=\"%.9f\" lon=\"%.9f\"><ele>%.1f</ele></trkpt>\n", p.lat, p.lon,
                  p.alt);
    s += linea;
  }
  s += "</trkseg></trk>\n</gpx>\n";
  return s;
}

}  // namespace quorv_test
