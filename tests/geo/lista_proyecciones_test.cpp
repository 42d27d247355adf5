/*
 * Loads projection definitions from a temporary folder into the engine-wide catalogue and checks
 * the ids, order, names and parameters that come out. The catalogue is shared state that outlives
 * a test, so each test that reads it first lays out the folder and calls Load. The datum list is
 * filled once, before them all, because definitions refer to datums by name. The shipped files are
 * also projected and compared with PROJ, which needs its command line tools. The last test uses
 * the definition reader alone, without the catalogue.
 */
#include "engine/geo/lista_proyecciones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/definicion_proy.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/proyeccion_lambert.h"
#include "engine/geo/proyeccion_tm.h"
#include "tests/geo/entorno_geo.h"
#include "tests/geo/proyeccion_tabla.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// The tests share one catalogue and one datum list, so none may rely on what an earlier one
// loaded.
class CatalogoTest : public testing::Test {
 protected:
  // datum_preferido is compared with an index into the datum list, so the list has to be filled
  // before any definitions are loaded.
  static void SetUpTestSuite() { geo_test::Carga_Datums_Del_Programa(); }

  // The program folder's "projections" holds exactly these files.
  static void Carpeta(std::vector<std::pair<char const*, char const*>> const& ficheros) {
    std::string const carpeta = quorv_test::NewTempSubdir("projections");
    // A failed ASSERT here leaves only this function; the calling test goes on with whatever the
    // catalogue holds.
    for (auto const& f : ficheros) ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/" + f.first, f.second));
    DString error;
    ASSERT_TRUE(Proyecciones_Engine().Load(error));
  }

  // Gives the ids in list order, which is not numeric order: the built-ins start with 19.
  static std::vector<int> Ids() {
    std::vector<int> ids;
    for (int i = 0; i < Proyecciones_Engine().Count(); ++i) ids.push_back(Proyecciones_Engine().Id_At(i));
    return ids;
  }
};

// A printf format whose single %s completes the name, so Grid("A") is called "Grid A". Any other
// percent sign added here would have to be doubled.
char const kGrid[] =
    "VERSION=1\nPROJECTION=Transversal Mercator\nNAME=Grid %s\nLON_ORIGIN=9\nLAT_ORIGIN=0\nSCALE_FACTOR=0.9996\nFN=0\n"
    "FE=500000\n";

std::string Grid(char const* nombre) {
  // The filled text takes about 115 characters plus the name, so short names fit easily; snprintf
  // would cut a longer one.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, kGrid, nombre);
  return buffer;
}

// Mixes forms the reader has to accept: a key in lower case, a decimal comma in LON_ORIGIN, a unit
// given by name and a VERIF_POINT that is not a number.
char const kCono[] =
    "version=1\nPROJECTION=Lambert 2SP\nNAME=Cone\nLON_ORIGIN=-3,5\nLAT_ORIGIN=40\nLAT1=38\nLAT2=42\n"
    "SCALE_FACTOR=1\nFN=0\nFE=100000\nPREFERED_DATUM=European 1979\nOTHER_NAMES=Cono\nUNIT=feet\nVERIF_POINT=x\n";

