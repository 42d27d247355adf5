// The address search through the map's entry, on maps the writer makes with an index.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/datums_programa.h"
#include "tests/support/idioma_global.h"
#include "tests/support/red_cruces.h"
#include "tests/support/test_env.h"
#include "tools/writer/indice_texto.h"
#include "tools/writer/indice_writer.h"
#include "tools/writer/vmap_writer.h"

namespace {

using quorv_test::TConjuntoCruces;
using quorv_test::TRedCruces;

// padre is the position of the parent in the index's area list, -1 for the country. The rectangle
// runs from the south-west to the north-east corner, in degrees, longitude first.
TIdxArea Area(char const* nombre, int nivel, int padre, float x0, float y0, float x1, float y1) {
  TIdxArea a;
  a.nombre = nombre;
  a.nivel = nivel;
  a.padre = padre;
  a.rect[0] = x0, a.rect[1] = y0, a.rect[2] = x1, a.rect[3] = y1;
  return a;
}

// The link number also serves as the network reference, so a test can tell from the link in an
// answer which segment was chosen. Each side has its own first and last house number, and 0 on
// both ends means that the side has no numbers.
TIdxSegmento Segmento(int32_t enlace, int a1, int a2, int b1, int b2) {
  TIdxSegmento s;
  s.id_enlace = enlace;
  s.ref_red = static_cast<uint32_t>(enlace);
  s.a_primero = static_cast<int16_t>(a1), s.a_ultimo = static_cast<int16_t>(a2);
  s.b_primero = static_cast<int16_t>(b1), s.b_ultimo = static_cast<int16_t>(b2);
  return s;
}

// ciudad is a position in the area list, and prefijo and sufijo are positions in the index's
// dictionaries, where 0 is the empty text. By default a street has one segment, odd numbers 1-9 on
// side A and even numbers 2-10 on side B.
TIdxCalle Calle(uint16_t ciudad, char const* nombre, std::vector<TIdxSegmento> segmentos = {Segmento(1, 1, 9, 2, 10)},
                uint16_t prefijo = 0, uint16_t sufijo = 0) {
  TIdxCalle c;
  c.areas[0] = 1;
  c.areas[1] = ciudad;
  c.prefijo = prefijo;
  c.sufijo = sufijo;
  c.nombre = nombre;
  c.segmentos = std::move(segmentos);
  return c;
}

// Spain > Castilla (a region) > Madrid, Madridejos, Toledo; Chamberí a district of Madrid. Madrid has
// 25 streets holding MAYOR: itself, five ending in it and nineteen that go on after it.
TIdxIndice Indice(int version) {
  // Positions matter throughout: streets, postcodes and the tree name areas by their place in this
  // list, and the tests expect 2 for Madrid and 5 for its district. Insert new areas at the end.
  TIdxIndice x;
  x.version = version;
  x.areas = {Area("Spain", 0, -1, -4.5f, 39.5f, -3.0f, 40.8f), Area("Castilla", 3, 0, -4.5f, 39.5f, -3.0f, 40.8f),
             Area("Madrid", 8, 1, -3.80f, 40.35f, -3.60f, 40.50f), Area("Madridejos", 8, 1, -3.55f, 39.45f, -3.50f, 39.50f),
             Area("Toledo", 8, 1, -4.10f, 39.80f, -3.95f, 39.90f),
             Area("Chamber\xED", 9, 2, -3.72f, 40.43f, -3.69f, 40.44f)};
  x.prefijos = {"", "CALLE DE", "AVENIDA", "CARRER D'"};
  x.sufijos = {"", "NORTE"};
  // Streets 0 to 24 are the ones holding MAYOR, which puts ATOCHA at position 25, where the house
  // number test picks it up. A street added before it moves that position.
  x.calles.push_back(Calle(2, "MAYOR"));
  for (char const* p : {"A", "B", "C", "D", "E"}) x.calles.push_back(Calle(2, (std::string(p) + " MAYOR").c_str()));
  for (int k = 1; k <= 19; ++k) x.calles.push_back(Calle(2, ("MAYORAL " + std::to_string(k)).c_str()));
  // Even numbers are on side A and odd ones on side B, and the second segment goes on where the
  // first stops, so the whole street spans 1 to 38.
  x.calles.push_back(Calle(2, "ATOCHA", {Segmento(7001, 2, 20, 1, 19), Segmento(7002, 22, 38, 21, 37)}));
  x.calles.push_back(Calle(2, "ALCALA", {Segmento(7101, 1, 9, 2, 10)}, 1));
  x.calles.push_back(Calle(2, "ALCALA", {Segmento(7102, 11, 19, 12, 20)}, 2));
  x.calles.push_back(Calle(2, "ALCALA", {Segmento(7103, 21, 29, 22, 30)}, 2, 1));
  // Two different cases without house numbers: this record has no segments at all, while the next
  // has two segments whose sides are all zero.
  x.calles.push_back(Calle(2, "SIN TRAMOS", {}));
  x.calles.push_back(Calle(2, "SIN NUMEROS", {Segmento(7201, 0, 0, 0, 0), Segmento(7202, 0, 0, 0, 0)}));
  x.calles.push_back(Calle(3, "ENGOLASTERS", {Segmento(7301, 1, 5, 2, 6)}, 3));
  x.postales = {{"28012", 2}, {"45710", 3}};
  // The key is the country, "#" and the folded name, without accents, as in CHAMBERI. The region
  // has no entry of its own.
  x.arbol_areas = {{"SPAIN#MADRID", {2}}, {"SPAIN#MADRIDEJOS", {3}}, {"SPAIN#TOLEDO", {4}}, {"SPAIN#CHAMBERI", {5}}};
  return x;
}

// A version-26 map of the index, with Spain's name tables (primary "Spain", Spanish "Espana").
struct TMapaIndice {
  // Declared before mapa, whose constructor receives its address, so the map set exists before the
  // map and outlives it.
  TConjuntoCruces conjunto;
  TMapaVectorialFast mapa;
  TRedCruces red;
  // The tests must check this before they use the map: the constructor can only record failures
  // with EXPECT, as the fatal ASSERT macros return from the function and don't compile in a
  // constructor.
  bool ok = false;

