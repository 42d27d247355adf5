/*
 * Tests the coordinates page that a waypoint hands out through field 705, by writing its fields
 * and reading back both the page and the waypoint's stored position. The page is a shared object
 * that keeps its state between requests, so the fixture deletes it after each test. Writing 0 to
 * field 2504 swaps latitude and longitude for UTM fields, which is why the UTM tests write it
 * first. GeoConvert and cs2cs serve as outside references for the conversions.
 */
#include "engine/facade/coords_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

class CoordsManager : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    DString error;
    ASSERT_TRUE(Proyecciones_Engine().Load(error)) << error.c_str();
    *Coord_Settings().datum_display = 0;
    *Coord_Settings().sistema = 1;
    *Coord_Settings().modo_grados_min_seg = 0;
    baliza.posicion.Set_Grados(TPuntoGrados(1.5, 42.5, 1234.0f));
  }
  void TearDown() override {
    // Without this the next test would meet a page that still has this test's state.
    TCoordsManager::Delete_Shared();
    *Coord_Settings().modo_grados_min_seg = 1;
  }

  // Field 705 answers a general pointer; the cast holds because the waypoint gives its coordinates
  // page there.
  TCoordsManager& Pagina() { return *static_cast<TCoordsManager*>(baliza.Retorna_Val_Campo_Elemento(705)); }
  // Keeps the order in which the page lists its fields, so a comparison checks the order as well
  // as the choice.
  static std::vector<TEnumCampo> Campos(TCoordsManager& p) {
    TCampos campos;
    p.Obten_Campos_Props(campos);
    std::vector<TEnumCampo> v;
    for (int32_t i = 0; i < campos.Count(); ++i) v.push_back(campos[i].campo);
    return v;
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed read is
  // reported with its field number and the test goes on.
  static TValCampo Valor(TCoordsManager& p, TEnumCampo campo) {
    TValCampo v;
    EXPECT_TRUE(p.Retorna_Val_Campo_Global(campo, v, false, false)) << campo;
    return v;
  }
  // Passes a number and a text together, and the field decides which one counts: 2508 reads
  // "41.25N" beside a number of 0, while 2514 takes 850 beside an empty text.
  static bool Escribe(TCoordsManager& p, TEnumCampo campo, double numero, char const* texto) {
    TValCampo v(numero, texto, nullptr);
    DString error;
    return p.Modifica_Campo_Global2(campo, v, error);
  }
  void Grados(double& lon, double& lat) const { baliza.posicion.Get_Position(lon, lat); }

  TBaliza baliza;
};

TEST_F(CoordsManager, TheWaypointsPositionInDegrees) {
  TCoordsManager& p = Pagina();
  EXPECT_EQ(p.Tipo_Obj(), TipoObj_CoordsManager);
  EXPECT_EQ(p.GetPadre(), &baliza);
  EXPECT_TRUE(p.PropsGotoParentOk());
  EXPECT_EQ(p.nom, TIdiomaDefGPS::Texto('E', 21));
  // In degrees the page shows system, datum, latitude (2508), longitude (2509), degree format
  // (2515) and altitude (2514).
  EXPECT_EQ(Campos(p), (std::vector<TEnumCampo>{2504, 2505, 2508, 2509, 2515, 2514}));
  EXPECT_NEAR(Valor(p, 2508).numero, 42.5, 1e-7);
  EXPECT_NE(std::string(Valor(p, 2508).texto.c_str()).find("42.5"), std::string::npos);
  EXPECT_NEAR(Valor(p, 2509).numero, 1.5, 1e-7);
  EXPECT_EQ(Valor(p, 2514).numero, 1234.0);
  EXPECT_EQ(Valor(p, 2515).texto, "dd.dddddd");
  EXPECT_TRUE(p.Campo_Global_Editable(2508));

  baliza.TeGuarde();
  ASSERT_TRUE(Escribe(p, 2508, 0, "41.25N"));
  // A sign does the work of the letter: -2.5 is 2.5 degrees west.
  ASSERT_TRUE(Escribe(p, 2509, 0, "-2.5"));
  double lon = 0, lat = 0;
  Grados(lon, lat);
  EXPECT_NEAR(lat, 41.25, 1e-6);
  EXPECT_NEAR(lon, -2.5, 1e-6);
  EXPECT_TRUE(baliza.Modificado());
  // A text of the other axis, one off the globe or no angle at all leave the point as it was.
  for (char const* malo : {"3E", "95N", "north"}) EXPECT_FALSE(Escribe(p, 2508, 0, malo)) << malo;
  Grados(lon, lat);
  EXPECT_NEAR(lat, 41.25, 1e-6);
  ASSERT_TRUE(Escribe(p, 2514, 850, ""));
  EXPECT_EQ(baliza.posicion.altitud, 850.0f);

  // The degree format is the user's setting.
  ASSERT_TRUE(Escribe(p, 2515, 1, ""));
  EXPECT_EQ(static_cast<int>(*Coord_Settings().modo_grados_min_seg), 1);
  VectorP<TValCampo> formatos(4, 4, true);
  ASSERT_TRUE(p.Get_Lista_Campo(nullptr, 2515, formatos));
  EXPECT_EQ(formatos.Count(), 3);
}