TEST_F(CatalogoTest, BuiltInsThenFiles) {
  Carpeta({});
  std::vector<int> const integradas = {19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 14, 18, 25, 26, 29, 30};
  EXPECT_EQ(Ids(), integradas);

  std::string const g1 = Grid("A"), g2 = Grid("B");
  // Only three of the seven files load. The others have no PROJECTION, version 2, LAT1 in a
  // transverse Mercator, or an unknown projection; none of them makes Load fail.
  Carpeta({{"QuorvTMProy_b.dat", g2.c_str()},
           {"QuorvTMProy_a.dat", g1.c_str()},
           {"QuorvTMProy_c.dat", "VERSION=1\nLAT1=40\n"},
           {"QuorvProy_cone.dat", kCono},
           {"QuorvProy_old.dat", "VERSION=2\nPROJECTION=Lambert 2SP\n"},
           {"QuorvProy_tm.dat",
            "VERSION=1\nPROJECTION=Transversal Mercator\nNAME=T\nLON_ORIGIN=1\nLAT_ORIGIN=0\nSCALE_FACTOR=1\n"
            "FN=0\nFE=0\nLAT1=40\n"},
           {"QuorvProy_none.dat", "VERSION=1\nPROJECTION=Nothing\n"}});
  std::vector<int> esperado = integradas;
  // The ids run from 100 without gaps, so a rejected file uses none up. The list is also rebuilt
  // by the second Load, since the built-ins appear once.
  for (int id : {100, 101, 102}) esperado.push_back(id);
  EXPECT_EQ(Ids(), esperado);
  TListaProyecciones& c = Proyecciones_Engine();
  // Name order, not listing order.
  EXPECT_STREQ(c.Find_By_Id(100)->Short_Name().c_str(), "Grid A");
  EXPECT_STREQ(c.Find_By_Id(101)->Short_Name().c_str(), "Grid B");
  // The cone comes after both grids although "QuorvProy" sorts before "QuorvTMProy": the
  // transverse Mercator group goes first, and names order the files within a group.
  TProyeccionVirtual* cono = c.Find_By_Id(102);
  ASSERT_NE(cono, nullptr);
  EXPECT_STREQ(cono->Short_Name().c_str(), "Cone");
  EXPECT_STREQ(cono->nombre_fichero.c_str(), "QuorvProy_cone.dat");
  EXPECT_EQ(cono->ajuste.unidad_horizontal, 14);
  EXPECT_TRUE(cono->ajuste.activo);
  EXPECT_EQ(cono->datum_preferido, Datums_Engine().Find_Datum("European 1979"));
  auto* lcc = dynamic_cast<TProyeccionLambert_2SP*>(cono);
  ASSERT_NE(lcc, nullptr);
  EXPECT_EQ(lcc->meridiano_central, -3.5);
  // True for an entry read from a file and false for the built-in 19, which is easy to take the
  // other way round.
  EXPECT_TRUE(c.Is_Predefined_At(c.Index_Of_Id(102)));
  EXPECT_FALSE(c.Is_Predefined_At(c.Index_Of_Id(19)));
  EXPECT_EQ(c.Index_Of_Id(151), -1);

  // The handle reaches the catalogue's ids.
  TProyeccion h;
  ASSERT_TRUE(h.Create(27));
  EXPECT_STREQ(h.Implementation()->Short_Name().c_str(), "Lambert 93");
  ASSERT_TRUE(h.Create(102));
  EXPECT_EQ(h.Id(), 102);
  // The handle holds an object of its own, not the one in the catalogue.
  EXPECT_NE(h.Implementation(), cono);
  // A failed Create drops the projection held before, here 102, and leaves the handle empty but
  // ready for another Create.
  EXPECT_FALSE(h.Create(151));
  EXPECT_TRUE(h.Is_Empty());
  ASSERT_TRUE(h.Create(29));
  EXPECT_STREQ(h.Implementation()->Short_Name().c_str(), "Equirectangular");
}

// The PROJ string of an EPSG projected system as projinfo prints it, without what only a system
// carries (its datum shift, its type) so that cct takes it as an operation.
std::string Proj_De_Epsg(std::string const& epsg) {
  std::string salida;
  EXPECT_TRUE(quorv_test::RunPeer("projinfo", "-o PROJ -q " + epsg, "", salida, "proj-bin"));
  std::istringstream palabras(salida);
  std::string proj;
  for (std::string w; palabras >> w;) {
    // rfind with position 0 can match only at the start, so it serves as a prefix test.
    if (w.rfind("+towgs84=", 0) == 0 || w == "+no_defs" || w.rfind("+type=", 0) == 0) continue;
    proj += (proj.empty() ? "" : " ") + w;
  }
  return proj;
}

