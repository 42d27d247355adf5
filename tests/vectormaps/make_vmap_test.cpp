#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/cell_dump.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tools/writer/indice_texto.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/osm_vmap.h"
#include "tools/writer/poi_categories.h"

using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::TempDir;

namespace {

std::string const kMonacoOsm = std::string(QUORV_DATA_SOURCE_DIR) + "/osm/monaco.osm.gz";
std::string const kMonacoMapa = std::string(QUORV_FIXTURES_DIR) + "/vectormaps/monaco.vmap";
// The options the fixture was made with (see its .txt beside it).
std::string const kOpcionesMonaco = "--id monaco --date 2013-01-01";

// The level's cells, read once.
struct TCeldaLeida {
  int fila, columna;
  std::unique_ptr<TDibVect> d;
};

std::vector<TCeldaLeida> Lee_Nivel(TMapaVectorialFast& mapa, int nivel) {
  std::vector<TCeldaLeida> r;
  TLevelVectorialFast& n = mapa.niveles[nivel];
  for (int fila = 0; fila < n.filas; ++fila) {
    for (int columna = 0; columna < n.columnas; ++columna) {
      auto d = std::make_unique<TDibVect>();
      EXPECT_TRUE(mapa.Read_Cell(*d, n, fila, columna)) << "level " << nivel << " cell " << fila << "," << columna;
      r.push_back({fila, columna, std::move(d)});
    }
  }
  return r;
}

int32_t Le32(std::string const& b, size_t p) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(b[p + static_cast<size_t>(k)]);
  return static_cast<int32_t>(v);
}

// What the readers take from a map file, in parts that hold no zlib stream: zlib's packed bytes are
// not the only stream for their data (another zlib build, zlib-ng or a later release, packs the same
// data otherwise and so moves every offset after it), so a map is compared by what it holds: the
// header bytes before and after the address index, the index as its reader hands it out, and every
// level and cell decoded, each of them exactly.
struct VmapLeido {
  std::string error;
  std::string antes;    // the header bytes up to the index, its flag included
  std::string despues;  // the header bytes after the index, to the level count
  std::string indice;   // one line per value the index's reader hands out
  std::string niveles;  // every level's geometry and every cell's dump
};

VmapLeido Lee_Vmap(TMapaVectorialFast& mapa, std::string const& b) {
  VmapLeido r;
  TIndiceGeoCodesMPVF* i = mapa.indice_busqueda;
  if (i == nullptr || i->version < 2) {
    r.error = "no address index of version 2 or later";
    return r;
  }
  // The index follows its flag F and its length L (counted from L's place), then, for F > 1, the
  // position of its points of interest; its own header starts with version, method, 0 and the block
  // record size.
  size_t p = 0;
  for (size_t k = 1; p == 0 && k + 24 <= b.size(); ++k) {
    uint8_t const f = static_cast<uint8_t>(b[k - 1]);
    size_t const h = k + (f > 1 ? 8 : 4);
    if ((f == 1 || f == 2) && (f == 1 || Le32(b, k + 4) == i->pos_pois) && Le32(b, h) == i->version &&
        Le32(b, h + 4) == i->metodo && Le32(b, h + 8) == 0 && Le32(b, h + 12) == i->tam_registro_bloque)
      p = k;
  }
  size_t const fin = p == 0 ? 0 : p + static_cast<uint32_t>(Le32(b, p));
  if (p == 0 || fin + 23 > b.size()) {
    r.error = "the index's place was not found";
    return r;
  }
  // After it: year, month, day, a float64, a text of 16-bit length and its 0, the level count.
  size_t const texto = static_cast<uint8_t>(b[fin + 20]) | (static_cast<size_t>(static_cast<uint8_t>(b[fin + 21])) << 8);
  r.antes = b.substr(0, p);
  r.despues = b.substr(fin, 22 + texto + 1 + 4);

  std::ostringstream o;
  char t[256];
  o << "index " << i->version << " " << i->metodo << " " << i->tam_registro_bloque << " " << i->tam_registro_area
    << " prefixes " << i->n_prefijos << " suffixes " << i->n_sufijos << " postcodes " << i->Postcode_Count() << "\n";
  std::snprintf(t, sizeof t, "box %.9g %.9g %.9g %.9g scale %.9g %.9g\n", i->caja[0], i->caja[1], i->caja[2], i->caja[3],
                i->escala_x, i->escala_y);
  o << t << "keyboard";
  if (char16_t const* k = i->Get_Search_Keyboard())
    for (; *k != 0; ++k) o << " " << static_cast<int>(*k);
  o << "\n";
  for (int32_t a = 0; a < i->Area_Count(); ++a) {
    TRectGrados g;
    bool const con_rect = i->Area_Rect(a, g);
    std::snprintf(t, sizeof t, " rect %d %.9g %.9g %.9g %.9g", con_rect, g.lon_min, g.lat_min, g.lon_max, g.lat_max);
    o << "area " << a << " " << i->Area_Name(a).c_str() << " parent " << i->Area_Parent(a) << " level "
      << i->Area_Level(a) << t << " postcode " << i->Area_Postcode(a).c_str() << "\n";
  }
  for (int32_t k = 0; k < i->n_prefijos; ++k) o << "prefix " << i->Prefix_Text(k).c_str() << "\n";
  for (int32_t k = 0; k < i->n_sufijos; ++k) o << "suffix " << i->Suffix_Text(k).c_str() << "\n";
  for (int32_t k = 0; k < i->Block_Count(); ++k) {
    o << "block " << k << " key " << i->Block_Key(k) << " areas";
    for (int n = 0; n < 4; ++n) o << " " << i->Block_Area(k, n);
    o << " records " << i->Block_Records(k) << " size " << i->Block_Unpacked_Size(k) << ":";
    int32_t tam = 0;
    uint8_t const* d = i->Read_Block(k, i->Block_Key(k), &tam);
    if (d == nullptr) o << " unreadable";
    for (int32_t n = 0; d != nullptr && n < tam; ++n) o << " " << static_cast<int>(d[n]);
    o << "\n";
  }
  TContextoBusqueda<AreaIdx> areas(1 << 20);
  i->Search_Areas("*", areas);
  for (auto const* lista : {&areas.exactos, &areas.prefijos})
    for (int32_t w = 0; w < lista->Count(); ++w) {
      o << "area word " << (*lista)[w].palabra.c_str() << " count " << (*lista)[w].cuenta << ":";
      for (int32_t n = 0; n < (*lista)[w].items.Count(); ++n) o << " " << (*lista)[w].items[n].valor;
      o << "\n";
    }
  // Point-of-interest words name their records by file position, which the packed parts before
  // them move: the records are compared as read.
  TCabeceraPOI cab;
  if (i->Read_POI_Header(cab)) {
    o << "pois category " << cab.con_categoria << " bits " << int{cab.bits_x} << " " << int{cab.bits_y} << " shift "
      << int{cab.desplazamiento} << " origin " << cab.origen_x << " " << cab.origen_y << " records "
      << cab.pos_arbol - cab.pos_registros << "\n";
    i->arbol_pois.inicio = cab.pos_arbol;
    i->arbol_pois.fin = static_cast<int64_t>(fin);
    TContextoBusqueda<POIIdx> pois(1 << 20);
    i->Search_Tree(i->arbol_pois, "*", pois, i->version >= 7);
    for (auto const* lista : {&pois.exactos, &pois.prefijos})
      for (int32_t w = 0; w < lista->Count(); ++w) {
        o << "poi word " << (*lista)[w].palabra.c_str() << " count " << (*lista)[w].cuenta << ":";
        for (int32_t n = 0; n < (*lista)[w].items.Count(); ++n) {
          TRegistroPOI reg;
          if (!i->Read_POI_Record(cab, (*lista)[w].items[n].valor, true, reg)) o << " unreadable";
          o << " [" << reg.nombre.c_str() << " " << reg.cuenta;
          for (int32_t q = 0; q < reg.puntos.Count(); ++q) o << " " << reg.puntos[q].lon << "," << reg.puntos[q].lat;
          o << "]";
        }
        o << "\n";
      }
  }
  r.indice = o.str();

  std::ostringstream n;
  for (int32_t k = 0; k < mapa.niveles.Count(); ++k) {
    TLevelVectorialFast const& v = mapa.niveles[k];
    std::snprintf(t, sizeof t, "level %d index %d %d x %d scale %.9g width %d frame %.17g %.17g %.17g %.17g\n", k,
                  v.indice, v.columnas, v.filas, v.escala_limite, v.ancho_coordenadas, v.oeste, v.este, v.sur, v.norte);
    n << t;
    for (TCeldaLeida const& c : Lee_Nivel(mapa, k))
      n << "cell " << c.fila << "," << c.columna << "\n" << quorv_test::Cell_Dump(*c.d);
  }
  r.niveles = n.str();
  return r;
}