// Peer: GeographicLib GeoConvert, geographic to UTM ("-u -p 0": whole metres).
TEST_F(CoordsManager, UtmCoordinatesAgreeWithGeoConvertAndWriteBack) {
  // An absent tool fails the test instead of letting it pass unchecked.
  ASSERT_TRUE(quorv_test::HavePeer("GeoConvert"));
  TCoordsManager& p = Pagina();
  ASSERT_TRUE(Escribe(p, 2504, 0, ""));
  // Easting (2502), northing (2503), zone (2506) and hemisphere (2507) replace both angles and the
  // degree format; the altitude stays.
  EXPECT_EQ(Campos(p), (std::vector<TEnumCampo>{2504, 2505, 2502, 2503, 2506, 2507, 2514}));
  std::string const salida = quorv_test::TempDir() + "/geoconvert.txt";
  ASSERT_EQ(quorv_test::RunCommand("echo '42.5 1.5' | GeoConvert -u -p 0 > '" + salida + "'"), 0);
  std::istringstream linea(quorv_test::ReadFileBytes(salida));
  std::string zona;
  double x = 0, y = 0;
  // The tool answers zone with hemisphere, then easting and northing. Whole metres may be off by
  // 0.5, which the tolerance of 1 m below covers.
  linea >> zona >> x >> y;
  EXPECT_EQ(zona, "31n");
  EXPECT_NEAR(Valor(p, 2502).numero, x, 1.0);
  EXPECT_NEAR(Valor(p, 2503).numero, y, 1.0);
  // Searching backwards from position 0 is a test for "starts with": the result is 0 only if the
  // text begins with 31, whatever follows it.
  EXPECT_EQ(std::string(Valor(p, 2506).texto.c_str()).rfind("31", 0), 0u);
  EXPECT_EQ(Valor(p, 2507).numero, 1);

  // A typed easting moves the waypoint 1000 m east.
  double const x0 = Valor(p, 2502).numero;
  ASSERT_TRUE(Escribe(p, 2502, x0 + 1000, "one km east"));
  EXPECT_NEAR(Valor(p, 2502).numero, x0 + 1000, 0.05);
  double lon = 0, lat = 0;
  Grados(lon, lat);
  // At 42.5 degrees north one degree of longitude is about 111320 x 0.737 = 82000 m, so 1000 m is
  // about 0.0122 degrees. The factor 0.95 lowers only this offset, which puts the bound near
  // 1.5116.
  EXPECT_GT(lon, 1.5 + 1000 / 111320.0 / std::cos(42.5 * 3.14159265358979 / 180) * 0.95);
  EXPECT_NEAR(lat, 42.5, 1e-3);
  EXPECT_EQ(baliza.posicion.altitud, 1234.0f);

  // The same coordinates typed as being in zone 30 put the waypoint six degrees further west.
  ASSERT_TRUE(Escribe(p, 2506, 0, "30T"));
  Grados(lon, lat);
  // Neighbouring zones have central meridians six degrees apart, so the same easting lands at
  // about 1.5 - 6 + 0.0122 = -4.488.
  EXPECT_NEAR(lon, 1.5 - 6 + 1000 / 82000.0, 0.05);
}