// Peer: PROJ (projinfo for the EPSG definitions, cct to project with them). The definition files the
// program ships in its data folder's "projections", laid as the data folder step lays them: all of
// them load, after the built-ins from id 100 (transverse Mercator grids first, each group in name
// order), with their preferred datums, and each agrees with its EPSG system on its ellipsoid within
// a millimetre at places of its area.
TEST_F(CatalogoTest, ShippedDefinitionFilesAgreeWithProj) {
  std::string const carpeta = quorv_test::NewTempSubdir("projections");
  std::vector<std::string> enviados;
  for (auto const& f : std::filesystem::directory_iterator(std::string(QUORV_DATA_SOURCE_DIR) + "/projections")) {
    std::string const nombre = f.path().filename().string();
    // Everything in the folder is copied, but only .dat names are counted for the comparison with
    // the table.
    std::filesystem::copy_file(f.path(), carpeta + "/" + nombre);
    if (f.path().extension() == ".dat") enviados.push_back(nombre);
  }
  DString error;
  ASSERT_TRUE(Proyecciones_Engine().Load(error));
  // The rows are in the expected load order, since their ids are appended to the built-ins as they
  // stand. The points are longitude and latitude in degrees.
  struct Fichero {
    char const* nombre;
    int id;
    char const* epsg;
    char const* datum;
    std::vector<vector2D> puntos;
  } const ficheros[] = {
      {"QuorvTMProy_DHDN_GK3.dat", 100, "EPSG:31467", "Potsdam Rauenberg DHDN",
       {{8.68, 50.11}, {9.99, 53.55}, {11.58, 48.14}, {9.18, 48.78}}},
      {"QuorvTMProy_GGRS87_Greek_Grid.dat", 101, "EPSG:2100", "GGRS 87",
       {{23.73, 37.98}, {22.94, 40.64}, {25.13, 35.34}, {21.73, 38.25}}},
      {"QuorvProy_GDA94_Australia_Lambert.dat", 102, "EPSG:3112", "Australian Geocentric 1994 (GDA94)",
       {{151.21, -33.87}, {115.86, -31.95}, {130.84, -12.46}, {147.33, -42.88}, {134, -25}}},
      {"QuorvProy_MGI_Austria_Lambert.dat", 103, "EPSG:31287", "Austrian",
       {{16.37, 48.21}, {11.4, 47.27}, {15.44, 47.07}, {9.75, 47.5}}},
      {"QuorvProy_NAD83_Texas_Central.dat", 104, "EPSG:32139", "NAD83",
       {{-97.74, 30.27}, {-97.15, 31.55}, {-100.44, 31.46}, {-100.3333333333333, 29.6666666666667}}},
  };
  // Adding a definition file to the shipped folder fails here until it gets a row with its EPSG
  // code and datum.
  ASSERT_EQ(enviados.size(), std::size(ficheros)) << "every shipped file has its row here";
  std::vector<int> esperado = {19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 27, 14, 18, 25, 26, 29, 30};
  for (Fichero const& f : ficheros) esperado.push_back(f.id);
  EXPECT_EQ(Ids(), esperado);
  TListaProyecciones& c = Proyecciones_Engine();
  for (Fichero const& f : ficheros) {
    SCOPED_TRACE(f.nombre);
    TProyeccionVirtual* p = c.Find_By_Id(f.id);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->nombre_fichero.c_str(), f.nombre);
    EXPECT_TRUE(c.Is_Predefined_At(c.Index_Of_Id(f.id)));
    int const datum = Datums_Engine().Find_Datum(f.datum);
    // Without this check, a datum name that is not found could match a preferred datum that was
    // not found either.
    ASSERT_GE(datum, 0);
    EXPECT_EQ(p->datum_preferido, datum);
    // Transverse Mercator files carry their EPSG code as another name (definition files have no such
    // key for their projection).
    if (std::string(f.nombre).rfind("QuorvTMProy_", 0) == 0) {
      // Compares pointers, so the name has to lead to the same catalogue entry as the id.
      EXPECT_EQ(c.Find_By_Name(f.epsg), p);
    }
    quorv_test::Compara_Con_Proj(*p, datum, Proj_De_Epsg(f.epsg).c_str(), f.puntos, 1e-3, 1e-8);
  }
}