// The first line where two descriptions part, with its number; empty when they are the same.
std::string Primera_Diferencia(std::string const& a, std::string const& b) {
  std::istringstream x(a), y(b);
  std::string la, lb;
  for (int linea = 1;; ++linea) {
    bool const hay_a = static_cast<bool>(std::getline(x, la)), hay_b = static_cast<bool>(std::getline(y, lb));
    if (!hay_a && !hay_b) return "";
    if (hay_a != hay_b || la != lb)
      return "line " + std::to_string(linea) + ": made \"" + (hay_a ? la.substr(0, 300) : "(end)") + "\", fixture \"" +
             (hay_b ? lb.substr(0, 300) : "(end)") + "\"";
  }
}

std::string En_1252(std::string const& utf8) {
  std::string s;
  Utf8_To_Codepage(utf8, 1252, s);
  return s;
}

// The names of the points of interest the map's index finds for a typed text, in the order listed.
std::vector<std::string> Pois_Hallados(TMapaVectorialFast& mapa, char const* texto) {
  std::vector<std::string> r;
  EXPECT_NE(mapa.indice_busqueda, nullptr);
  if (mapa.indice_busqueda == nullptr) return r;
  TGeoCode q;
  q.nombre_lugar = texto;
  VectorP<TElementoGPS> lista(8, 8, true);
  DString siguientes;
  mapa.indice_busqueda->Search_POI(q, lista, 0, 50, siguientes, TPuntoCoord());
  for (int32_t i = 0; i < lista.Count(); ++i) r.push_back(static_cast<TGeoCode&>(lista[i]).nombre_lugar.c_str());
  return r;
}

class MakeVmapTest : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }

  void Abre(TMapaVectorialFast& mapa, std::string const& nombre) {
    DString error;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(nombre.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  }
};

// A (lon, lat) list through cs2cs into UTM easting and northing.
std::vector<std::pair<double, double>> Cs2cs(std::vector<std::pair<double, double>> const& geo, int zona) {
  std::string const entrada = TempDir() + "/cs2cs_in.txt";
  std::string const salida = TempDir() + "/cs2cs_out.txt";
  {
    std::ofstream f(entrada);
    f.precision(10);
    for (auto const& [lon, lat] : geo) f << lon << " " << lat << "\n";
  }
  std::vector<std::pair<double, double>> r;
  if (RunCommand("cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=utm +zone=" + std::to_string(zona) +
                 " +datum=WGS84 < '" + entrada + "' > '" + salida + "'") != 0)
    return r;
  std::ifstream f(salida);
  std::string linea;
  while (std::getline(f, linea)) {
    std::istringstream s(linea);
    double x = 0, y = 0;
    s >> x >> y;
    r.push_back({x, y});
  }
  return r;
}

}  // namespace

TEST_F(MakeVmapTest, TheMonacoFixtureIsWhatTheToolMakesNow) {
  std::string const salida = TempDir() + "/monaco.vmap";
  ASSERT_EQ(RunCommand(std::string(QUORV_BIN_DIR) + "/make_vmap '" + kMonacoOsm + "' '" + salida + "' " +
                       kOpcionesMonaco),
            0);
  TMapaVectorialFast hecho(nullptr), guardado(nullptr);
  Abre(hecho, salida);
  Abre(guardado, kMonacoMapa);
  VmapLeido const a = Lee_Vmap(hecho, ReadFileBytes(salida)), b = Lee_Vmap(guardado, ReadFileBytes(kMonacoMapa));
  ASSERT_EQ(a.error, "");
  ASSERT_EQ(b.error, "");
  char const* const rehaz = "make_vmap's output changed: make the fixture again on purpose, in its own commit";
  EXPECT_TRUE(a.antes == b.antes) << rehaz;
  EXPECT_TRUE(a.despues == b.despues) << rehaz;
  EXPECT_EQ(Primera_Diferencia(a.indice, b.indice), "") << rehaz;
  EXPECT_EQ(Primera_Diferencia(a.niveles, b.niveles), "") << rehaz;
}