  // Without con_conjunto the map belongs to no map set, and so has no routing engine to ask for
  // cross streets. capas gives the map its layers for the tests on places.
  TMapaIndice(TIdxIndice const& x, char const* nombre, bool con_conjunto = true, TCapasPolilineasMain* capas = nullptr)
      : mapa(con_conjunto ? static_cast<TElementoGPS*>(&conjunto) : nullptr) {
    TVmapFichero m;
    m.capas = capas;
    m.codepage = 1252;
    m.niveles.push_back(TVmapNivel());
    m.idiomas = {"", "spa"};
    m.con_tablas = true;
    // Each name goes with a position in the language list above, so "Espana" is the name for
    // "spa".
    m.tablas = {{{"Spain", 0}, {"Espana", 1}}};
    std::string e;
    EXPECT_TRUE(Embed_Index(m, x, e)) << e;
    std::string ruta = quorv_test::TempDir() + "/" + nombre;
    EXPECT_TRUE(Write_Vmap(m, ruta, e)) << e;
    DString error;
    {
      // The map's names in Spanish, the language the engine runs in while it opens.
      quorv_test::IdiomaGlobal guarda;
      TIdiomaDefGPS::Global().idiomas.corto = "spa";
      // A map that opens but brings no index counts as a failure too, since the tests go straight
      // to indice_busqueda.
      ok = mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false) && mapa.indice_busqueda;
    }
    EXPECT_TRUE(ok) << error.c_str();
    // House numbers are placed on the road through this stand-alone network, which holds only the
    // two links of ATOCHA and also records the requests it gets.
    if (ok) mapa.indice_busqueda->red = &red;
    // ATOCHA runs east from node 1 over node 2 to node 3; the other roads meet it there.
    red.enlaces = {{7001, {1, 2}}, {7002, {2, 3}}};
    // Each link is 0.03 degrees of longitude long at a constant latitude, so a fraction along it
    // is easy to work out: a third of the first link ends at -3.69.
    red.posiciones = {{1, {-3.70, 40.41}}, {2, {-3.67, 40.41}}, {3, {-3.64, 40.41}}};
    // The roads that meet at each node, by name. ATOCHA itself is at the three nodes and PRADO at
    // two, which shows that an answer leaves out the street asked about and lists a crossing road
    // once.
    conjunto.motor.cruces = {{1, {"ATOCHA", "PRADO", "HUERTAS"}}, {2, {"ATOCHA", "PRINCIPE", "PRADO"}},
                             {3, {"ATOCHA", "COMPRA PRONTO"}}};
  }
};

// total is what the search returned: the number of matches, which may exceed the entries listed,
// or -1 when it can't answer. The list is held by a shared pointer, so answers can be copied and
// reassigned cheaply.
struct TRespuesta {
  int32_t total = 0;
  std::vector<std::string> nombres;
  std::string siguientes;
  std::shared_ptr<VectorP<TGeoCode>> lista = std::make_shared<VectorP<TGeoCode>>(10, 10, true);
};

TRespuesta Busca(TMapaVectorialBase& mapa, TGeoCode& q, int32_t flags, int32_t limite) {
  TRespuesta r;
  DString siguientes;
  TPuntoCoord referencia;
  referencia.Set_Grados(TPuntoGrados(-3.70, 40.42));
  r.total = mapa.Search_Address(q, *r.lista, flags, limite, siguientes, referencia);
  r.siguientes = siguientes.c_str();
  for (int32_t i = 0; i < r.lista->Count(); ++i) {
    TGeoCode& g = (*r.lista)[i];
    // Which field names a result depends on the query: the street when one was asked for,
    // otherwise the district if the result has one, and the city if not.
    bool calle = !q.calle.IsEmpty() || !q.calle_corta.IsEmpty();
    r.nombres.push_back(calle ? g.calle.c_str() : !g.barrio.IsEmpty() ? g.barrio.c_str() : g.ciudad.c_str());
  }
  return r;
}

TGeoCode Ciudad(char const* ciudad, char const* pais = "Spain") {
  TGeoCode q;
  q.pais = pais;
  q.ciudad = ciudad;
  return q;
}

TGeoCode Calle_En(char const* calle, char const* ciudad = "Madrid") {
  TGeoCode q = Ciudad(ciudad);
  q.calle = calle;
  return q;
}

using Strings = std::vector<std::string>;

// The next letters without the variants the expansion appends (Æ after A, Ø after O...).
std::string Letras(std::string const& t) {
  std::string r;
  for (char c : t)
    if (static_cast<unsigned char>(c) < 128) r += c;
  return r;
}

class BusquedaDirecciones : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    // Each version writes its map under its own file name, so the runs don't overwrite each
    // other's file.
    m = std::make_unique<TMapaIndice>(Indice(GetParam()), ("v" + std::to_string(GetParam()) + ".vmap").c_str());
    ASSERT_TRUE(m->ok);
  }
  std::unique_ptr<TMapaIndice> m;
};