TEST_F(CoordsManager, ChoicesAndTheSharedPagesTargets) {
  TCoordsManager& p = Pagina();
  VectorP<TValCampo> datums(8, 8, true);
  ASSERT_TRUE(p.Get_Lista_Campo(nullptr, 2505, datums));
  ASSERT_EQ(datums.Count(), Datums_Engine().Count());
  // The datums come sorted by name without regard to case; equal names may stand side by side.
  for (int32_t i = 1; i < datums.Count(); ++i) EXPECT_LE(datums[i - 1].texto.Strcmpi(datums[i].texto.c_str()), 0);
  VectorP<TValCampo> sistemas(8, 8, true);
  ASSERT_TRUE(p.Get_Lista_Campo(nullptr, 2504, sistemas));
  bool con_utm = false;
  for (int32_t i = 0; i < sistemas.Count(); ++i) con_utm = con_utm || sistemas[i].numero == 0;
  EXPECT_TRUE(con_utm);
  VectorP<TValCampo> hemisferios(2, 2, true);
  ASSERT_TRUE(p.Get_Lista_Campo(nullptr, 2507, hemisferios));
  ASSERT_EQ(hemisferios.Count(), 2);
  EXPECT_EQ(hemisferios[0].numero, 1);
  EXPECT_EQ(std::string(hemisferios[0].texto.c_str()), "N (" + std::string(TIdiomaDefGPS::Texto('E', 130).c_str()) + ")");
  EXPECT_EQ(std::string(hemisferios[1].texto.c_str()), "S (" + std::string(TIdiomaDefGPS::Texto('E', 131).c_str()) + ")");

  // Asked again for the same point, the page keeps its state; a read-only page refuses writes.
  ASSERT_TRUE(Escribe(p, 2504, 0, ""));
  EXPECT_EQ(&Pagina(), &p);
  EXPECT_EQ(Valor(p, 2504).numero, 0);
  // A system that no projection has shows latitude and longitude.
  ASSERT_TRUE(Escribe(p, 2504, 254, ""));
  // The unknown system is not refused: the write succeeds, the page falls back to 1, and latitude
  // is the third field again.
  EXPECT_EQ(Valor(p, 2504).numero, 1);
  EXPECT_EQ(Campos(p)[2], 2508);
  TPuntoCoord otro = baliza.posicion;
  TCoordsManager& solo = TCoordsManager::Get_Shared(&otro, &baliza, false, false);
  // With these flags the page can be read but not changed: the query says so and the write itself
  // is refused too.
  EXPECT_FALSE(solo.Campo_Global_Editable(2508));
  EXPECT_FALSE(Escribe(solo, 2508, 0, "10N"));
  EXPECT_EQ(Valor(solo, 2504).numero, 1);  // a new point starts from the settings

  // A waypoint that ends lets go of the page.
  auto* corta = new TBaliza;
  corta->posicion.Set_Grados(TPuntoGrados(3, 40));
  TCoordsManager* pagina = static_cast<TCoordsManager*>(corta->Retorna_Val_Campo_Elemento(705));
  delete corta;
  // The page outlives the waypoint. Its link must be cut when the waypoint is deleted, or the
  // write below would go to freed memory.
  EXPECT_FALSE(pagina->PropsGotoParentOk());
  EXPECT_FALSE(Escribe(*pagina, 2508, 0, "10N"));
}

// A latitude is held as a 32-bit integer in which 2^31 stands for 360 degrees. Both signs are
// needed to pin the rule: rounding would give 247557143 for 41.5, and flooring would give
// -247557143 for -41.5.
TEST_F(CoordsManager, DegreesAreStoredTruncatedTowardZero) {
  TCoordsManager& p = Pagina();
  struct Caso {
    char const* texto;
    int32_t lat;
  };
  // 41.5 x 2^31 / 360 = 247557142.75...
  for (Caso const& c : {Caso{"41.5", 247557142}, Caso{"-41.5", -247557142}}) {
    ASSERT_TRUE(Escribe(p, 2508, 0, c.texto)) << c.texto;
    EXPECT_EQ(baliza.posicion.lat, c.lat) << c.texto;
  }
}

// Peer: PROJ cs2cs, WGS 84 to UTM zone 31 with four decimals.
TEST_F(CoordsManager, UtmCoordinatesAgreeWithCs2csWithinACentimetre) {
  ASSERT_TRUE(quorv_test::HavePeer("cs2cs"));
  TCoordsManager& p = Pagina();
  ASSERT_TRUE(Escribe(p, 2504, 0, ""));
  struct Caso {
    double lon, lat;
  };
  // All three longitudes lie between 0 and 6 E, inside zone 31, so the zone given to cs2cs fits
  // each point.
  for (Caso const& c : {Caso{1.5, 42.5}, Caso{3.2, 41.4}, Caso{0.5, 43.9}}) {
    baliza.posicion.Set_Grados(TPuntoGrados(c.lon, c.lat, 0.0f));
    TCoordsManager& q = Pagina();
    // The position as the engine holds it, so that both sides convert the same point.
    double lon = 0, lat = 0;
    // One step of the stored integer is about 1.9 cm of latitude, more than the 1 cm allowed
    // below, so feeding c.lon and c.lat to cs2cs could fail a correct conversion.
    Grados(lon, lat);
    char entrada[96];
    // Longitude goes first, as cs2cs expects for longlat, and ten decimals are finer than the
    // stored step.
    std::snprintf(entrada, sizeof entrada, "%.10f %.10f", lon, lat);
    std::string const fichero = quorv_test::TempDir() + "/cs2cs.txt";
    ASSERT_EQ(quorv_test::RunCommand(std::string("echo '") + entrada +
                                     "' | cs2cs +proj=longlat +datum=WGS84 +to +proj=utm +zone=31 +datum=WGS84 -f %.4f > '" +
                                     fichero + "'"),
              0);
    std::string const salida = quorv_test::ReadFileBytes(fichero);
    double x = 0, y = 0;
    // cs2cs prints a height after easting and northing; only the first two numbers are read.
    ASSERT_EQ(std::sscanf(salida.c_str(), "%lf %lf", &x, &y), 2) << salida;
    EXPECT_NEAR(Valor(q, 2502).numero, x, 0.01) << c.lon << " " << c.lat;
    EXPECT_NEAR(Valor(q, 2503).numero, y, 0.01) << c.lon << " " << c.lat;
    EXPECT_EQ(std::string(Valor(q, 2506).texto.c_str()).rfind("31", 0), 0u);
    EXPECT_EQ(Valor(q, 2507).numero, 1);
  }
}

}  // namespace