TEST_F(MakeVmapTest, TheMonacoMapHeaderCarriesItsFrameZoneAndAttribution) {
  TMapaVectorialFast mapa(nullptr);
  Abre(mapa, kMonacoMapa);
  EXPECT_EQ(mapa.version, 26);
  EXPECT_EQ(mapa.codepage, 1252);
  EXPECT_STREQ(mapa.nombre_mapa.c_str(), "Monaco");
  EXPECT_STREQ(mapa.texto_cabecera.c_str(), "\xA9 OpenStreetMap contributors");
  EXPECT_EQ(mapa.proyeccion.Get_Zone() & 0xFF, 32);
  EXPECT_EQ(std::fmod(mapa.marco_oeste, 100.0), 0.0);
  EXPECT_EQ(std::fmod(mapa.marco_norte, 100.0), 0.0);
  ASSERT_EQ(mapa.niveles.Count(), 3);
  float anterior = 0;
  for (int i = 0; i < 3; ++i) {
    TLevelVectorialFast& n = mapa.niveles[i];
    EXPECT_GT(n.escala_limite, anterior);
    anterior = n.escala_limite;
    // An 800 x 480 view at the level's limit covers at most 3 x 3 cells wherever it lies.
    double ancho = (n.este - n.oeste) / n.columnas, alto = (n.norte - n.sur) / n.filas;
    // An 800 x 480 view at the level's limit covers at most 3 x 3 cells wherever it lies: a grid of
    // more than one cell has cells at least half the view wide and high.
    if (n.columnas > 1) {
      EXPECT_GE(ancho, 800 * n.escala_limite / 2) << i;
    }
    if (n.filas > 1) {
      EXPECT_GE(alto, 480 * n.escala_limite / 2) << i;
    }
  }
  // The country and its names in the languages of the code page.
  ASSERT_EQ(mapa.nombres.Count(), 1);
  EXPECT_STREQ(mapa.nombres[0].c_str(), "Monaco");
  bool espanyol = false;
  for (int i = 0; i < mapa.nombres_idiomas.Count(); ++i) espanyol |= mapa.nombres_idiomas[i] == "spa";
  EXPECT_TRUE(espanyol);
  // The layer ids stay within 14 bits, and the POI layers are the main categories.
  ASSERT_NE(mapa.capas, nullptr);
  EXPECT_TRUE(mapa.capas->All_Ids_In_Range(0, 16383));
  VectorP<TCapaPolilineas> pois(10, 10, false);
  mapa.capas->Collect_Layers(pois, false);
  EXPECT_EQ(pois.Count(), static_cast<int>(Poi_Main_Categories().size()));
  for (int i = 0; i < pois.Count(); ++i) EXPECT_EQ(pois[i].id & 0xFF, 0);
  EXPECT_NE(mapa.capas->Find_Layer_By_Id(kCapaLugares), nullptr);
}

// Every named point of interest the tool keeps is on level 0 under its name, within half a grid
// step of where PROJ puts its OpenStreetMap position.
TEST_F(MakeVmapTest, NamedPointsOfInterestLieWhereProjPutsThem) {
  ASSERT_TRUE(quorv_test::HavePeer("cs2cs"));
  TOsmExtracto e;
  std::string error;
  ASSERT_TRUE(e.Read_File(kMonacoOsm, error)) << error;
  TMapaVectorialFast mapa(nullptr);
  Abre(mapa, kMonacoMapa);
  struct TPoi {
    std::string nombre;
    int capa;
    double lon, lat;
  };
  std::vector<TPoi> pois;
  for (TOsmNodo const& n : e.nodos) {
    std::string const* nombre = Osm_Tag(n.tags, "name");
    int c = Poi_Category_Of_Tags(n.tags);
    if (nombre != nullptr && c >= 0) pois.push_back({En_1252(*nombre), Poi_Main_Category_Of(c), n.lon, n.lat});
  }
  for (TOsmVia const& v : e.vias) {
    std::string const* nombre = Osm_Tag(v.tags, "name");
    int c = Poi_Category_Of_Tags(v.tags);
    if (nombre == nullptr || c < 0 || v.nodos.size() < 4 || v.nodos.front() != v.nodos.back()) continue;
    double lon = 0, lat = 0;
    for (size_t i = 0; i + 1 < v.nodos.size(); ++i) lon += e.Nodo(v.nodos[i])->lon, lat += e.Nodo(v.nodos[i])->lat;
    pois.push_back({En_1252(*nombre), Poi_Main_Category_Of(c), lon / (v.nodos.size() - 1), lat / (v.nodos.size() - 1)});
  }
  ASSERT_GT(pois.size(), 50u);
  std::vector<std::pair<double, double>> geo;
  for (TPoi const& p : pois) geo.push_back({p.lon, p.lat});
  auto utm = Cs2cs(geo, mapa.proyeccion.Get_Zone() & 0xFF);
  ASSERT_EQ(utm.size(), pois.size());

  std::vector<TCeldaLeida> celdas = Lee_Nivel(mapa, 0);
  TLevelVectorialFast& nivel = mapa.niveles[0];
  size_t comprobados = 0;
  for (size_t i = 0; i < pois.size(); ++i) {
    auto [x, y] = utm[i];
    int32_t columna = 0, fila = 0;
    if (!nivel.Cell_Of_Point_XY(x, y, columna, fila)) continue;
    ++comprobados;
    TDibVect const& d = *celdas[static_cast<size_t>(fila) * nivel.columnas + columna].d;
    double paso_x = (d.este - d.oeste) / (d.max_coordenada - d.min_coordenada);
    double paso_y = (d.norte - d.sur) / (d.max_coordenada - d.min_coordenada);
    double mejor = INFINITY;
    bool dentro = false;
    for (int32_t k = 0; k < d.num_features; ++k) {
      TFeatureVect const& f = d.features[k];
      char const* nombre = d.Name(k);
      if (f.Kind() != 1 || f.Layer_Id() != pois[i].capa || nombre == nullptr || pois[i].nombre != nombre) continue;
      double gx, gy, fx, fy;
      d.Point(f.primer_punto, gx, gy);
      d.Grid_To_Frame(gx, gy, fx, fy);
      mejor = std::min(mejor, std::hypot(fx - x, fy - y));
      // PROJ and the engine agree to well under a millimetre; the rest is the grid's rounding.
      dentro |= std::fabs(fx - x) <= paso_x / 2 + 1e-3 && std::fabs(fy - y) <= paso_y / 2 + 1e-3;
    }
    EXPECT_TRUE(dentro) << pois[i].nombre << " nearest " << mejor << " m";
  }
  EXPECT_GT(comprobados, 50u);
}

