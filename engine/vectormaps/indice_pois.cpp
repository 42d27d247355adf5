// The search index's reverse geocode (the city and house number of a road link, the area of a point)
// and its point-of-interest section: the records and the search by name and category.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/thread_zkv.h"
#include "engine/navigation/bit_reader.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

constexpr int32_t kNivelCiudad = 8;
// Ceiling on the places one spread group adds. Twice the caller's limit applies as well and the
// smaller wins: a limit of 10 lets 20 through, a limit of 40 lets 50 through.
constexpr int32_t kMaxExpansion = 50;
constexpr double kRadioExpansion = 50000.0;
constexpr double kMetrosPorGrado = 111320.0;

int32_t Le32(uint8_t const* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

bool Dentro(TRectGrados const& r, TPuntoGrados const& g) {
  return g.lon >= r.lon_min && g.lon <= r.lon_max && g.lat >= r.lat_min && g.lat <= r.lat_max;
}

// Capitals with accents folded, as the tree's words are written.
DString Plegado(char const* t, int32_t codepage) {
  DString d(t != nullptr ? t : "");
  d.SetCodepage(codepage);
  d.A_Mayusculas(true);
  d.SimplificaAcentosEnyesEtc();
  d.A_Mayusculas(true);
  return d;
}

}  // namespace

// ---- Reverse geocode ----

bool TIndiceGeoCodesMPVF::Fill_From_Link(TPuntoCoord const& punto, int32_t id_enlace, double fraccion, TGeoCode& geo) {
  // City areas whose rectangle holds the point are tried in turn, and the blocks keyed by each are
  // read until a street segment carries id_enlace. False does not mean that geo is untouched: the
  // last city whose rectangle held the point may still have filled it.
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Load_Areas()) return false;
  TPuntoGrados g;
  punto.Get_Grados(g);
  double const t = std::clamp(std::isfinite(fraccion) ? fraccion : 0.0, 0.0, 1.0);
  int32_t ultima_ciudad = -1;
  bool hallado = false;
  auto rellena = [&](int32_t area) {
    geo.ciudad = Area_Name(area);
    geo.ruta_area = Path_Of(area);
    geo.codigo_postal = Postcode_Of(area);
    int32_t alto = -1;
    int32_t i = areas_[static_cast<size_t>(area)].padre;
    // Keeps the last ancestor with an index above 0 as the country, and leaves the country empty
    // when there is none. With parents 12 to 5 to 0 the country is area 5. The step count ends the
    // walk if the parents form a ring.
    for (int32_t pasos = 0; i > 0 && pasos < n_areas; ++pasos, i = areas_[static_cast<size_t>(i)].padre) alto = i;
    geo.pais = alto < 0 ? DString() : Area_Name(alto);
    geo.pais.SetCodepage(codepage);
  };
  for (int32_t area = 0; area < n_areas && !hallado; ++area) {
    if (areas_[static_cast<size_t>(area)].nivel != kNivelCiudad) continue;
    TRectGrados r;
    if (!Area_Rect(area, r) || !Dentro(r, g)) continue;
    ultima_ciudad = area;
    for (int32_t b = 0; b < Block_Count() && !hallado; ++b) {
      if (Block_Key(b) != area) continue;
      int32_t tam = 0;
      uint8_t const* datos = Read_Block(b, area, &tam);
      if (datos == nullptr) continue;
      TRecorrido recorrido(*this, datos, tam, Block_Records(b));
      TCalleIndice calle;
      while (!hallado && recorrido.Next(calle)) {
        for (int32_t k = 0; k < calle.n_segmentos; ++k) {
          TSegmentoCalle const s = calle.Segmento(k);
          if (s.id_enlace != id_enlace) continue;
          rellena(area);
          // Interpolated along the segment and cut towards zero: numbers 10 to 30 at a quarter of
          // the way give 7.5 + 7.5 = 15.
          geo.numero_portal = static_cast<int32_t>((1.0 - t) * s.a_primero + t * s.a_ultimo);
          hallado = true;
          break;
        }
      }
    }
  }
  if (!hallado && ultima_ciudad >= 0) rellena(ultima_ciudad);
  cache_.clear();
  cache_.shrink_to_fit();
  cache_primero_ = cache_ultimo_ = -1;
  return hallado;
}