// Version 4 searches cities by scanning the areas, version 7 by the area tree: both give the same.
INSTANTIATE_TEST_SUITE_P(LinearAndTree, BusquedaDirecciones, ::testing::Values(4, 7));

TEST_P(BusquedaDirecciones, CitiesShortestFirstExactFirstWithTheirNextLetters) {
  struct {
    char const* tecleado;
    int32_t limite;
    int32_t total;
    Strings nombres;
    std::string siguientes;
  } const casos[] = {
      {"MAD", 10, 2, {"Madrid", "Madridejos"}, "R"},
      {"mad", 10, 2, {"Madrid", "Madridejos"}, "R"},
      {"MADRID", 10, 2, {"Madrid", "Madridejos"}, "E"},
      {"MADRIDEJOS", 10, 1, {"Madridejos"}, ""},
      {"CHAMBERI", 10, 1, {"Chamber\xED"}, ""},
      {"XYZ", 10, 0, {}, ""},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.tecleado);
    TGeoCode q = Ciudad(c.tecleado);
    TRespuesta r = Busca(m->mapa, q, 0, c.limite);
    EXPECT_EQ(r.total, c.total);
    // The tree lists the words as it meets them: the same set, the order the linear search's.
    if (GetParam() < 5) {
      EXPECT_EQ(r.nombres, c.nombres);
    } else {
      EXPECT_EQ(std::set<std::string>(r.nombres.begin(), r.nombres.end()),
                std::set<std::string>(c.nombres.begin(), c.nombres.end()));
      // But a word typed whole is listed first ("MADRID" before "Madridejos").
      for (std::string const& n : c.nombres) {
        if (Index_Key(n, 1252) == Index_Key(c.tecleado, 1252)) {
          ASSERT_FALSE(r.nombres.empty());
          EXPECT_EQ(r.nombres[0], n);
        }
      }
    }
    EXPECT_EQ(Letras(r.siguientes), c.siguientes);
  }
  // A found district carries its city.
  TGeoCode q = Ciudad("CHAMBERI");
  TRespuesta r = Busca(m->mapa, q, 0, 10);
  ASSERT_EQ(r.lista->Count(), 1);
  EXPECT_STREQ((*r.lista)[0].ciudad.c_str(), "Madrid");
  EXPECT_EQ((*r.lista)[0].indice_area, 5);
  // The path runs from the region down to the parent city and leaves out both the country and the
  // district itself.
  EXPECT_STREQ((*r.lista)[0].ruta_area.c_str(), "Castilla > Madrid");
}

TEST_P(BusquedaDirecciones, AnEmptyCityOrTooManyMatchesGiveOnlyTheNextLetters) {
  TGeoCode q = Ciudad("");
  TRespuesta r = Busca(m->mapa, q, 0, 2);
  EXPECT_TRUE(r.nombres.empty());
  // One letter for each different start, in order: M serves both Madrid and Madridejos. With the
  // limit at 2 the matches are counted but not listed.
  EXPECT_EQ(Letras(r.siguientes), "CMT");
  EXPECT_GE(r.total, 2);
}

TEST_P(BusquedaDirecciones, StreetsKeepExactAndEndMatchesBeyondTheLimit) {
  TGeoCode q = Calle_En("MAYOR");
  TRespuesta r = Busca(m->mapa, q, 0, 10);
  EXPECT_EQ(r.total, 25);
  // Of the 25 matches, the exact one and the five ending in MAYOR are kept despite the limit of
  // 10, and a last entry "..." stands for the nineteen others: 1 + 5 + 1 = 7. The next letter A
  // comes from MAYORAL.
  ASSERT_EQ(r.nombres.size(), 7u);
  EXPECT_EQ(r.nombres[0], "MAYOR");
  EXPECT_EQ(std::set<std::string>(r.nombres.begin() + 1, r.nombres.end() - 1),
            (std::set<std::string>{"A MAYOR", "B MAYOR", "C MAYOR", "D MAYOR", "E MAYOR"}));
  EXPECT_EQ(r.nombres.back(), "...");
  EXPECT_EQ(Letras(r.siguientes), "A");
  // Never more than twice the limit of them.
  q = Calle_En("MAYOR");
  r = Busca(m->mapa, q, 0, 2);
  EXPECT_EQ(r.total, 25);
  // Twice the limit of 2 gives four streets, and the "..." entry makes five.
  EXPECT_EQ(r.nombres.size(), 5u);
  // Within the limit, shortest first, with the city chosen.
  q = Calle_En("ALCALA");
  r = Busca(m->mapa, q, 0, 10);
  // The length counts the whole written name: 14, 15 and 20 characters. The short name and the
  // prefix are still given separately.
  EXPECT_EQ(r.nombres, (Strings{"AVENIDA ALCALA", "CALLE DE ALCALA", "AVENIDA ALCALA NORTE"}));
  EXPECT_EQ((*r.lista)[0].indice_area, 2);
  EXPECT_STREQ((*r.lista)[0].calle_corta.c_str(), "ALCALA");
  EXPECT_STREQ((*r.lista)[0].prefijo.c_str(), "AVENIDA");
  // One character with more matches than the limit: the count and the letters, no list.
  q = Calle_En("M");
  r = Busca(m->mapa, q, 0, 10);
  // The letter matches inside a word as well: the 25 MAYOR streets give A, SIN NUMEROS gives E and
  // SIN TRAMOS gives O.
  EXPECT_EQ(r.total, 27);
  EXPECT_TRUE(r.nombres.empty());
  EXPECT_EQ(Letras(r.siguientes), "AEO");
}