// Every named road of a class kept on level 0 is in each level-0 cell its way crosses, under its
// name, with its road id (1, 2, ... in the extract's order) and its one-way, reverse and tunnel flags.
TEST_F(MakeVmapTest, NamedRoadsAreInEveryCellTheyCross) {
  TOsmExtracto e;
  std::string error;
  ASSERT_TRUE(e.Read_File(kMonacoOsm, error)) << error;
  TMapaVectorialFast mapa(nullptr);
  Abre(mapa, kMonacoMapa);
  std::vector<TCeldaLeida> celdas = Lee_Nivel(mapa, 0);
  TLevelVectorialFast& nivel = mapa.niveles[0];
  double ancho = (nivel.este - nivel.oeste) / nivel.columnas, alto = (nivel.norte - nivel.sur) / nivel.filas;
  uint32_t id = 0;
  int comprobadas = 0, tuneles = 0, unico = 0;
  for (TOsmVia const& v : e.vias) {
    if (Road_Levels(v.tags) == 0) continue;
    std::vector<std::pair<double, double>> pts;
    for (int64_t n : v.nodos) {
      TOsmNodo const* nodo = e.Nodo(n);
      if (nodo == nullptr) continue;
      TPuntoCoord c;
      c.Set_Grados(TPuntoGrados(nodo->lon, nodo->lat));
      double x, y;
      ASSERT_TRUE(mapa.proyeccion.Project_XY(c, x, y, 0));
      pts.push_back({x, y});
    }
    if (pts.size() < 2) continue;
    ++id;
    std::string const* nombre = Osm_Tag(v.tags, "name");
    if (nombre == nullptr || !(Road_Levels(v.tags) & 1)) continue;
    std::string const nombre_1252 = En_1252(*nombre);
    TAtributosVia a = Road_Attributes(v.tags);
    tuneles += a.tunel;
    unico += a.sentido_unico;
    // Samples along the way, away from cell edges (where either neighbour may hold the point).
    std::set<std::pair<int, int>> cruzadas;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      double l = std::hypot(pts[i + 1].first - pts[i].first, pts[i + 1].second - pts[i].second);
      int pasos = std::max(1, static_cast<int>(l / 2));
      for (int k = 0; k <= pasos; ++k) {
        double t = static_cast<double>(k) / pasos;
        double x = pts[i].first + t * (pts[i + 1].first - pts[i].first);
        double y = pts[i].second + t * (pts[i + 1].second - pts[i].second);
        double u = (x - nivel.oeste) / ancho, w = (nivel.norte - y) / alto;
        if (std::fabs(u - std::round(u)) * ancho < 1 || std::fabs(w - std::round(w)) * alto < 1) continue;
        int32_t columna, fila;
        if (nivel.Cell_Of_Point_XY(x, y, columna, fila)) cruzadas.insert({fila, columna});
      }
    }
    for (auto [fila, columna] : cruzadas) {
      TDibVect const& d = *celdas[static_cast<size_t>(fila) * nivel.columnas + columna].d;
      bool hallada = false;
      for (int32_t k = 0; k < d.num_features && !hallada; ++k) {
        TFeatureVect const& f = d.features[k];
        if (f.Kind() != 0 || f.Road_Id() != id) continue;
        hallada = true;
        EXPECT_STREQ(d.Name(k), nombre_1252.c_str());
        EXPECT_EQ(f.One_Way(), a.sentido_unico) << nombre_1252;
        EXPECT_EQ(f.Reverse(), a.inverso) << nombre_1252;
        EXPECT_EQ(f.Tunnel(), a.tunel) << nombre_1252;
        EXPECT_EQ(f.Start_Level(), a.nivel) << nombre_1252;
      }
      EXPECT_TRUE(hallada) << nombre_1252 << " (road " << id << ") missing from cell " << fila << "," << columna;
      ++comprobadas;
    }
  }
  EXPECT_GT(comprobadas, 200);
  EXPECT_GT(tuneles, 5);
  EXPECT_GT(unico, 50);
}

// The sample map the build made opens, and every cell of every level reads.
TEST_F(MakeVmapTest, TheAndorraSampleMapReadsWhole) {
  TMapaVectorialFast mapa(nullptr);
  Abre(mapa, std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap");
  ASSERT_EQ(mapa.niveles.Count(), 3);
  EXPECT_STREQ(mapa.nombre_mapa.c_str(), "Andorra");
  int64_t features = 0;
  for (int i = 0; i < 3; ++i) {
    for (TCeldaLeida const& c : Lee_Nivel(mapa, i)) features += c.d->num_features;
  }
  EXPECT_GT(features, 4000);
}

// Bad input gets its reason and a failing exit code, and leaves no map behind.
TEST_F(MakeVmapTest, TheToolRefusesBadInputWithItsReason) {
  std::string const herramienta = std::string(QUORV_BIN_DIR) + "/make_vmap";
  std::string const salida = TempDir() + "/no.vmap";
  std::string const log = TempDir() + "/make_vmap.log";
  struct Caso {
    std::string argumentos;
    int codigo;
    char const* motivo;
  };
  ASSERT_TRUE(quorv_test::WriteFileBytes(TempDir() + "/gpx.osm", "<gpx></gpx>"));
  Caso const casos[] = {
      {"'" + TempDir() + "/ninguno.osm.gz' '" + salida + "'", 1, "does not open"},
      {"'" + TempDir() + "/gpx.osm' '" + salida + "'", 1, "root is <gpx>"},
      {"'" + kMonacoOsm + "' '" + salida + "' --date 2013-13-01", 2, "year-month-day"},
      {"'" + kMonacoOsm + "' '" + salida + "' --colour red", 2, "usage"},
      {"'" + kMonacoOsm + "' '" + TempDir() + "/no/such/folder.vmap'", 1, "cannot write"},
  };
  for (Caso const& c : casos) {
    EXPECT_EQ(RunCommand(herramienta + " " + c.argumentos + " 2> '" + log + "'"), c.codigo) << c.argumentos;
    EXPECT_NE(ReadFileBytes(log).find(c.motivo), std::string::npos) << ReadFileBytes(log);
    EXPECT_FALSE(std::filesystem::exists(salida));
  }
}

// A cafe whose name is 100 000 characters long: the tool writes the map with the name on it, and leaves
// the name out of the address index with a warning that says so.
TEST_F(MakeVmapTest, AHundredThousandCharacterNameIsMappedAndLeftOutOfTheIndex) {
  std::string const nombre(100000, 'x');
  std::string const osm = TempDir() + "/largo.osm";
  std::string const salida = TempDir() + "/largo.vmap";
  std::string const log = TempDir() + "/largo.log";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      osm, "<osm><bounds minlat=\"43.73\" minlon=\"7.41\" maxlat=\"43.74\" maxlon=\"7.42\"/>\n"
           "<node id=\"1\" lon=\"7.415\" lat=\"43.735\"><tag k=\"amenity\" v=\"cafe\"/><tag k=\"name\" v=\"" +
               nombre +
               "\"/></node>\n"
               "<node id=\"2\" lon=\"7.416\" lat=\"43.736\"><tag k=\"amenity\" v=\"cafe\"/><tag k=\"name\" v=\"Bar\"/></node>\n"
               "<node id=\"3\" lon=\"7.414\" lat=\"43.736\"><tag k=\"place\" v=\"country\"/><tag k=\"name\" v=\"Monaco\"/></node>\n"
               "</osm>\n"));
  ASSERT_EQ(RunCommand(std::string(QUORV_BIN_DIR) + "/make_vmap '" + osm + "' '" + salida + "' 2> '" + log + "'"), 0)
      << ReadFileBytes(log);
  EXPECT_NE(ReadFileBytes(log).find("a name of 100000 bytes is longer than the index holds (32767), left out of the index: xxx"),
            std::string::npos)
      << ReadFileBytes(log);
  TMapaVectorialFast mapa(nullptr);
  Abre(mapa, salida);
  bool dibujado = false;
  for (TCeldaLeida const& c : Lee_Nivel(mapa, 0)) {
    for (int32_t k = 0; k < c.d->num_features; ++k) dibujado |= c.d->Name(k) != nullptr && c.d->Name(k) == nombre;
  }
  EXPECT_TRUE(dibujado);
  // The index holds the other cafe.
  EXPECT_EQ(Pois_Hallados(mapa, ""), std::vector<std::string>{"Bar"});
}