// Settles on the deepest area around the point that the scan reaches, then brings anything below
// city level back up towards its city. When no area fits, the result is false and geo stays as it
// was.
bool TIndiceGeoCodesMPVF::Fill_From_Point(TPuntoCoord const& punto, TGeoCode& geo) {
  TCriticalSectionLock bloqueo(&seccion, true);
  if (!Load_Areas()) return false;
  TPuntoGrados g;
  punto.Get_Grados(g);
  int32_t mejor = -1;
  for (int32_t area = 0; area < n_areas; ++area) {
    int32_t const nivel = areas_[static_cast<size_t>(area)].nivel;
    // The first candidate must have level 1 to 8. After that only a deeper level replaces it, so
    // among equal levels the lowest index stays.
    if (mejor < 0 ? (nivel < 1 || nivel > kNivelCiudad) : nivel <= areas_[static_cast<size_t>(mejor)].nivel) continue;
    TRectGrados r;
    if (!Area_Rect(area, r) || !Dentro(r, g)) continue;
    mejor = area;
    if (nivel >= kNivelCiudad) break;
  }
  if (mejor < 0) return false;
  // An area of level 10 found after one of level 4 climbs its parents until the level is 8 or
  // less. The climb stops at an area without a parent, and the step count bounds a ring.
  for (int32_t pasos = 0; pasos < n_areas && Level_Of(mejor) > kNivelCiudad; ++pasos) {
    int32_t const padre = areas_[static_cast<size_t>(mejor)].padre;
    if (padre < 0) break;
    mejor = padre;
  }
  if (Level_Of(mejor) == kNivelCiudad) {
    geo.ciudad = Area_Name(mejor);
    geo.ruta_area = Path_Of(mejor);
    geo.codigo_postal = Postcode_Of(mejor);
  } else {
    geo.ruta_area = Path_Of(mejor);
    if (!geo.ruta_area.IsEmpty()) geo.ruta_area += " > ";
    geo.ruta_area += Area_Name(mejor);
    geo.ruta_area.SetCodepage(codepage);
  }
  return true;
}

// ---- Points of interest ----

bool TIndiceGeoCodesMPVF::Read_POI_Header(TCabeceraPOI& c) {
  // Sixteen bytes head the section: tree position, category flag, the bit widths of x and y, the
  // shift, then the two origins. The records start right behind them, which is why pos_registros
  // is computed and not read.
  if (pos_pois < 0 || fichero_ == nullptr || !Fits(pos_pois, 16)) return false;
  uint8_t b[16];
  if (!Read_At(pos_pois, b, 16)) return false;
  c.pos_arbol = Le32(b);
  c.con_categoria = b[4] == 1;
  c.bits_x = b[5];
  c.bits_y = b[6];
  c.desplazamiento = b[7];
  c.origen_x = Le32(b + 8);
  c.origen_y = Le32(b + 12);
  c.pos_registros = pos_pois + 16;
  // The tree follows the records, inside the index.
  return c.pos_arbol >= c.pos_registros && c.pos_arbol < fin_;
}

bool TIndiceGeoCodesMPVF::Read_POI_Record(TCabeceraPOI const& c, int64_t pos, bool todos, TRegistroPOI& r) {
  r.nombre.Empty();
  r.cuenta = 0;
  r.puntos.Clear(true);
  // Every record lies between the section's head and its tree.
  if (pos < c.pos_registros || pos >= c.pos_arbol || c.bits_x > 32 || c.bits_y > 32) return false;
  int64_t const fin = c.pos_arbol;
  int ancho = fichero_->GetLongitudStr();
  if (ancho != 1 && ancho != 4) ancho = 2;
  uint8_t l[4] = {0, 0, 0, 0};
  if (pos + ancho > fin || !Read_At(pos, l, ancho)) return false;
  int64_t largo = ancho == 1 ? l[0] : (ancho == 2 ? (l[0] | (l[1] << 8)) : static_cast<uint32_t>(Le32(l)));
  int64_t p = pos + ancho;
  if (largo > fin - p - 1) return false;
  std::vector<char> texto(static_cast<size_t>(largo) + 1, '\0');
  if (largo > 0 && !Read_At(p, texto.data(), largo)) return false;
  p += largo + 1;
  uint8_t n2[2];
  if (p + 2 > fin || !Read_At(p, n2, 2)) return false;
  p += 2;
  int16_t const cuenta = static_cast<int16_t>(n2[0] | (n2[1] << 8));
  if (cuenta < 0) return false;
  int const bits = c.bits_x + c.bits_y;
  // Rounded up to whole bytes, as the pairs are packed without gaps: 3 places of 25 bits take 75
  // bits, so 10 bytes.
  int64_t const bytes = (static_cast<int64_t>(bits) * cuenta + 7) / 8;
  if (bytes > fin - p) return false;
  r.nombre = DString(texto.data());
  r.nombre.SetCodepage(codepage);
  r.cuenta = cuenta;
  int32_t const quiero = todos ? cuenta : std::min<int32_t>(cuenta, 1);
  if (quiero == 0) return true;
  int64_t const leer = (static_cast<int64_t>(bits) * quiero + 7) / 8;
  std::vector<uint8_t> datos(static_cast<size_t>(leer) + 8, 0);
  if (leer > 0 && !Read_At(p, datos.data(), leer)) return false;
  TBitReader rd(datos.data(), leer);
  // A width of 0 bits stores nothing, and the coordinate then equals the origin for every place of
  // the record.
  auto lee = [&](int n) -> uint32_t { return n == 0 ? 0u : static_cast<uint32_t>(rd.Read(n, false)); };
  auto aplica = [&](int32_t origen, uint32_t v) {
    // The offset is scaled by the shift and added modulo 2^32: 5 with a shift of 4 on origin 1000
    // gives 1080. A shift of 32 or more is not applied.
    uint64_t d = c.desplazamiento < 32 ? static_cast<uint64_t>(v) << c.desplazamiento : v;
    return static_cast<int32_t>(static_cast<uint32_t>(origen) + static_cast<uint32_t>(d));
  };
  for (int32_t k = 0; k < quiero; ++k) {
    uint32_t const x = lee(c.bits_x);
    uint32_t const y = lee(c.bits_y);
    TPuntoCoord& q = r.puntos.Insert_New();
    q.Set_Raw(aplica(c.origen_x, x), aplica(c.origen_y, y));
  }
  return !rd.Agotado();
}