TEST_P(BusquedaDirecciones, PrefixSuffixAndTheStreetWrittenWhole) {
  TGeoCode q = Calle_En("ALCALA");
  q.prefijo = "AVENIDA";
  // The prefix alone leaves the two avenues, with and without a suffix; the suffix added below
  // leaves one.
  EXPECT_EQ(Busca(m->mapa, q, 0, 10).nombres, (Strings{"AVENIDA ALCALA", "AVENIDA ALCALA NORTE"}));
  q.sufijo = "NORTE";
  EXPECT_EQ(Busca(m->mapa, q, 0, 10).nombres, Strings{"AVENIDA ALCALA NORTE"});
  // A prefix the dictionary lacks is carried by no street.
  q = Calle_En("ALCALA");
  q.prefijo = "PASEO";
  EXPECT_EQ(Busca(m->mapa, q, 0, 10).total, 0);

  q = Calle_En("ENGOLASTERS", "Madridejos");
  TRespuesta r = Busca(m->mapa, q, 0, 10);
  ASSERT_EQ(r.lista->Count(), 1);
  // A prefix that ends in an apostrophe is joined to the name without a blank, unlike "CALLE DE"
  // or "AVENIDA".
  EXPECT_STREQ((*r.lista)[0].calle.c_str(), "CARRER D'ENGOLASTERS");
  DString completa;
  (*r.lista)[0].GetCompleteStreet(completa);
  EXPECT_STREQ(completa.c_str(), "CARRER D'ENGOLASTERS");

  q = Calle_En("ATOCHA");
  r = Busca(m->mapa, q, 0, 10);
  ASSERT_EQ(r.lista->Count(), 1);
  // The range covers both sides of both segments: 1 is the lowest number on side B and 38 the
  // highest on side A.
  EXPECT_EQ((*r.lista)[0].rango_primero, 1);
  EXPECT_EQ((*r.lista)[0].rango_ultimo, 38);
}

TEST_P(BusquedaDirecciones, TheCityOfAStreetByPostcodeNameOrDistrict) {
  struct {
    char const* ciudad;
    char const* postal;
    int32_t total;
  } const casos[] = {
      {"", "28012", 1}, {"Madrid", "", 1}, {"MADRID", "", 1}, {"Chamber\xED", "", 1}, {"Toledo", "", 0},
      {"Nowhere", "", -1}, {"", "99999", -1},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.ciudad);
    TGeoCode q = Calle_En("ATOCHA", c.ciudad);
    q.codigo_postal = c.postal;
    TRespuesta r = Busca(m->mapa, q, 0, 10);
    EXPECT_EQ(r.total, c.total);
    EXPECT_EQ(r.nombres, c.total == 1 ? Strings{"ATOCHA"} : Strings{});
    if (c.total == 1) {
      EXPECT_EQ((*r.lista)[0].indice_area, 2);
    }
  }
}

TEST_P(BusquedaDirecciones, HouseNumbersChooseTheirSegmentAndSide) {
  TIndiceGeoCodesMPVF& i = *m->mapa.indice_busqueda;
  struct {
    int32_t numero;
    int32_t segmento;
    bool lado_b;
    double fraccion;
  } const casos[] = {
      {7, 0, true, 1.0 / 3}, {8, 0, false, 1.0 / 3}, {20, 0, false, 1.0}, {22, 1, false, 0.0},
      {37, 1, true, 1.0}, {40, 1, false, 0.0}, {0, 0, true, 0.0}, {-5, 0, true, 0.0},
  };
  TIdxCalle c = Indice(GetParam()).calles[25];
  // Guards the position 25 used above, so a change to the street list fails here and not in the
  // numbers below.
  ASSERT_EQ(c.nombre, "ATOCHA");
  // The record as the walker gives it: found through the search's own block walk.
  TGeoCode q = Calle_En("ATOCHA");
  q.numero_portal = 7;
  // Flag 1 asks for refined results, which is what sends the search to the network for the
  // position of the house.
  TRespuesta r = Busca(m->mapa, q, 1, 10);
  ASSERT_EQ(r.lista->Count(), 1);
  EXPECT_EQ((*r.lista)[0].id_enlace, 7001);
  // A third along the road from node 1 to node 2, asked in the city's rectangle (mode 2).
  TPuntoGrados g;
  (*r.lista)[0].posicion.Get_Grados(g);
  EXPECT_NEAR(g.lon, -3.69, 1e-4);
  EXPECT_NEAR(g.lat, 40.41, 1e-5);
  ASSERT_FALSE(m->red.pedidos.empty());
  EXPECT_EQ(m->red.pedidos.back(), (std::pair<int32_t, int32_t>{7001, 2}));
  TPuntoGrados d;
  m->red.peticion_desde.Get_Grados(d);
  // The request starts at the north-west corner of Madrid's rectangle, its lowest longitude and
  // highest latitude.
  EXPECT_NEAR(d.lon, -3.80, 1e-3);
  EXPECT_NEAR(d.lat, 40.50, 1e-3);

  for (int32_t b = 0; b < i.Block_Count(); ++b) {
    if (i.Block_Key(b) != 2) continue;
    // The lock is taken before Read_Block and lasts until the end of this turn, so it covers the
    // whole walk over the bytes returned.
    TCriticalSectionLock bloqueo(&i.seccion, true);
    int32_t tam = 0;
    uint8_t const* datos = i.Read_Block(b, 2, &tam);
    TIndiceGeoCodesMPVF::TRecorrido recorrido(i, datos, tam, i.Block_Records(b));
    for (TCalleIndice s; recorrido.Next(s);) {
      int32_t seg = -1;
      bool lado_b = false;
      double f = -1;
      if (std::string(s.nombre) == "ATOCHA") {
        for (auto const& k : casos) {
          SCOPED_TRACE(k.numero);
          ASSERT_TRUE(i.House_Number_Segment(s, k.numero, seg, lado_b, f));
          EXPECT_EQ(seg, k.segmento);
          EXPECT_EQ(lado_b, k.lado_b);
          EXPECT_NEAR(f, k.fraccion, 1e-9);
        }
      } else if (std::string(s.nombre) == "SIN TRAMOS") {
        // With no segment to choose the call returns false, and the search below then drops the
        // street from its answer.
        EXPECT_FALSE(i.House_Number_Segment(s, 3, seg, lado_b, f));
      } else if (std::string(s.nombre) == "SIN NUMEROS") {
        // No side carries numbers: the first segment, never a guess among numberless sides.
        ASSERT_TRUE(i.House_Number_Segment(s, 3, seg, lado_b, f));
        EXPECT_EQ(seg, 0);
      }
    }
  }
  // A record without segments has no place for a number.
  q = Calle_En("SIN");
  q.numero_portal = 3;
  // "SIN" matches two streets, but with a house number asked only the one with segments remains.
  EXPECT_EQ(Busca(m->mapa, q, 1, 10).nombres, Strings{"SIN NUMEROS"});
}