// Points of interest mapped as closed ways (a church, a car park without a name, a park) are found by
// name, at the point the map draws them.
TEST_F(MakeVmapTest, PointsOfInterestMappedAsClosedWaysAreFoundWhereTheMapDrawsThem) {
  std::string const osm = TempDir() + "/vias.osm";
  std::string const salida = TempDir() + "/vias.vmap";
  std::string xml = "<osm><bounds minlat=\"42.50\" minlon=\"1.52\" maxlat=\"42.52\" maxlon=\"1.54\"/>\n"
                    "<node id=\"1\" lon=\"1.530\" lat=\"42.510\"><tag k=\"place\" v=\"country\"/>"
                    "<tag k=\"name\" v=\"Andorra\"/></node>\n";
  // Squares of nodes 10.., 20.., 30.. around three centres; the second square lacks a node.
  struct Cuadro {
    int64_t base;
    double lon, lat;
    std::string tags;
  };
  Cuadro const cuadros[] = {
      {10, 1.5307, 42.5103, "<tag k=\"amenity\" v=\"place_of_worship\"/><tag k=\"name\" v=\"Sant Andreu\"/>"},
      {20, 1.5250, 42.5150, "<tag k=\"leisure\" v=\"park\"/><tag k=\"name\" v=\"Parc Central\"/>"},
      {30, 1.5350, 42.5050, "<tag k=\"amenity\" v=\"parking\"/>"},
  };
  for (Cuadro const& c : cuadros) {
    double const d[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1.5}};
    for (int k = 0; k < 4; ++k) {
      if (c.base == 20 && k == 3) continue;
      char b[160];
      std::snprintf(b, sizeof b, "<node id=\"%lld\" lon=\"%.7f\" lat=\"%.7f\"/>\n", static_cast<long long>(c.base + k),
                    c.lon + d[k][0] * 0.0002, c.lat + d[k][1] * 0.0002);
      xml += b;
    }
    xml += "<way id=\"" + std::to_string(c.base) + "\">";
    for (int k : {0, 1, 2, 3, 0}) xml += "<nd ref=\"" + std::to_string(c.base + k) + "\"/>";
    xml += c.tags + "</way>\n";
  }
  xml += "</osm>\n";
  ASSERT_TRUE(quorv_test::WriteFileBytes(osm, xml));
  ASSERT_EQ(RunCommand(std::string(QUORV_BIN_DIR) + "/make_vmap '" + osm + "' '" + salida + "'"), 0);
  TMapaVectorialFast mapa(nullptr);
  Abre(mapa, salida);
  ASSERT_NE(mapa.indice_busqueda, nullptr);
  std::vector<TCeldaLeida> celdas = Lee_Nivel(mapa, 0);
  for (char const* nombre : {"Sant Andreu", "Parc Central"}) {
    SCOPED_TRACE(nombre);
    TGeoCode q;
    q.nombre_lugar = nombre;
    VectorP<TElementoGPS> lista(8, 8, true);
    DString siguientes;
    ASSERT_EQ(mapa.indice_busqueda->Search_POI(q, lista, 0, 50, siguientes, TPuntoCoord()), 1);
    TGeoCode& g = static_cast<TGeoCode&>(lista[0]);
    EXPECT_STREQ(g.nombre_lugar.c_str(), nombre);
    double x = 0, y = 0;
    ASSERT_TRUE(mapa.proyeccion.Project_XY(g.posicion, x, y, 0));
    // The drawn point of that name, within half a grid step (and the index's 1 cm angle unit).
    bool dibujado = false;
    for (TCeldaLeida const& c : celdas) {
      TDibVect const& d = *c.d;
      double paso = std::max(d.este - d.oeste, d.norte - d.sur) / (d.max_coordenada - d.min_coordenada);
      for (int32_t k = 0; k < d.num_features; ++k) {
        if (d.features[k].Kind() != 1 || d.Name(k) == nullptr || std::string(d.Name(k)) != nombre) continue;
        double gx, gy, fx, fy;
        d.Point(d.features[k].primer_punto, gx, gy);
        d.Grid_To_Frame(gx, gy, fx, fy);
        dibujado = true;
        EXPECT_LE(std::hypot(fx - x, fy - y), paso / 2 * std::sqrt(2.0) + 0.02);
      }
    }
    EXPECT_TRUE(dibujado);
  }
  // Only the named ones are words.
  EXPECT_EQ(Pois_Hallados(mapa, "").size(), 2u);
}

