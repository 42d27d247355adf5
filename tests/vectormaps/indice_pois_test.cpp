/*
 * Checks place and address lookups against small index files that are built in memory, encoded,
 * written to the temporary directory and read back. The helpers describe one tiny country, with
 * areas, streets and postcodes; each test adds the places it needs and wraps the result in a
 * TIndice, which owns both the open file and the reader. Places are laid out by their distance
 * east of one reference point, and the searches use that same point, so expected distances can be
 * read straight from the test data. Besides search results, the tests cover reverse lookup from a
 * point or a link, and the refusal of records whose position or size does not fit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tools/writer/indice_writer.h"

namespace {

// A standalone index written by the index writer and opened as the map opens its own.
struct TIndice {
  // Declared before indice so that it is destroyed after it: the reader was given this file and
  // must not outlive it.
  TFicheroThreaded fichero;
  std::unique_ptr<TIndiceGeoCodesMPVF> indice;
  // The writer's result stays available after construction, because tests compare the positions
  // the reader finds with the ones recorded here.
  TIdxResultado r;

  // parchea runs between encoding and writing, so it can alter the bytes on disk while the
  // writer's positions stay as they were. The checks are EXPECT rather than ASSERT because ASSERT
  // returns from the function, which a constructor does not allow; a failed step is reported and
  // construction goes on.
  TIndice(TIdxIndice const& x, char const* nombre, void (*parchea)(std::vector<uint8_t>&, TIdxResultado const&) = nullptr) {
    std::string e;
    EXPECT_TRUE(Encode_Index(x, 0, r, e)) << e;
    if (parchea != nullptr) parchea(r.bytes, r);
    std::string ruta = quorv_test::TempDir() + "/" + nombre;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is opened again for reading.
    std::ofstream(ruta, std::ios::binary)
        .write(reinterpret_cast<char const*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size()));
    EXPECT_TRUE(fichero.Abre(TStringNomFitx(ruta.c_str()), FZKV_READ | FZKV_BINARY | FZKV_HANDLE));
    indice = std::make_unique<TIndiceGeoCodesMPVF>(nullptr, 1252, DString(nombre), nullptr);
    DString error;
    EXPECT_TRUE(indice->Read_Header(fichero, error)) << error.c_str();
    // The start of the place section is handed over from the writer's result, after the header has
    // been read.
    indice->pos_pois = r.pos_pois;
  }
};

// The rectangle is west, south, east, north in degrees. padre is the position of the parent in the
// areas list, with -1 for the root.
TIdxArea Area(char const* nombre, int nivel, int padre, float x0, float y0, float x1, float y1) {
  TIdxArea a;
  a.nombre = nombre;
  a.nivel = nivel;
  a.padre = padre;
  a.rect[0] = x0;
  a.rect[1] = y0;
  a.rect[2] = x1;
  a.rect[3] = y1;
  return a;
}

// Every link gets the same house numbers, 1 to 21 on side a and 2 to 30 on side b, so a test can
// work out a number without knowing which link it asked for.
TIdxCalle Calle(uint16_t ciudad, char const* nombre, std::vector<int32_t> enlaces) {
  TIdxCalle c;
  c.areas[0] = 1;
  c.areas[1] = ciudad;
  c.nombre = nombre;
  for (int32_t id : enlaces) {
    TIdxSegmento s;
    s.id_enlace = id;
    s.a_primero = 1;
    s.a_ultimo = 21;
    s.b_primero = 2;
    s.b_ultimo = 30;
    c.segmentos.push_back(s);
  }
  return c;
}

// Root 0 > region 1 > cities 2, 3 > district 4 of city 2.
TIdxIndice Areas() {
  TIdxIndice x;
  // Encamp has the root as its parent although its rectangle lies inside that of Sud, which lets a
  // test tell the parent chain from mere overlap. Santa Coloma lies beside the rectangle of its
  // city, not within it, so its city can be reached only through padre.
  x.areas = {Area("Andorra", 0, -1, 1.40f, 42.42f, 1.79f, 42.66f), Area("Sud", 3, 0, 1.40f, 42.42f, 1.60f, 42.55f),
             Area("Andorra la Vella", 8, 1, 1.50f, 42.49f, 1.54f, 42.52f),
             Area("Encamp", 8, 0, 1.57f, 42.52f, 1.60f, 42.55f), Area("Santa Coloma", 9, 2, 1.49f, 42.49f, 1.50f, 42.50f)};
  x.calles = {Calle(2, "MERITXELL", {1000, 1001}), Calle(2, "ESTANY", {1002}), Calle(3, "ENGOLASTERS", {3000})};
  x.postales = {{"AD500", 2}, {"AD200", 3}};
  x.arbol_areas = {{"ANDORRA#ANDORRA LA VELLA", {2}}, {"ANDORRA#ENCAMP", {3}}};
  return x;
}

TPuntoCoord Grados(double lon, double lat) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat));
  return p;
}

TPuntoCoord Raw(int32_t lon, int32_t lat) {
  TPuntoCoord p;
  p.Set_Raw(lon, lat);
  return p;
}

// Raw words of a place about `metros` east of the reference at 1.5 E 42.5 N.
std::pair<int32_t, int32_t> Lugar(double metros) {
  // One degree of longitude at this latitude is about 82 km, so 820 metres becomes 0.01 degrees.
  // The figure is rounded, which is why distances are compared with a tolerance.
  TPuntoCoord p = Grados(1.5 + metros / 82000.0, 42.5);
  return {p.lon, p.lat};
}

class IndicePOIsTest : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
};

// The cast is unchecked, so this is only for lists filled with TGeoCode elements, as the place
// search does here.
std::vector<std::string> Nombres(VectorP<TElementoGPS>& r) {
  std::vector<std::string> s;
  for (int32_t i = 0; i < r.Count(); ++i) s.push_back(static_cast<TGeoCode&>(r[i]).nombre_lugar.c_str());
  return s;
}

// The address search takes a place name, or a category, to the point-of-interest search and gives
// its records and letters back in the address results.
TEST_F(IndicePOIsTest, TheAddressSearchHandsPlacesToThePointOfInterestSearch) {
  TIdxIndice x = Areas();
  x.pois = {{"2A01PIZZA", "Pizza", {Lugar(20)}}, {"2A05PIZZERIA", "Pizzeria", {Lugar(70)}}};
  TIndice a(x, "despacho.idx");
  TGeoCode q;
  q.nombre_lugar = "PIZZ";
  VectorP<TElementoGPS> directas(8, 8, true);
  DString siguientes_directas;
  // The direct search comes first and sets the expected total, order and letters for the address
  // search below.
  int32_t const total = a.indice->Search_POI(q, directas, 0, 20, siguientes_directas, Grados(1.5, 42.5));
  VectorP<TGeoCode> r(8, 8, true);
  DString siguientes;
  EXPECT_EQ(a.indice->Search(q, r, 0, 20, siguientes, Grados(1.5, 42.5)), total);
  EXPECT_EQ(total, 2);
  ASSERT_EQ(r.Count(), directas.Count());
  for (int32_t n = 0; n < r.Count(); ++n) {
    EXPECT_EQ(r[n].nombre_lugar, static_cast<TGeoCode&>(directas[n]).nombre_lugar) << n;
  }
  EXPECT_STREQ(siguientes.c_str(), siguientes_directas.c_str());
  // A category alone is a point-of-interest search as well.
  TGeoCode categoria;
  categoria.id_capa = 0x2A05;
  VectorP<TGeoCode> c(8, 8, true);
  // Only the totals are compared here; directas still comes from the earlier search and its
  // contents are not looked at.
  EXPECT_EQ(a.indice->Search(categoria, c, 0, 20, siguientes, Grados(1.5, 42.5)),
            a.indice->Search_POI(categoria, directas, 0, 20, siguientes_directas, Grados(1.5, 42.5)));
}

}  // namespace

TEST_F(IndicePOIsTest, FillFromLinkGivesCityAndHouseNumber) {
  TIndice a(Areas(), "enlace.idx");
  TIndiceGeoCodesMPVF& i = *a.indice;
  TPuntoCoord const p = Grados(1.52, 42.50);
  struct Caso {
    double t;
    int esperado;
  };
  // The number is interpolated along side a, 1 to 21: 0.5 gives 1 + 0.5 * 20 = 11, and 0.26 gives
  // 6.2, hence 6, so odd numbering is not preserved. Fractions outside 0 to 1 are held at the
  // ends, giving 21 and 1.
  for (Caso const k : {Caso{0.5, 11}, Caso{0.26, 6}, Caso{2.0, 21}, Caso{-1.0, 1}}) {
    TGeoCode g;
    ASSERT_TRUE(i.Fill_From_Link(p, 1001, k.t, g)) << k.t;
    EXPECT_EQ(g.numero_portal, k.esperado) << k.t;
    EXPECT_STREQ(g.ciudad.c_str(), "Andorra la Vella");
    EXPECT_STREQ(g.codigo_postal.c_str(), "AD500");
    EXPECT_STREQ(g.pais.c_str(), "Sud");
  }
  // A link no street of the city holds: the city, and false.
  TGeoCode g;
  // Link 3000 exists, but in a street of Encamp, while the point lies in Andorra la Vella. The
  // city is still filled in, so callers must not take false to mean an untouched result.
  EXPECT_FALSE(i.Fill_From_Link(p, 3000, 0.5, g));
  EXPECT_STREQ(g.ciudad.c_str(), "Andorra la Vella");
  EXPECT_EQ(g.numero_portal, -1);
  TGeoCode fuera;
  EXPECT_FALSE(i.Fill_From_Link(Grados(5, 5), 1001, 0.5, fuera));
  EXPECT_TRUE(fuera.ciudad.IsEmpty());
}

TEST_F(IndicePOIsTest, FillFromPointTakesTheMostDetailedArea) {
  TIndice a(Areas(), "punto.idx");
  TIndiceGeoCodesMPVF& i = *a.indice;
  struct Caso {
    double lon, lat;
    bool ok;
    char const* ciudad;
    char const* ruta;
  };
  // The path follows parents, not rectangles: the Encamp point is also inside Sud, yet its path is
  // empty because its parent is the root.
  for (Caso const& k : {Caso{1.495, 42.495, true, "Andorra la Vella", "Sud"},  // a district: its city
                        Caso{1.58, 42.53, true, "Encamp", ""},
                        Caso{1.45, 42.45, true, "", "Sud"},  // a region extends the path
                        Caso{5.0, 5.0, false, "", ""}}) {
    TGeoCode g;
    EXPECT_EQ(i.Fill_From_Point(Grados(k.lon, k.lat), g), k.ok) << k.lon;
    EXPECT_STREQ(g.ciudad.c_str(), k.ciudad) << k.lon;
    EXPECT_STREQ(g.ruta_area.c_str(), k.ruta) << k.lon;
  }
}

TEST_F(IndicePOIsTest, CategoryPrefixes) {
  TIdxIndice x = Areas();
  x.pois = {{"2A00PIZZA", "Pizza", {Lugar(10)}},     {"2A01PIZZA", "Pizza", {Lugar(20)}},
            {"2A05PIZZA", "Pizza", {Lugar(30)}},     {"2AFFPIZZA", "Pizza", {Lugar(40)}},
            {"2B00PIZZA", "Pizza", {Lugar(50)}},     {"0123PIZZA", "Pizza", {Lugar(60)}},
            {"2A05PIZZERIA", "Pizzeria", {Lugar(70)}}};
  TIndice a(x, "categorias.idx");
  TIndiceGeoCodesMPVF& i = *a.indice;
  struct Caso {
    int32_t categoria;
    std::vector<int32_t> esperadas;
  };
  // A category ending in 00 takes its whole group, so 0x2A00 finds 2AFF but not 2B00, while 0x2A05
  // matches only itself. Neither 0x123 nor -1 narrows the search.
  for (Caso const& k : {Caso{0x2A00, {0x2A00, 0x2A01, 0x2A05, 0x2AFF}}, Caso{0x2A05, {0x2A05}},
                        Caso{0x123, {0x0123, 0x2A00, 0x2A01, 0x2A05, 0x2AFF, 0x2B00}},
                        Caso{-1, {0x0123, 0x2A00, 0x2A01, 0x2A05, 0x2AFF, 0x2B00}}}) {
    TGeoCode q;
    // Lower case on purpose: the keys are stored in capitals and must still be found.
    q.nombre_lugar = "pizza";
    q.id_capa = k.categoria;
    VectorP<TElementoGPS> r(8, 8, true);
    DString siguientes;
    i.Search_POI(q, r, 0, 20, siguientes, Grados(1.5, 42.5));
    std::vector<int32_t> halladas;
    for (int32_t n = 0; n < r.Count(); ++n) {
      TGeoCode& g = static_cast<TGeoCode&>(r[n]);
      if (g.nombre_lugar == "Pizza") halladas.push_back(g.id_capa);
      EXPECT_EQ(g.numero_lugares, 1);
    }
    // Sorted so that the check does not depend on the order of the results.
    std::sort(halladas.begin(), halladas.end());
    EXPECT_EQ(halladas, k.esperadas) << k.categoria;
  }
  // The prefix words follow the exact ones, and the letters that may follow are offered.
  TGeoCode q;
  q.nombre_lugar = "PIZZ";
  q.id_capa = 0x2A05;
  VectorP<TElementoGPS> r(8, 8, true);
  DString siguientes;
  EXPECT_EQ(i.Search_POI(q, r, 0, 20, siguientes, Grados(1.5, 42.5)), 2);
  std::vector<std::string> nombres = Nombres(r);
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres, (std::vector<std::string>{"Pizza", "Pizzeria"}));
  // The letters in code order, with the special letters they stand for.
  EXPECT_STREQ(siguientes.c_str(), "AE\xC6");
  // nombres is sorted, so its first entry is Pizza; this picks whichever result carries that name,
  // the one placed 30 metres away.
  TGeoCode& g = static_cast<TGeoCode&>(r[nombres[0] == Nombres(r)[0] ? 0 : 1]);
  EXPECT_NEAR(g.distancia, 30, 1.0);
  EXPECT_STREQ(g.mapa_origen.c_str(), "categorias.idx");
}

TEST_F(IndicePOIsTest, NamedGroupIsListedOnceThenSpreadNearestFirst) {
  TIdxIndice x = Areas();
  TIdxPoi grupo{"2A01FARMACIA", "Farmacia", {}};
  // Twelve places, the far ones first in the record; 80 more for the cap of 50.
  for (double m : {90000.0, 70000.0, 800.0, 100.0, 300.0, 200.0, 60000.0, 400.0, 500.0, 600.0, 700.0, 55000.0})
    grupo.puntos.push_back(Lugar(m));
  TIdxPoi muchas{"2A01FARMACIAS", "Farmacias", {}};
  for (int k = 0; k < 80; ++k) muchas.puntos.push_back(Lugar(1000 + 10 * k));
  x.pois = {grupo, muchas};
  TIndice a(x, "grupo.idx");
  TIndiceGeoCodesMPVF& i = *a.indice;
  TPuntoCoord const ref = Grados(1.5, 42.5);
  TGeoCode q;
  q.nombre_lugar = "FARMACIA";
  VectorP<TElementoGPS> r(8, 8, true);
  DString s;
  i.Search_POI(q, r, 0, 20, s, ref);
  // At least one, not exactly one, since FARMACIAS begins with the same letters and may be listed
  // too.
  ASSERT_GE(r.Count(), 1);
  TGeoCode& uno = static_cast<TGeoCode&>(r[0]);
  EXPECT_STREQ(uno.nombre_lugar.c_str(), "Farmacia");
  EXPECT_EQ(uno.numero_lugares, 12);
  EXPECT_EQ(uno.distancia, -1.0);
  // Spread with a limit of 3: the six nearest within 50 km (at least twice the limit), nearest first.
  q.numero_lugares = 12;
  VectorP<TElementoGPS> e(8, 8, true);
  i.Search_POI(q, e, 0, 3, s, ref);
  std::vector<double> d;
  for (int32_t k = 0; k < e.Count(); ++k) {
    TGeoCode& g = static_cast<TGeoCode&>(e[k]);
    // The closing "..." entry is not a place and has no distance to compare; its position at the
    // end is checked below.
    if (g.nombre_lugar == "...") continue;
    EXPECT_EQ(g.numero_lugares, 1);
    d.push_back(g.distancia);
  }
  ASSERT_EQ(d.size(), 6u);
  std::vector<double> const esperado = {100, 200, 300, 400, 500, 600};
  for (size_t k = 0; k < d.size(); ++k) EXPECT_NEAR(d[k], esperado[k], 2.0) << k;
  EXPECT_STREQ(static_cast<TGeoCode&>(e[e.Count() - 1]).nombre_lugar.c_str(), "...");
  // Never more than 50.
  TGeoCode qm;
  qm.nombre_lugar = "FARMACIAS";
  qm.numero_lugares = 80;
  VectorP<TElementoGPS> m(8, 8, true);
  // Twice the limit of 40 would allow all 80 places, and the farthest is only 1790 metres away, so
  // nothing but the cap can bring the count down to 50.
  i.Search_POI(qm, m, 0, 40, s, ref);
  int32_t lugares = 0;
  for (int32_t k = 0; k < m.Count(); ++k)
    if (static_cast<TGeoCode&>(m[k]).nombre_lugar == "Farmacias") ++lugares;
  EXPECT_EQ(lugares, 50);
}

TEST_F(IndicePOIsTest, SectionsWithoutCategoryRecordsOrAtAll) {
  TIdxIndice x = Areas();
  x.pois = {{"PIZZA", "Pizza", {Lugar(10)}}};
  x.pois_con_categoria = false;
  TIndice a(x, "sin_categoria.idx");
  TGeoCode q;
  q.nombre_lugar = "PIZZA";
  q.id_capa = 0x2A05;
  VectorP<TElementoGPS> r(8, 8, true);
  DString s;
  // The records carry no category, so the one in the query does not exclude them, and the result
  // reports -1 as its category.
  EXPECT_EQ(a.indice->Search_POI(q, r, 0, 20, s, Grados(1.5, 42.5)), 1);
  ASSERT_EQ(r.Count(), 1);
  EXPECT_EQ(static_cast<TGeoCode&>(r[0]).id_capa, -1);
  // No section.
  TIndice b(Areas(), "sin_seccion.idx");
  // A missing section answers -1, which keeps it distinct from a search that finds nothing.
  EXPECT_EQ(b.indice->Search_POI(q, r, 0, 20, s, Grados(1.5, 42.5)), -1);
  // A section whose tree starts right after its head.
  TIndice c(x, "sin_registros.idx", [](std::vector<uint8_t>& bytes, TIdxResultado const& r) {
    uint32_t const v = static_cast<uint32_t>(r.pos_pois + 16);
    for (int k = 0; k < 4; ++k) bytes[static_cast<size_t>(r.pos_pois) + k] = static_cast<uint8_t>(v >> (8 * k));
  });
  VectorP<TElementoGPS> n(8, 8, true);
  EXPECT_EQ(c.indice->Search_POI(q, n, 0, 20, s, Grados(1.5, 42.5)), -1);
  EXPECT_EQ(n.Count(), 0);
}

TEST_F(IndicePOIsTest, RecordsReadFirstOrAllPointsAndRefuseWhatDoesNotFit) {
  TIdxIndice x = Areas();
  x.pois = {{"2A01BAR", "Bar", {Lugar(10), Lugar(20), Lugar(30)}}};
  TIndice a(x, "registro.idx");
  TIndiceGeoCodesMPVF& i = *a.indice;
  TCabeceraPOI c;
  ASSERT_TRUE(i.Read_POI_Header(c));
  EXPECT_TRUE(c.con_categoria);
  EXPECT_EQ(c.pos_registros, a.r.pos_pois + 16);
  EXPECT_EQ(c.pos_arbol, a.r.pos_arbol_pois);
  TRegistroPOI r;
  ASSERT_TRUE(i.Read_POI_Record(c, c.pos_registros, false, r));
  EXPECT_STREQ(r.nombre.c_str(), "Bar");
  // The count is the full number of places even when only the first point was read.
  EXPECT_EQ(r.cuenta, 3);
  ASSERT_EQ(r.puntos.Count(), 1);
  ASSERT_TRUE(i.Read_POI_Record(c, c.pos_registros, true, r));
  // Reading into the same record replaces its points; appending would give four.
  ASSERT_EQ(r.puntos.Count(), 3);
  for (int k = 0; k < 3; ++k) {
    auto const w = Lugar(10.0 * (k + 1));
    EXPECT_TRUE(r.puntos[k].Same_Position(Raw(w.first, w.second))) << k;
  }
  // Valid positions run from the start of the records up to, but not including, the tree, so the
  // tree position itself and the byte before the first record are both refused.
  EXPECT_FALSE(i.Read_POI_Record(c, c.pos_arbol, false, r));
  EXPECT_FALSE(i.Read_POI_Record(c, c.pos_registros - 1, false, r));
  TCabeceraPOI ancha = c;
  // Wider than the 32-bit raw coordinates.
  ancha.bits_x = 40;
  EXPECT_FALSE(i.Read_POI_Record(ancha, c.pos_registros, false, r));
  // A count that would run into the tree.
  TCabeceraPOI corta = c;
  // The start of the record is still in range here; it is its length, a name and three points,
  // that does not fit in the 8 bytes left.
  corta.pos_arbol = c.pos_registros + 8;
  EXPECT_FALSE(i.Read_POI_Record(corta, c.pos_registros, true, r));
}