class BusquedaDireccionesMapa : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
};

TEST_F(BusquedaDireccionesMapa, AVersion3IndexPlacesNumbersByTheFallbackOnly) {
  TMapaIndice m(Indice(3), "v3.vmap");
  ASSERT_TRUE(m.ok);
  TIndiceGeoCodesMPVF& i = *m.mapa.indice_busqueda;
  for (int32_t b = 0; b < i.Block_Count(); ++b) {
    TCriticalSectionLock bloqueo(&i.seccion, true);
    int32_t tam = 0;
    // Each block is read with its own key, as this test looks for ATOCHA in the whole index and
    // not just in one city.
    uint8_t const* datos = i.Read_Block(b, i.Block_Key(b), &tam);
    TIndiceGeoCodesMPVF::TRecorrido recorrido(i, datos, tam, i.Block_Records(b));
    for (TCalleIndice s; recorrido.Next(s);) {
      if (std::string(s.nombre) != "ATOCHA") continue;
      int32_t seg = -1;
      bool lado_b = true;
      double f = -1;
      // 7 lies in side A's 2-20 of the first segment, though not of its parity.
      ASSERT_TRUE(i.House_Number_Segment(s, 7, seg, lado_b, f));
      EXPECT_EQ(seg, 0);
      EXPECT_FALSE(lado_b);
      // In this version the number gives only the segment and the side: the fraction stays 0,
      // where versions 4 and 7 give a third of the way for 7.
      EXPECT_EQ(f, 0.0);
      ASSERT_TRUE(i.House_Number_Segment(s, 21, seg, lado_b, f));
      // 21 is past both ranges of the first segment, 2-20 and 1-19, and begins side B of the
      // second.
      EXPECT_EQ(seg, 1);
    }
  }
}

TEST_F(BusquedaDireccionesMapa, CountriesByPrimaryOrAlternativeNameAndOnlyTheMapsOwn) {
  TMapaIndice m(Indice(7), "paises.vmap");
  ASSERT_TRUE(m.ok);
  ASSERT_EQ(m.mapa.nombres_localizados.Count(), 1);
  // The map was opened with Spanish as the language, so its localised name is the "spa" entry,
  // while "Spain" remains the primary name. Both must be accepted, in any case.
  ASSERT_STREQ(m.mapa.nombres_localizados[0].c_str(), "Espana");
  for (char const* pais : {"Spain", "SPAIN", "Espana", "espana"}) {
    SCOPED_TRACE(pais);
    TGeoCode q = Ciudad("MAD", pais);
    TRespuesta r = Busca(m.mapa, q, 0, 10);
    EXPECT_EQ(r.total, 2);
    ASSERT_EQ(r.nombres.size(), 2u);
    // The caller's spelling comes back, and stays in the query.
    EXPECT_STREQ((*r.lista)[0].pais.c_str(), pais);
    EXPECT_STREQ(q.pais.c_str(), pais);
  }
  TGeoCode q = Ciudad("MAD", "France");
  TRespuesta r = Busca(m.mapa, q, 0, 10);
  // Another country is an answer of no matches, 0, and not the -1 of a map that can't search.
  EXPECT_EQ(r.total, 0);
  EXPECT_EQ(r.lista->Count(), 0);
}