// The index's streets carry the road ids of the map itself: a road way whose second node the extract
// lacks is no road on the map, and the street after it has road id 1 in both.
TEST_F(MakeVmapTest, TheIndexsStreetsCarryTheMapsOwnRoadIds) {
  std::string const osm = TempDir() + "/ids.osm";
  std::string const salida = TempDir() + "/ids.vmap";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      osm,
      "<osm><bounds minlat=\"43.73\" minlon=\"7.41\" maxlat=\"43.74\" maxlon=\"7.42\"/>\n"
      "<node id=\"1\" lon=\"7.414\" lat=\"43.736\"><tag k=\"place\" v=\"country\"/><tag k=\"name\" v=\"Monaco\"/></node>\n"
      "<node id=\"2\" lon=\"7.415\" lat=\"43.736\"><tag k=\"place\" v=\"town\"/><tag k=\"name\" v=\"Monaco\"/></node>\n"
      "<node id=\"3\" lon=\"7.412\" lat=\"43.735\"/>\n"
      "<node id=\"5\" lon=\"7.413\" lat=\"43.737\"/><node id=\"6\" lon=\"7.418\" lat=\"43.737\"/>\n"
      "<way id=\"10\"><nd ref=\"3\"/><nd ref=\"4\"/><tag k=\"highway\" v=\"residential\"/><tag k=\"name\" v=\"Rue Lointaine\"/></way>\n"
      "<way id=\"11\"><nd ref=\"5\"/><nd ref=\"6\"/><tag k=\"highway\" v=\"residential\"/><tag k=\"name\" v=\"Rue Grimaldi\"/></way>\n"
      "</osm>\n"));
  ASSERT_EQ(RunCommand(std::string(QUORV_BIN_DIR) + "/make_vmap '" + osm + "' '" + salida + "'"), 0);
  TMapaVectorialFast mapa(nullptr);
  Abre(mapa, salida);
  std::map<std::string, uint32_t> carreteras;
  for (TCeldaLeida const& c : Lee_Nivel(mapa, 0)) {
    for (int32_t f = 0; f < c.d->num_features; ++f)
      if (c.d->features[f].Kind() == 0 && c.d->Name(f) != nullptr) carreteras[c.d->Name(f)] = c.d->features[f].Road_Id();
  }
  EXPECT_EQ(carreteras, (std::map<std::string, uint32_t>{{"Rue Grimaldi", 1}}));
  ASSERT_NE(mapa.indice_busqueda, nullptr);
  TIndiceGeoCodesMPVF& i = *mapa.indice_busqueda;
  std::map<std::string, int32_t> calles;
  for (int32_t b = 0; b < i.Block_Count(); ++b) {
    int32_t tam = 0;
    uint8_t const* d = i.Read_Block(b, i.Block_Key(b), &tam);
    ASSERT_NE(d, nullptr);
    TIndiceGeoCodesMPVF::TRecorrido r(i, d, tam, i.Block_Records(b));
    for (TCalleIndice s; r.Next(s);)
      for (int32_t k = 0; k < s.n_segmentos; ++k) calles[s.nombre] = s.Segmento(k).id_enlace;
  }
  EXPECT_EQ(calles, (std::map<std::string, int32_t>{{"GRIMALDI", 1}}));
}

// A name partly outside code page 1252 reads the same on the map and in the index, "?" standing for
// what the code page lacks; a name left with nothing to type is drawn but is no word of the index.
TEST_F(MakeVmapTest, ANamePartlyOutsideTheCodePageIsDrawnAndFoundWithItsQuestionMarks) {
  std::string const osm = TempDir() + "/cp.osm";
  std::string const salida = TempDir() + "/cp.vmap";
  std::string const log = TempDir() + "/cp.log";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      osm,
      "<osm><bounds minlat=\"43.73\" minlon=\"7.41\" maxlat=\"43.74\" maxlon=\"7.42\"/>\n"
      "<node id=\"1\" lon=\"7.414\" lat=\"43.736\"><tag k=\"place\" v=\"country\"/><tag k=\"name\" v=\"Monaco\"/></node>\n"
      "<node id=\"2\" lon=\"7.415\" lat=\"43.735\"><tag k=\"amenity\" v=\"cafe\"/>"
      "<tag k=\"name\" v=\"Caf\xC3\xA9 \xE2\x98\x95 \xC5\x81\xC3\xB3" "d\xC5\xBA\"/></node>\n"
      "<node id=\"3\" lon=\"7.416\" lat=\"43.735\"><tag k=\"amenity\" v=\"cafe\"/>"
      "<tag k=\"name\" v=\"\xD0\x9A\xD0\xB0\xD1\x84\xD0\xB5\"/></node>\n"
      "</osm>\n"));
  ASSERT_EQ(RunCommand(std::string(QUORV_BIN_DIR) + "/make_vmap '" + osm + "' '" + salida + "' 2> '" + log + "'"), 0);
  std::string const avisos = ReadFileBytes(log);
  EXPECT_NE(avisos.find("not all in code page 1252, indexed with \"?\": Caf\xC3\xA9"), std::string::npos) << avisos;
  EXPECT_NE(avisos.find("not in code page 1252, left out of the index: \xD0\x9A"), std::string::npos) << avisos;
  TMapaVectorialFast mapa(nullptr);
  Abre(mapa, salida);
  std::set<std::string> dibujados;
  for (TCeldaLeida const& c : Lee_Nivel(mapa, 0)) {
    for (int32_t k = 0; k < c.d->num_features; ++k)
      if (c.d->features[k].Kind() == 1 && c.d->Name(k) != nullptr) dibujados.insert(c.d->Name(k));
  }
  EXPECT_EQ(dibujados, (std::set<std::string>{"Caf\xE9 ? ?\xF3" "d?", "????"}));
  EXPECT_EQ(Pois_Hallados(mapa, "CAFE"), std::vector<std::string>{"Caf\xE9 ? ?\xF3" "d?"});
  EXPECT_EQ(Pois_Hallados(mapa, "").size(), 1u);
}