TEST_F(CatalogoTest, NamesAndDefault) {
  Carpeta({});
  TListaProyecciones& c = Proyecciones_Engine();
  // Letter case does not matter, as "lambert 93" finds "Lambert 93", and a projection can answer
  // to more than one name: "Lambert-93" leads to the same id 27.
  struct Caso {
    char const* nombre;
    int id;
  } const casos[] = {{"lambert 93", 27},
                     {"(A)Lambert Azimuthual Equal Area", 26},
                     {"albers conical", 25},
                     {"Swiss Grid", 14},
                     {"Lambert-93", 27},
                     {"Transversal Mercator", 3},
                     {"Irish Grid", 7}};
  for (auto const& k : casos) {
    TProyeccionVirtual* p = c.Find_By_Name(k.nombre);
    ASSERT_NE(p, nullptr) << k.nombre;
    EXPECT_EQ(p->id, k.id) << k.nombre;
  }
  EXPECT_EQ(c.Find_By_Name("No such projection"), nullptr);
  EXPECT_EQ(c.Find_By_Name(""), nullptr);

  TintConfig sistema(1);
  TAjustesCoordenadas ajustes;
  // The settings hold a pointer to the local value, so assigning 77 below takes effect without
  // binding again.
  ajustes.sistema = &sistema;
  Bind_Coord_Settings(&ajustes);
  ASSERT_NE(c.Default_Projection(), nullptr);
  EXPECT_EQ(c.Default_Projection()->id, 1);
  sistema = 77;
  // No entry has id 77, and the answer is null rather than some fallback projection, so callers
  // must check it.
  EXPECT_EQ(c.Default_Projection(), nullptr);
  // Unbinds before the local settings go out of scope, which would leave the engine pointing at
  // dead objects.
  Bind_Coord_Settings(nullptr);
}

TEST_F(CatalogoTest, DefinitionFiles) {
  TDefinicionProy d;
  // The length excludes the terminating zero that sizeof counts.
  ASSERT_TRUE(d.Read_Text(kCono, static_cast<int>(sizeof kCono - 1)));
  // 1023 is the ten lowest bits set; an empty text, further down, leaves the mask at 0.
  EXPECT_EQ(d.mascara, 1023);
  EXPECT_EQ(d.lon_origen, -3.5);
  // The stored list ends each name with a semicolon, even when there is just one.
  EXPECT_STREQ(d.otros_nombres.c_str(), "Cono;");
  EXPECT_EQ(d.unidad, 14);
  char const kAngulos[] = "LAT_ORIGIN=40 30 N\nLON_ORIGIN=3 15 W\n";
  TDefinicionProy angulos;
  ASSERT_TRUE(angulos.Read_Text(kAngulos, static_cast<int>(sizeof kAngulos - 1)));
  // Degrees and minutes: 40 + 30/60 = 40.5, and 3 + 15/60 = 3.25 turned negative by the W. The
  // text has no VERSION line, so that key may be absent.
  EXPECT_DOUBLE_EQ(angulos.lat_origen, 40.5);
  EXPECT_DOUBLE_EQ(angulos.lon_origen, -3.25);
  TDefinicionProy vacia;
  ASSERT_TRUE(vacia.Read_Text("", 0));
  EXPECT_EQ(vacia.mascara, 0);
  struct Caso {
    char const* nombre;
    char const* texto;
  } const rechazados[] = {
      {"version 2", "VERSION=2"},
      {"line without =", "VERSION=1\nNAME"},
      {"key outside the table", "VERSION=1\nZONE=3"},
      {"angle that is no number", "LON_ORIGIN=abc"},
  };
  for (auto const& k : rechazados) {
    TDefinicionProy r;
    // Set beforehand to show that a refused text leaves the definition as it was.
    r.nombre = "kept";
    EXPECT_FALSE(r.Read_Text(k.texto, static_cast<int>(std::string(k.texto).size()))) << k.nombre;
    EXPECT_STREQ(r.nombre.c_str(), "kept") << k.nombre;
  }
  TDefinicionProy f;
  // A file that does not exist is reported by the return value, not by an exception.
  EXPECT_FALSE(f.Read(quorv_test::Nombre(quorv_test::TempDir() + "/no_such.dat").c_str()));
}

}  // namespace