TEST_F(BusquedaDireccionesMapa, AUtf8QueryComesBackInUtf8AndStaysAsItWas) {
  TMapaIndice m(Indice(7), "utf8.vmap");
  ASSERT_TRUE(m.ok);
  TGeoCode q = Ciudad("Chamber\xC3\xAD");
  // The code page must go with the bytes: the two UTF-8 bytes of the last letter are a single byte
  // in the map's 1252, and the search has to convert them before it compares.
  q.ciudad.SetCodepage(65001);
  q.pais.SetCodepage(65001);
  TRespuesta r = Busca(m.mapa, q, 0, 10);
  ASSERT_EQ(r.lista->Count(), 1);
  EXPECT_STREQ((*r.lista)[0].barrio.c_str(), "Chamber\xC3\xAD");
  EXPECT_EQ((*r.lista)[0].barrio.GetCodepage(), 65001);
  EXPECT_STREQ(q.ciudad.c_str(), "Chamber\xC3\xAD");
  EXPECT_EQ(q.ciudad.GetCodepage(), 65001);
  // A character the map's code page lacks answers nothing from this map.
  TGeoCode ruso = Ciudad("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
  ruso.ciudad.SetCodepage(65001);
  r = Busca(m.mapa, ruso, 0, 10);
  EXPECT_EQ(r.total, 0);
  // The failed conversion must not touch the query, as the caller may put the same one to another
  // map.
  EXPECT_STREQ(ruso.ciudad.c_str(), "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
}

TEST_F(BusquedaDireccionesMapa, CrossStreetsFromTheRoutingEngineOfTheMapSet) {
  TMapaIndice m(Indice(7), "cruces.vmap");
  ASSERT_TRUE(m.ok);
  TGeoCode q = Calle_En("ATOCHA");
  q.calle_cruce = "*";
  TRespuesta r = Busca(m.mapa, q, 0, 10);
  // Four different roads: PRADO meets the street at two nodes but counts once, and ATOCHA is left
  // out. They come in the order of the nodes along the street.
  EXPECT_EQ(r.total, 4);
  EXPECT_EQ(r.nombres, (Strings{"PRADO", "HUERTAS", "PRINCIPE", "COMPRA PRONTO"}));
  // The "*" query offers the whole keyboard range, not just the letters that begin the roads
  // found.
  for (char c : std::string("AZ 09")) EXPECT_NE(r.siguientes.find(c), std::string::npos) << c;
  // The roles are exchanged in the answer: calle holds the crossing road and calle_cruce the
  // street that was asked about.
  EXPECT_STREQ((*r.lista)[0].calle_cruce.c_str(), "ATOCHA");
  TPuntoGrados g;
  (*r.lista)[2].posicion.Get_Grados(g);
  // PRINCIPE is third in the list and meets the street at node 2, so it takes that node's
  // position.
  EXPECT_NEAR(g.lon, -3.67, 1e-6);
  EXPECT_EQ(m.conjunto.motor.recogidas, 1);
  EXPECT_TRUE(m.conjunto.motor.todas_pedidas);
  for (TRedMapa* red : m.conjunto.motor.redes_pedidas) EXPECT_EQ(red, &m.red);

  struct {
    char const* cruce;
    Strings nombres;
    std::string siguientes;
  } const casos[] = {
      {"PR", {"PRADO", "PRINCIPE", "COMPRA PRONTO"}, "AIO"},
      {"pr", {"PRADO", "PRINCIPE", "COMPRA PRONTO"}, "AIO"},
      {"PRONTO", {"COMPRA PRONTO"}, ""},
      {"XX", {}, ""},
      {" ", {"PRADO", "HUERTAS", "PRINCIPE", "COMPRA PRONTO"}, ""},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.cruce);
    TGeoCode x = Calle_En("ATOCHA");
    x.calle_cruce = c.cruce;
    r = Busca(m.mapa, x, 0, 10);
    EXPECT_EQ(r.total, static_cast<int32_t>(c.nombres.size()));
    EXPECT_EQ(r.nombres, c.nombres);
    // An empty text in the table means that the letters aren't checked for that case.
    if (!c.siguientes.empty()) {
      EXPECT_EQ(Letras(r.siguientes), c.siguientes);
    }
  }
  // Only "*" asks the engine again.
  EXPECT_EQ(m.conjunto.motor.recogidas, 1);

  TMapaIndice solo(Indice(7), "sin_motor.vmap", false);
  ASSERT_TRUE(solo.ok);
  q = Calle_En("ATOCHA");
  q.calle_cruce = "*";
  EXPECT_EQ(Busca(solo.mapa, q, 0, 10).total, 0);
}

// A network that fails inside the search, as an exhausted allocation would.
class TRedQueFalla : public TRedCruces {
 public:
  // Reached only when a search needs the shape of a link, so the query must carry a house number
  // and ask for refined results.
  bool Get_Link_Geometry(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPolilineaCoords&, int32_t) override {
    throw TErrorTexto("Sin memoria disponible");
  }
};

TEST_F(BusquedaDireccionesMapa, AThrownTextAnswersMinusOneAndLeavesQueryAndListAsTheyWere) {
  TMapaIndice m(Indice(7), "falla.vmap");
  ASSERT_TRUE(m.ok);
  TRedQueFalla falla;
  falla.enlaces = m.red.enlaces;
  m.mapa.indice_busqueda->red = &falla;
  TGeoCode q = Calle_En("ATOCHA");
  // Gives the search a code page to convert from, so the checks below also show that the query's
  // text and code page are put back after the throw.
  q.ciudad.SetCodepage(65001);
  q.numero_portal = 7;
  VectorP<TGeoCode> lista(10, 10, true);
  // An entry already in the list makes it visible whether the failed search adds or removes
  // anything.
  lista.Insert(new TGeoCode(q), -1);
  DString siguientes;
  EXPECT_EQ(m.mapa.Search_Address(q, lista, 1, 10, siguientes, TPuntoCoord()), -1);
  EXPECT_EQ(lista.Count(), 1);
  EXPECT_STREQ(q.ciudad.c_str(), "Madrid");
  EXPECT_EQ(q.ciudad.GetCodepage(), 65001);
  EXPECT_TRUE(m.mapa.fallo_busqueda_registrado);
  // The map answers again afterwards.
  m.mapa.indice_busqueda->red = &m.red;
  EXPECT_EQ(m.mapa.Search_Address(q, lista, 1, 10, siguientes, TPuntoCoord()), 1);
}

TEST_F(BusquedaDireccionesMapa, PlacesFoundByNameTakeTheirLayersIconAndWhenRefinedItsName) {
  TIdxIndice x = Indice(7);
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(-3.70, 40.42));
  // The key starts with the category in hexadecimal, 2A01, followed by the folded name. It is the
  // same number as the id of the layer added below, which is how the place finds its layer.
  x.pois = {{"2A01PIZZA", "Pizza", {{p.lon, p.lat}}}};
  TCapasPolilineasMain capas;
  capas.Add_Layer("Restaurants", true, -1.0f, nullptr, nullptr, 1.0f, 0x2A01);
  TMapaIndice m(x, "lugares.vmap", true, &capas);
  ASSERT_TRUE(m.ok);
  TCapasPolilineas* estilos = m.mapa.Get_Layer_Styles(0);
  ASSERT_NE(estilos, nullptr);
  TCapaPolilineas* capa = estilos->Find_Layer_By_Id(0x2A01);
  ASSERT_NE(capa, nullptr);
  TDibIGyMask icono;
  capa->Current_Style().icono = &icono;
  // The icon comes with both kinds of search, the layer's name only with the refined one.
  for (int32_t flags : {0, 1}) {
    SCOPED_TRACE(flags);
    TGeoCode q = Ciudad("");
    q.nombre_lugar = "PIZ";
    TRespuesta r = Busca(m.mapa, q, flags, 10);
    EXPECT_EQ(r.total, 1);
    TGeoCode* pizza = nullptr;
    for (int32_t i = 0; i < r.lista->Count(); ++i) {
      if ((*r.lista)[i].nombre_lugar == "Pizza") pizza = &(*r.lista)[i];
    }
    ASSERT_NE(pizza, nullptr);
    EXPECT_EQ(pizza->id_capa, 0x2A01);
    EXPECT_EQ(pizza->Simbolo(), &icono);
    EXPECT_STREQ(pizza->nombre_capa.c_str(), flags == 1 ? "Restaurants" : "");
  }
  // icono is destroyed before the map and the layers, which were declared earlier, so the style
  // must let go of its address first.
  capa->Current_Style().icono = nullptr;
}