// Both maps carry the index of their extract: its places are words of the area tree under the map's
// country, and its streets are records of their city whose segments name the map's road of that name.
TEST_F(MakeVmapTest, TheMapsCarryTheAddressIndexOfTheirExtract) {
  struct Caso {
    std::string mapa;
    char const* pais;
    std::vector<char const*> lugares;
    char const* ciudad;
    std::vector<char const*> calles;
  };
  Caso const casos[] = {
      {kMonacoMapa, "Monaco", {"Monte-Carlo", "Fontvieille", "La Condamine"}, "Monaco",
       {"Avenue Princesse Alice", "Avenue des Papalins"}},
      {std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap", "Andorra", {"Andorra la Vella", "Ordino", "Aix\xC3\xA0s"},
       "Andorra la Vella", {"Carrer Bonaventura Riberaygua"}},
  };
  auto cp = [](std::string const& utf8) {
    std::string s;
    EXPECT_TRUE(Utf8_To_Codepage(utf8, 1252, s)) << utf8;
    return s;
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.mapa);
    TMapaVectorialFast mapa(nullptr);
    Abre(mapa, c.mapa);
    ASSERT_NE(mapa.indice_busqueda, nullptr);
    TIndiceGeoCodesMPVF& i = *mapa.indice_busqueda;
    EXPECT_STREQ(i.Area_Name(0).c_str(), c.pais);
    for (char const* lugar : c.lugares) {
      TContextoBusqueda<AreaIdx> ctx(10);
      ASSERT_TRUE(i.Search_Areas((Index_Key(std::string(c.pais) + "#" + cp(lugar), 1252) + "*").c_str(), ctx));
      ASSERT_GE(ctx.exactos.Count(), 1) << lugar;
      EXPECT_STREQ(i.Area_Name(ctx.exactos[0].items[0].valor).c_str(), cp(lugar).c_str());
    }
    int32_t ciudad = -1;
    for (int32_t k = 1; k < i.Area_Count(); ++k)
      if (std::string(i.Area_Name(k).c_str()) == cp(c.ciudad) && i.Area_Level(k) == 8) ciudad = k;
    ASSERT_GT(ciudad, 0);
    // The names of the map's roads by road id, from level 0.
    std::map<uint32_t, std::string> carreteras;
    for (TCeldaLeida const& celda : Lee_Nivel(mapa, 0)) {
      for (int32_t f = 0; f < celda.d->num_features; ++f) {
        TFeatureVect const& v = celda.d->features[f];
        if (v.Road_Id() != 0 && v.offset_nombre >= 0) carreteras[v.Road_Id()] = celda.d->nombres + v.offset_nombre;
      }
    }
    for (char const* calle : c.calles) {
      std::string const clave = Index_Key(cp(calle), 1252);
      int encontradas = 0;
      for (int32_t b = 0; b < i.Block_Count(); ++b) {
        if (i.Block_Key(b) != ciudad) continue;
        int32_t tam = 0;
        uint8_t const* d = i.Read_Block(b, ciudad, &tam);
        ASSERT_NE(d, nullptr);
        TIndiceGeoCodesMPVF::TRecorrido r(i, d, tam, i.Block_Records(b));
        for (TCalleIndice s; r.Next(s);) {
          std::string p = i.Prefix_Text(s.prefijo).c_str();
          std::string completa = p.empty() ? s.nombre : p + (p.back() == '\'' ? "" : " ") + s.nombre;
          if (s.area != ciudad || completa != clave) continue;
          ++encontradas;
          ASSERT_GT(s.n_segmentos, 0);
          for (int32_t k = 0; k < s.n_segmentos; ++k) {
            TSegmentoCalle g = s.Segmento(k);
            ASSERT_EQ(carreteras.count(static_cast<uint32_t>(g.id_enlace)), 1u) << calle << " road " << g.id_enlace;
            EXPECT_EQ(Index_Key(carreteras[static_cast<uint32_t>(g.id_enlace)], 1252), clave);
          }
        }
      }
      EXPECT_EQ(encontradas, 1) << calle;
    }
  }
}

// Both road networks of the made maps hold what the lister counts in the extract (kept road ways,
// junction nodes, a link each way of every piece, the one-way pieces' links not usable, the named
// links), and read back through the network reader: every node where the
// writer put it (on the block's grid), with its links, and the named links with their names.
TEST_F(MakeVmapTest, TheRoadNetworksOfTheRealMapsReadBackNodeByNode) {
  struct {
    std::string osm, mapa;
  } const casos[] = {
      {kMonacoOsm, kMonacoMapa},
      {std::string(QUORV_DATA_SOURCE_DIR) + "/osm/andorra.osm.gz", std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap"},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.mapa);
    TOsmExtracto e;
    std::string error;
    ASSERT_TRUE(e.Read_File(c.osm, error)) << error;
    TCapasPolilineasMain capas;
    TVmapFichero m;
    TIdsCarretera ids;
    ASSERT_TRUE(Build_Vmap_From_Osm(e, TOsmVmapOpciones(), capas, m, error, &ids)) << error;
    std::vector<TRedW> redes;
    ASSERT_TRUE(Build_Road_Networks(e, ids, redes, error)) << error;
    ASSERT_EQ(redes.size(), 2u);
    TRedStream flujo;
    ASSERT_TRUE(Write_Network_Stream(redes, flujo, error)) << error;

    // The lister's count of the way table over the extract.
    std::string const lista = quorv_test::TempDir() + "/red.json";
    ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + std::string(QUORV_SOURCE_DIR) +
                                     "/tests/vectormaps/osm_red_lister.py '" + c.osm + "' " + lista + ".lengths > " + lista),
              0)
        << "/usr/bin/python3 is needed";
    std::ifstream f(lista);
    std::string json((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto cuenta = [&json](char const* clave) {
      size_t p = json.find(std::string("\"") + clave + "\": ");
      return p == std::string::npos ? -1L : std::stol(json.substr(p + std::strlen(clave) + 4));
    };
    // osmium counts the extract the lister starts from (the extracts' <osm> has no version, which it asks).
    for (char const* clase : {"nodes", "ways"}) {
      std::string const cuenta_osmium = quorv_test::TempDir() + "/osmium.txt";
      ASSERT_EQ(quorv_test::RunCommand("zcat '" + c.osm + "' | sed '2s/<osm /<osm version=\"0.6\" /' | osmium fileinfo -e -F osm -g data.count." +
                                       clase + " - > " + cuenta_osmium),
                0)
          << "osmium (osmium-tool) is needed";
      std::ifstream fo(cuenta_osmium);
      long n = -1;
      fo >> n;
      EXPECT_EQ(n, cuenta((std::string("osm_") + clase).c_str())) << clase;
    }
    long unicos = 0, enlaces = 0;
    std::set<uint32_t> carreteras;
    for (size_t i = 0; i < redes[0].nodos.size(); ++i) enlaces += static_cast<long>(redes[0].nodos[i].enlaces.size());
    for (TRedBloqueW const& b : redes[0].bloques) {
      for (TRedAristaW const& a : b.aristas) carreteras.insert(a.carretera);
    }
    for (TRedNodoW const& n : redes[0].nodos) {
      for (TRedEnlaceW const& l : n.enlaces) unicos += l.usable ? 0 : 1;
    }
    // Road id 0: the joins of split junctions.
    carreteras.erase(0u);
    EXPECT_EQ(static_cast<long>(carreteras.size()), cuenta("ways"));
    EXPECT_EQ(static_cast<long>(redes[0].nodos.size()), cuenta("junctions") + cuenta("extra"));
    EXPECT_EQ(enlaces, 2 * cuenta("pieces") + 2 * cuenta("extra"));
    EXPECT_EQ(unicos, cuenta("one_way"));

    TMapaVectorialFast mapa(nullptr);
    Abre(mapa, c.mapa);
    ASSERT_NE(mapa.redes, nullptr);
    for (int k = 0; k < 2; ++k) {
      TRedMapa* r = mapa.redes->Select_Network(k == 1);
      ASSERT_NE(r, nullptr);
      ASSERT_TRUE(r->Is_Loaded());
      r->Enable_Names(true);
      ASSERT_EQ(r->num_nodos, static_cast<int32_t>(redes[k].nodos.size()));
      size_t nombres = 0, leidos = 0;
      for (TRedBloqueW const& b : redes[k].bloques) nombres += b.nombres.size();
      for (int32_t i = 0; i < r->num_nodos; ++i) {
        int32_t x = 0, y = 0;
        ASSERT_TRUE(r->Node_Units(i, x, y)) << i;
        EXPECT_EQ(x, flujo.cuantizadas[k][i][0]) << i;
        EXPECT_EQ(y, flujo.cuantizadas[k][i][1]) << i;
        TVistaNodo v;
        ASSERT_TRUE(r->Open_Node(i, v)) << i;
        EXPECT_EQ(v.enlaces, static_cast<int32_t>(redes[k].nodos[i].enlaces.size())) << i;
        for (int32_t l = 0; l < v.enlaces; ++l) {
          DString nombre;
          if (r->Link_Name(i, l, nombre) && nombre.strlen() > 0) ++leidos;
        }
      }
      EXPECT_EQ(leidos, nombres);
      EXPECT_GT(nombres, 0u);
      if (k == 0) {
        EXPECT_EQ(static_cast<long>(leidos), 2 * cuenta("named"));
        // Each piece's length read back against the lister's great circle: both links of a piece carry
        // it, stored as whole metres (cut down) and shifted right by up to 3 bits beyond 65535 m, so a
        // read length lies up to 2^shift metres below; the rest allows the two formulas' rounding.
        std::map<int32_t, double> leida;
        for (int32_t i = 0; i < r->num_nodos; ++i) {
          TVistaNodo v;
          ASSERT_TRUE(r->Open_Node(i, v)) << i;
          for (int32_t l = 0; l < v.enlaces; ++l) {
            uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, l));
            leida[TRedMapa::Edge_Road_Id(e)] += TRedMapa::Edge_Length(e);
          }
        }
        struct Suma {
          double metros = 0, corte = 0, holgura = 0;
        };
        std::map<int32_t, Suma> esperada;
        std::ifstream fl(lista + ".lengths");
        int64_t via = 0;
        double metros = 0;
        size_t piezas = 0;
        while (fl >> via >> metros) {
          ++piezas;
          auto id = ids.find(via);
          ASSERT_NE(id, ids.end()) << via;
          uint32_t mantisa = 0, shift = 0;
          TRedMapa::Encode_Length(metros, mantisa, shift);
          Suma& x = esperada[id->second];
          x.metros += 2 * metros;
          x.corte += 2 * static_cast<double>(1u << shift);
          x.holgura += 2 * (0.05 + 1e-5 * metros);
        }
        EXPECT_EQ(static_cast<long>(piezas), cuenta("pieces"));
        for (auto const& [carretera, x] : esperada) {
          SCOPED_TRACE(testing::Message() << "road " << carretera);
          EXPECT_LE(leida[carretera], x.metros + x.holgura);
          EXPECT_GT(leida[carretera], x.metros - x.corte - x.holgura);
        }
      }
    }
  }
}