// Runs in two modes chosen by q.numero_lugares. Below 1 it lists matching names, one entry per
// record with its first place; from 1 up it spreads the named group into single places. New
// entries go behind those already in resultados, and siguientes gathers the letters marked by the
// tree search.
int32_t TIndiceGeoCodesMPVF::Search_POI(TGeoCode const& q, VectorP<TElementoGPS>& resultados, int32_t,
                                        int32_t limite, DString& siguientes, TPuntoCoord const& referencia) {
  siguientes.Empty();
  DString const tecleado = Plegado(q.nombre_lugar.c_str(), q.nombre_lugar.GetCodepage());
  // The category prefix: a main category (low byte 00) takes every one of its subcategories.
  std::string prefijo = "????";
  if (q.id_capa >= 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(q.id_capa));
    std::string h(hex);
    if (h.size() == 4) prefijo = h.substr(2) == "00" ? h.substr(0, 2) + "??" : h;
  }
  TCriticalSectionLock bloqueo(&seccion, true);
  if (pos_pois < 0 || fichero_ == nullptr) return -1;
  TCriticalSectionLock bloqueo_fichero(&fichero_->seccion, true);
  int64_t const volver = fichero_->PosActual64();
  // Declared after both locks, so it is destroyed first and puts the file position back while the
  // file is still locked, on every return below.
  struct TRestaura {
    TFicheroZKV* f;
    int64_t p;
    ~TRestaura() { f->Posicionate64(p); }
  } restaura{fichero_, volver};
  TCabeceraPOI cab;
  if (!Read_POI_Header(cab) || cab.pos_arbol == cab.pos_registros) return -1;
  std::string patron = cab.con_categoria ? prefijo + tecleado.c_str() : std::string(tecleado.c_str());
  patron += "*";
  arbol_pois.inicio = cab.pos_arbol;
  arbol_pois.fin = fin_;
  TContextoBusqueda<POIIdx> ctx(limite);
  Search_Tree(arbol_pois, patron.c_str(), ctx, version >= 7);
  auto categoria_de = [&](DString const& palabra) -> int32_t {
    if (!cab.con_categoria || palabra.strlen() < 4) return -1;
    char h[5] = {0, 0, 0, 0, 0};
    std::memcpy(h, palabra.c_str(), 4);
    char* fin = nullptr;
    long v = std::strtol(h, &fin, 16);
    return fin == h + 4 ? static_cast<int32_t>(v) : -1;
  };
  auto resultado = [&](TRegistroPOI const& r, int32_t categoria, TPuntoCoord const& p) {
    TGeoCode* g = new TGeoCode();
    g->posicion = p;
    g->numero_lugares = r.cuenta;
    g->nombre_lugar = r.nombre;
    g->id_capa = categoria;
    g->mapa_origen = nombre_mapa;
    return g;
  };
  bool expansion = false, truncado = false;
  int32_t const n_antes = resultados.Count();
  auto cuantos = [&] { return resultados.Count() - n_antes; };
  for (int32_t w = 0; w < ctx.exactos.Count(); ++w) {
    TstItem<POIIdx> const& palabra = ctx.exactos[w];
    int32_t const categoria = categoria_de(palabra.palabra);
    for (int32_t k = 0; k < palabra.items.Count(); ++k) {
      TRegistroPOI r;
      if (q.numero_lugares < 1) {
        if (!Read_POI_Record(cab, palabra.items[k].valor, false, r) || r.puntos.Count() == 0) continue;
        TGeoCode* g = resultado(r, categoria, r.puntos[0]);
        // A distance is given only when the record is one single place; -1 marks a group.
        g->distancia = r.cuenta == 1 ? referencia.Distance(r.puntos[0], 1) : -1.0;
        resultados.Insert(g, n_antes);
        continue;
      }
      // One named group spread into its places.
      expansion = true;
      if (!Read_POI_Record(cab, palabra.items[k].valor, true, r)) continue;
      // A count of 1 asks for the places around q.posicion. Any other count must equal the
      // record's own, which tells groups of the same name apart by their size.
      if (!(q.numero_lugares == r.cuenta || q.numero_lugares == 1)) continue;
      if (std::strcmp(Plegado(r.nombre.c_str(), codepage).c_str(), tecleado.c_str()) != 0) continue;
      TPuntoCoord const centro = q.numero_lugares == 1 ? q.posicion : referencia;
      TPuntoGrados c;
      centro.Get_Grados(c);
      double const dlat = kRadioExpansion / kMetrosPorGrado;
      // Degrees of longitude shrink with latitude, so the box is widened: about 0.449 degrees at
      // the equator, 0.898 at 60 degrees. The floor of 1e-6 keeps the division finite at the
      // poles.
      double const dlon = dlat / std::max(std::cos(c.lat * 0.017453292519943295), 1e-6);
      std::vector<TGeoCode*> recogidos;
      for (int32_t i = 0; i < r.puntos.Count(); ++i) {
        TPuntoGrados pg;
        r.puntos[i].Get_Grados(pg);
        bool const cerca = std::fabs(pg.lon - c.lon) <= dlon && std::fabs(pg.lat - c.lat) <= dlat;
        // Near places are all collected; a far one only while fewer than twice the limit are held,
        // which bounds the objects made for a widespread name.
        if (!cerca && static_cast<int32_t>(recogidos.size()) >= 2 * limite) continue;
        TGeoCode* g = resultado(r, categoria, r.puntos[i]);
        g->numero_lugares = 1;
        g->distancia = centro.Distance(r.puntos[i], 1);
        recogidos.push_back(g);
      }
      // Nearest first, ties in their order.
      std::stable_sort(recogidos.begin(), recogidos.end(),
                       [](TGeoCode const* a, TGeoCode const* b) { return a->distancia < b->distancia; });
      size_t const guarda = std::min<size_t>(recogidos.size(), kMaxExpansion);
      size_t const anade = std::min<size_t>(guarda, static_cast<size_t>(std::max(2 * limite, 0)));
      for (size_t i = 0; i < recogidos.size(); ++i) {
        if (i < anade) {
          // Sorting used the distance from the chosen centre; the caller gets the distance from
          // referencia.
          if (q.numero_lugares == 1) recogidos[i]->distancia = referencia.Distance(recogidos[i]->posicion, 1);
          resultados.Insert(recogidos[i]);
        } else {
          delete recogidos[i];
        }
      }
    }
  }
  // Longer words join only if no group was spread, the exact ones left room, and the tree returned
  // fewer of them than the limit.
  if (!expansion && cuantos() < limite && ctx.prefijos.Count() < limite) {
    for (int32_t w = 0; w < ctx.prefijos.Count(); ++w) {
      TstItem<POIIdx> const& palabra = ctx.prefijos[w];
      int32_t const categoria = categoria_de(palabra.palabra);
      for (int32_t k = 0; k < palabra.items.Count(); ++k) {
        if (cuantos() >= limite) {
          truncado = true;
          break;
        }
        TRegistroPOI r;
        if (!Read_POI_Record(cab, palabra.items[k].valor, false, r) || r.puntos.Count() == 0) continue;
        TGeoCode* g = resultado(r, categoria, r.puntos[0]);
        g->distancia = r.cuenta == 1 ? referencia.Distance(r.puntos[0], 1) : -1.0;
        resultados.Insert(g);
      }
    }
  }
  int32_t const tope = expansion ? 2 * limite : limite;
  // The extra entry named "..." tells that the list may be incomplete. It is appended last and
  // only to a list that has results, so it can lift the count one above the limit.
  if (cuantos() > 0 && (truncado || cuantos() >= tope || ctx.prefijos.Count() >= tope)) {
    TGeoCode* marca = new TGeoCode();
    marca->nombre_lugar = "...";
    marca->nombre_lugar.SetCodepage(codepage);
    marca->mapa_origen = nombre_mapa;
    resultados.Insert(marca);
  }
  for (int c = 1; c < 256; ++c)
    if (ctx.siguientes[c]) siguientes += static_cast<char>(c);
  siguientes.SetCodepage(codepage);
  siguientes.ExpandeEnyesStrassenEtc();
  // The tree search's total, which can differ from the number of entries added; -1 is returned
  // earlier when there is no usable section.
  return ctx.total;
}