TEST_F(BusquedaDireccionesMapa, AMapWithoutIndexCannotAnswer) {
  TMapaVectorialFast mapa(nullptr);
  TGeoCode q = Ciudad("MAD");
  EXPECT_EQ(Busca(mapa, q, 0, 10).total, -1);
}

}  // namespace

namespace {

// The Andorra sample map (make_vmap's, with its index) against the lister's reading of the extract.
TEST_F(BusquedaDireccionesMapa, TheAndorraMapFindsWhatTheListerFindsInTheExtract) {
  std::string const fuente = QUORV_SOURCE_DIR;
  std::string const lista = quorv_test::TempDir() + "/andorra.lst";
  // The lister writes one line per area, street or place, with fields separated by tabs, and gets
  // the same code page, 1252, as the map.
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + fuente + "/tests/vectormaps/osm_index_lister.py " + fuente +
                                   "/data/osm/andorra.osm.gz " + fuente + "/tools/writer/poi_categories.cpp 1252 > " +
                                   lista),
            0)
      << "/usr/bin/python3 is needed";
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx((std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap").c_str()), error,
                                 nullptr, nullptr, false))
      << error.c_str();
  ASSERT_NE(mapa.indice_busqueda, nullptr);
  TIndiceGeoCodesMPVF& i = *mapa.indice_busqueda;
  auto cp = [](std::string const& utf8) {
    std::string s;
    EXPECT_TRUE(Utf8_To_Codepage(utf8, 1252, s)) << utf8;
    return s;
  };
  std::istringstream l(quorv_test::ReadFileBytes(lista));
  int lugares = 0, calles = 0, pois = 0;
  for (std::string linea; std::getline(l, linea);) {
    // The first field is the kind. An area then has its name, a street its city and name, and a
    // place its category in hexadecimal and its name.
    std::vector<std::string> c;
    std::istringstream campos(linea);
    for (std::string f; std::getline(campos, f, '\t');) c.push_back(f);
    SCOPED_TRACE(linea);
    if (c[0] == "area") {
      ++lugares;
      std::string const nombre = cp(c[1]);
      std::string const clave = Index_Key(nombre, 1252);
      // Typed whole: exact, and listed first.
      TGeoCode q = Ciudad(clave.c_str(), "Andorra");
      TRespuesta r = Busca(mapa, q, 0, 10);
      ASSERT_GE(r.total, 1);
      ASSERT_FALSE(r.nombres.empty());
      EXPECT_EQ(Index_Key(r.nombres[0], 1252), clave);
      // Typed key by key as the address page does: each key is offered by the answer before it, and
      // no answer is 0, so no key is refused.
      for (size_t k = 0; k < clave.size(); ++k) {
        // Busca takes the query by reference and can't bind to a temporary, hence the assignment
        // to q inside the call. The first turn asks with an empty city, so the first letter must
        // be offered as well.
        TRespuesta antes = Busca(mapa, q = Ciudad(clave.substr(0, k).c_str(), "Andorra"), 0, 10);
        EXPECT_NE(antes.siguientes.find(clave[k]), std::string::npos) << clave.substr(0, k) << " + " << clave[k];
        TRespuesta ahora = Busca(mapa, q = Ciudad(clave.substr(0, k + 1).c_str(), "Andorra"), 0, 10);
        EXPECT_GT(ahora.total, 0) << clave.substr(0, k + 1);
      }
    } else if (c[0] == "street") {
      ++calles;
      std::string const nombre = cp(c[2]);
      // The last word, after a blank or an apostrophe ("Carretera d'Engolasters").
      std::string const ultima = nombre.substr(nombre.find_last_of(" '") + 1);
      // Two places may share a name: the user then picks the city from the list, which gives the
      // search its area.
      bool hallada = false;
      std::string vistas;
      // Area 0 is skipped and only level 8 is tried. The loop stops at the first area of that name
      // that holds the street.
      for (int32_t area = 1; area < i.Area_Count() && !hallada; ++area) {
        if (i.Area_Level(area) != 8 || std::string(i.Area_Name(area).c_str()) != cp(c[1])) continue;
        TGeoCode q = Calle_En(ultima.c_str(), cp(c[1]).c_str());
        q.pais = "Andorra";
        // The area chosen by number tells two cities of the same name apart, which the text in the
        // query can't do.
        q.indice_area = area;
        TRespuesta r = Busca(mapa, q, 0, 100);
        for (std::string const& n : r.nombres) {
          // Names are compared by their index key, so a difference in case or accents doesn't
          // count as a miss.
          hallada = hallada || Index_Key(n, 1252) == Index_Key(nombre, 1252);
          vistas += n + "; ";
        }
      }
      EXPECT_TRUE(hallada) << ultima << ": " << vistas;
    } else if (c[0] == "poi") {
      // Typed whole in its category: nodes and closed ways alike ("Sant Andreu", a church drawn from
      // its outline).
      ++pois;
      TGeoCode q;
      q.nombre_lugar = cp(c[2]).c_str();
      q.nombre_lugar.SetCodepage(1252);
      q.id_capa = std::stoi(c[1], nullptr, 16);
      VectorP<TElementoGPS> r(8, 8, true);
      DString siguientes;
      // Asks the index directly, without the map's entry, which allows the category to be given
      // with the name. The results arrive as the base type and are cast back to read the name.
      EXPECT_GE(i.Search_POI(q, r, 0, 50, siguientes, TPuntoCoord()), 1);
      bool hallado = false;
      for (int32_t k = 0; k < r.Count(); ++k) hallado |= static_cast<TGeoCode&>(r[k]).nombre_lugar == q.nombre_lugar;
      EXPECT_TRUE(hallado);
    }
  }
  // Without these counts an empty list would pass, as the loop would check nothing.
  EXPECT_GT(lugares, 50);
  EXPECT_GT(calles, 300);
  EXPECT_EQ(pois, 174);
}

}  // namespace