// A fixed sample of the main network's links on both real maps: the road's shape in the vector map
// (slot 97, by the link's road id) passes through both of the link's nodes, and the stretch between
// them starts and ends on them: the tool keeps every node as a vertex of level 0, and a road cut at a
// cell edge has the same edge point in both cells, which the shape is followed by.
TEST_F(MakeVmapTest, TheRoadShapeOfSampledLinksEndsOnBothNodes) {
  // Metres: a node lies on the block grid and a shape vertex on its cell's grid, each a few
  // decimetres at these maps' extents.
  constexpr double kCerca = 2.0;
  for (std::string const& nombre : {kMonacoMapa, std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap"}) {
    SCOPED_TRACE(nombre);
    TMapaVectorialFast mapa(nullptr);
    Abre(mapa, nombre);
    ASSERT_NE(mapa.redes, nullptr);
    TRedMapa& r = *mapa.redes->Select_Network(false);
    ASSERT_TRUE(r.Is_Loaded());
    // A fixed linear congruential walk: the same sample on every machine.
    uint32_t azar = 20261228u;
    int probados = 0;
    for (int intento = 0; intento < 4000 && probados < 300; ++intento) {
      azar = azar * 1103515245u + 12345u;
      int32_t const i = static_cast<int32_t>((azar >> 8) % static_cast<uint32_t>(r.num_nodos));
      TVistaNodo v;
      ASSERT_TRUE(r.Open_Node(i, v)) << i;
      if (v.enlaces == 0) continue;
      int32_t const l = static_cast<int32_t>((azar >> 3) % static_cast<uint32_t>(v.enlaces));
      int32_t const carretera =
          TRedMapa::Edge_Road_Id(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, l)));
      int32_t const destino = TRedMapa::Link_Target(v.registro, l, i);
      // Road id 0: the zero-length joins of a split junction have no shape.
      if (carretera == 0 || destino == i) continue;
      SCOPED_TRACE(testing::Message() << "node " << i << " link " << l << " road " << carretera);
      TPuntoCoord desde, hasta;
      ASSERT_TRUE(r.Node_Coordinate(i, desde));
      ASSERT_TRUE(r.Node_Coordinate(destino, hasta));
      // The extract's road ways run on past its bounds, the map's frame; there the map holds no shape.
      int32_t columna = 0, fila = 0;
      if (!mapa.niveles[0].Cell_Of_Point(desde, columna, fila) || !mapa.niveles[0].Cell_Of_Point(hasta, columna, fila))
        continue;
      TPolilineaCoords forma;
      ASSERT_TRUE(r.Get_Link_Geometry(carretera, desde, hasta, forma, 1));
      ASSERT_GT(forma.puntos.Count(), 1);
      for (TPuntoCoord const* nodo : {&desde, &hasta}) {
        double d2 = 1.0;
        TPuntoCoord punto;
        double indice = 0;
        ASSERT_TRUE(TRedMapa::Nearest_On_Polyline(forma, 0, forma.puntos.Count() - 1, *nodo, d2, punto, indice));
        EXPECT_LT(nodo->Distance(punto, 1), kCerca);
      }
      TPolilineaCoords tramo;
      ASSERT_TRUE(r.Get_Link_Geometry(carretera, desde, hasta, tramo, 0));
      ASSERT_GT(tramo.puntos.Count(), 1);
      EXPECT_LT(tramo.puntos[0].Distance(desde, 1), kCerca);
      EXPECT_LT(tramo.puntos[tramo.puntos.Count() - 1].Distance(hasta, 1), kCerca);
      ++probados;
    }
    EXPECT_EQ(probados, 300);
  }
}