namespace {

// Street names typed in full, as users type them (the street-type word and its article first), in the
// Monaco fixture and the Andorra sample map: the street is found, and listed first.
TEST_F(BusquedaDireccionesMapa, FullStreetNamesTypedAsUsersDoAreFoundFirst) {
  struct Caso {
    std::string mapa;
    char const* pais;
    char const* ciudad;
    char const* calle;
  };
  std::string const andorra = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  std::string const monaco = std::string(QUORV_FIXTURES_DIR) + "/vectormaps/monaco.vmap";
  Caso const casos[] = {
      {andorra, "Andorra", "Andorra la Vella", "Carrer Bonaventura Riberaygua"},
      {andorra, "Andorra", "Andorra la Vella", "Avinguda Meritxell"},
      {andorra, "Andorra", "Andorra la Vella", "Avinguda del Princep Benlloch"},
      {andorra, "Andorra", "Andorra la Vella", "Carrer Mossèn Tremosa"},
      {monaco, "Monaco", "Monaco", "Avenue Princesse Alice"},
      {monaco, "Monaco", "Monaco", "Avenue de Grande-Bretagne"},
      {monaco, "Monaco", "Monaco", "Avenue d'Ostende"},
  };
  auto cp = [](std::string const& utf8) {
    std::string s;
    EXPECT_TRUE(Utf8_To_Codepage(utf8, 1252, s)) << utf8;
    return s;
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.calle);
    TMapaVectorialFast mapa(nullptr);
    DString error;
    ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(c.mapa.c_str()), error, nullptr, nullptr, false)) << error.c_str();
    // Each name is typed twice: as it is written, with accents and small letters, and as its
    // folded index key, as from a keyboard of capitals. Both must put the same street first.
    for (std::string const& tecleado : {cp(c.calle), Index_Key(cp(c.calle), 1252)}) {
      TGeoCode q = Calle_En(tecleado.c_str(), cp(c.ciudad).c_str());
      q.pais = c.pais;
      TRespuesta r = Busca(mapa, q, 0, 20);
      std::string vistas;
      for (std::string const& n : r.nombres) vistas += n + "; ";
      ASSERT_GE(r.total, 1) << tecleado;
      ASSERT_FALSE(r.nombres.empty());
      // Being somewhere in the list isn't enough: the first entry must be the street typed. The
      // names seen are added to the message to show what came before it.
      EXPECT_EQ(Index_Key(r.nombres[0], 1252), Index_Key(cp(c.calle), 1252)) << tecleado << ": " << vistas;
    }
  }
}

}  // namespace
