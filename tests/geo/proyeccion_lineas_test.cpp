/*
 * Tests how a projection is recognised from text: names, the program's own definition lines,
 * OziExplorer map lines, ECW and DEM names, and PRJ files. Each reader fills a TProyeccion handle
 * and reports failure through its return value and a message, and the tests compare those messages
 * word for word. Handles are often reused between reads, so a later read has to replace what an
 * earlier one left. Datums and the projection catalogue are loaded once, before the first test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/proyeccion.h"
#include "engine/geo/proyeccion_lambert.h"
#include "engine/geo/proyeccion_tm.h"
#include "tests/geo/entorno_geo.h"
#include "tests/geo/peer.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

class LineasTest : public testing::Test {
 protected:
  // Both lists are shared by the whole program, so one load serves all the tests in the suite.
  // Name lookups need the catalogue and the PRJ test needs the datums.
  static void SetUpTestSuite() {
    geo_test::Carga_Datums_Del_Programa();
    quorv_test::NewTempSubdir("projections");
    DString error;
    Proyecciones_Engine().Load(error);
  }
};

TEST_F(LineasTest, Names) {
  // A zona of -1 marks a row that is not UTM and skips the zone checks. Zone 0 means the name
  // carried no zone: "SUTM" gives 0 and south, while "NUTM30" gives 30 and north.
  struct Caso {
    char const* nombre;
    int id;
    int zona;
    bool norte;
  } const casos[] = {
      {"NUTM30", 0, 30, true},
      {"MGA56", 0, 56, false},
      {"SUTM", 0, 0, false},
      {"(UTM) Universal Transverse Mercator", 0, 0, true},
      {"(UTM) Universal Transverse Mercator (WGS 84)", 0, 0, true},
      {"Latitude/Longitude", 1, -1, true},
      {"geographic", 1, -1, true},
      {"(II) France Lambert II etendu", 9, -1, true},
      {"(IV) Corse", 11, -1, true},
      {"(A)Lambert Azimuthual Equal Area", 26, -1, true},
      {"(BNG) British National Grid", 6, -1, true},
      {"TMOSGB", 6, -1, true},
      {"(SUI) Swiss Grid", 14, -1, true},
      {"Polyconic (American)", 18, -1, true},
      {"TRANSVERSE MERCATOR", 3, -1, true},
      {"lambert 93", 27, -1, true},
  };
  for (auto const& c : casos) {
    TProyeccion p;
    ASSERT_TRUE(p.Set_From_Name(c.nombre)) << c.nombre;
    EXPECT_EQ(p.Id(), c.id) << c.nombre;
    if (c.zona >= 0) {
      // The cast is valid only for the UTM family. The rows with zona >= 0 all have id 0, and a
      // new row has to keep to that.
      auto* utm = static_cast<TProyeccionUTM*>(p.Implementation());
      EXPECT_EQ(utm->zona, c.zona) << c.nombre;
      EXPECT_EQ(utm->norte, c.norte) << c.nombre;
    }
  }
  TProyeccion p;
  EXPECT_FALSE(p.Set_From_Name("Van der Grinten"));
  // A failed lookup leaves the handle empty rather than holding an earlier projection.
  EXPECT_TRUE(p.Is_Empty());
  EXPECT_FALSE(p.Set_From_Name("NUTM99"));

  // The message starts with old text so that the check below proves that a successful read clears
  // it.
  DString nombre("MERCATOR"), error("old");
  ASSERT_TRUE(p.Read_ECW_Projection(nombre, error));
  // In an ECW file MERCATOR means id 30, while a definition line whose name is Mercator gives id 2
  // in BuiltInIdsChooseTheirFamily. The formats therefore cannot share one name lookup.
  EXPECT_EQ(p.Id(), 30);
  EXPECT_TRUE(error.IsEmpty());
  nombre = "OBLIQUE";
  EXPECT_FALSE(p.Read_ECW_Projection(nombre, error));
  EXPECT_STREQ(error.c_str(), "Error reading ECW, projection not accepted: OBLIQUE");
  EXPECT_FALSE(p.Read_DEM_Projection("OBLIQUE", error));
  EXPECT_STREQ(error.c_str(), "Error reading DEM, projection not accepted: OBLIQUE");
}

TEST_F(LineasTest, DefinitionLine) {
  TProyeccion utm;
  utm.Create(0);
  // The low byte holds the zone number and the high byte the latitude band letter. Band T lies in
  // the northern hemisphere, so the line written below carries N and not T.
  utm.Set_Zone(('T' << 8) | 30);
  DString linea;
  utm.Write_Definition(linea);
  EXPECT_STREQ(linea.c_str(), "0,UTM,30,N,");
  TProyeccion leida;
  DString error;
  ASSERT_TRUE(leida.Read_IMP_Projection(linea.c_str(), error)) << error.c_str();
  EXPECT_TRUE(leida == utm);

  // An id alone is enough for a projection without parameters; neither name nor comma is required.
  ASSERT_TRUE(leida.Read_IMP_Projection("1", error));
  EXPECT_EQ(leida.Id(), 1);
  ASSERT_TRUE(leida.Read_IMP_Projection(
      "3,Transversal Mercator,-3.00000000,0.00000000,0.00000000,500000.00000000,0.99960000,", error));
  auto* tm = static_cast<TProyeccionTransversalMercator*>(leida.Implementation());
  // The central meridian is the first parameter after the name and the scale is the last.
  EXPECT_EQ(tm->parametros.meridiano_central, -3.0);
  EXPECT_EQ(tm->parametros.escala, 0.9996);

  // A shift survives the round trip; units and factor come back as their defaults.
  TProyeccion con_ajuste;
  con_ajuste.Create_TM(9.0);
  TAjusteProy& a = con_ajuste.Implementation()->ajuste;
  a.desplazamiento = vector3D(100, -50, 0);
  a.unidad_horizontal = TAjusteProy::kPies;
  // Called after the fields have been edited directly, so that the adjustment's derived state
  // matches them before the line is written.
  a.Actualiza();
  linea.Empty();
  con_ajuste.Write_Definition(linea);
  // The adjustment follows a '|' in the line. Emptying linea first makes sure the mark comes from
  // this write.
  EXPECT_NE(linea.strchr('|'), -1) << linea.c_str();
  ASSERT_TRUE(leida.Read_IMP_Projection(linea.c_str(), error)) << error.c_str();
  TAjusteProy const& b = leida.Implementation()->ajuste;
  EXPECT_EQ(b.desplazamiento.x, 100.0);
  EXPECT_EQ(b.desplazamiento.y, -50.0);
  EXPECT_EQ(b.unidad_horizontal, TAjusteProy::kMetros);
  EXPECT_TRUE(b.activo);

  EXPECT_FALSE(leida.Read_IMP_Projection("", error));
  EXPECT_STREQ(error.c_str(), "Projection not found");
  EXPECT_FALSE(leida.Read_IMP_Projection("9999", error));
  // The message quotes the name when the line has one, as with "Nothing" below, and otherwise the
  // id.
  EXPECT_STREQ(error.c_str(), "Error reading IMP file, projection not accepted: 9999");
  EXPECT_FALSE(leida.Read_IMP_Projection("99,Nothing,1,", error));
  EXPECT_STREQ(error.c_str(), "Error reading IMP file, projection not accepted: Nothing");
  EXPECT_FALSE(leida.Read_IMP_Projection("3,Transversal Mercator,1,2,", error));
  EXPECT_STREQ(error.c_str(), "Error reading IMP file: Transversal Mercator");
  // The family was recognised before its parameters ran out, two given where the full line has
  // five, so the handle keeps id 3 even though the read returned false.
  EXPECT_EQ(leida.Id(), 3);
  TProyeccion vacia;
  linea.Empty();
  vacia.Write_Definition(linea);
  EXPECT_TRUE(linea.IsEmpty());
}

// The id of a built-in projection decides its family, whatever name the line carries after it: a
// line written under one language is read under another, and two families share a name.
TEST_F(LineasTest, BuiltInIdsChooseTheirFamily) {
  for (int id = 0; id < TListaProyecciones::kPrimerIdFichero; ++id) {
    TProyeccion escrita;
    // Not every id below kPrimerIdFichero can be built; Create answers false for the gaps and they
    // are skipped.
    if (!escrita.Create(id)) continue;
    SCOPED_TRACE(id);
    DString linea;
    escrita.Write_Definition(linea);
    TProyeccion leida;
    DString error;
    ASSERT_TRUE(leida.Read_IMP_Projection(linea.c_str(), error)) << linea.c_str() << ": " << error.c_str();
    EXPECT_EQ(leida.Id(), id) << linea.c_str();
    EXPECT_TRUE(leida == escrita) << linea.c_str();
  }
  // An id of -1 expects the read to fail and the handle to stay empty. The id is read as decimal:
  // "012" is 12 and not octal 10, and "0x17" is not taken as 23.
  struct Caso {
    char const* linea;
    int id;
  } const casos[] = {
      {"12,France Lambert II extended,", 12},
      {"12,_???_,", 12},  // the text of a missing language line, which other names read as too
      {"23,ECEF,", 23},
      {"24,ECEF,", 24},
      {"0,Universal Transverse Mercator,31,N,", 0},
      {"1,Latitude/Longitude,", 1},
      {"012,x,", 12},
      {"13,Mercator,", 2},  // an id nobody builds: the name decides
      {"12x,ECEF,", -1},  // no id: the name decides, and "ECEF" names nothing
      {"0x17,ECEF,", -1},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.linea);
    TProyeccion leida;
    DString error;
    EXPECT_EQ(leida.Read_IMP_Projection(c.linea, error), c.id >= 0) << error.c_str();
    EXPECT_EQ(leida.Id(), c.id);
  }
  // Where the name agrees with the id, the catalogue's entry is what the parameters start from: a
  // UTM line of zone 0 keeps taking each position's zone, rather than the default zone.
  TProyeccion utm;
  DString error;
  ASSERT_TRUE(utm.Read_IMP_Projection("0,UTM,0,N,", error)) << error.c_str();
  // Only the low byte is the zone number; the hemisphere or band letter sits above it.
  EXPECT_EQ(utm.Get_Zone() & 0xFF, 0);
}

TEST_F(LineasTest, OziExplorerLines) {
  TProyeccion p;
  DString error;
  ASSERT_TRUE(p.Read_MAP_Projection("Map Projection,Lambert Conformal Conic,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No",
                                    "Projection Setup,23,-96,1,100,200,20,30,,,", error));
  auto* lcc = static_cast<TProyeccionLambert_2SP*>(p.Implementation());
  EXPECT_EQ(p.Id(), 4);
  // The setup line says 23, but the origin is the mean of the parallels 20 and 30, as in
  // LambertTest's Edges.
  EXPECT_EQ(lcc->latitud_origen, 25.0);
  EXPECT_EQ(lcc->falso_este, 100.0);
  ASSERT_TRUE(p.Read_MAP_Projection("Map Projection,Transverse Mercator,PolyCal,No",
                                    "Projection Setup,49,-2,0.9996012717,400000,-100000,,,,,", error));
  auto* tm = static_cast<TProyeccionTransversalMercator*>(p.Implementation());
  // The setup fields run latitude, longitude, scale, false easting, false northing, so the
  // meridian is the second one, -2, and -100000 is the northing.
  EXPECT_EQ(tm->parametros.meridiano_central, -2.0);
  EXPECT_EQ(tm->parametros.falso_norte, -100000.0);
  EXPECT_FALSE(p.Read_MAP_Projection("Map Projection", "", error));
  // Without a name field there is nothing to quote, so the message is the general one; a name that
  // is present but unknown is added to its message.
  EXPECT_STREQ(error.c_str(), "Error reading MAP file.");
  EXPECT_FALSE(p.Read_MAP_Projection("Map Projection,Bonne,PolyCal,No", "", error));
  EXPECT_STREQ(error.c_str(), "Error reading MAP file: projection not compatible with Quorv-GPS: Bonne");
}

TEST_F(LineasTest, PrjFiles) {
  std::string const carpeta = quorv_test::NewTempSubdir("prj");
  // Writes the text to a real file in the temporary folder, then reads it back through
  // Read_PRJ_File. The caller's handle, message and datum are passed by reference, so they carry
  // over from one call to the next.
  auto lee = [&](char const* nombre, std::string const& texto, TProyeccion& p, DString& error, int& datum) {
    std::string const ruta = carpeta + "/" + nombre;
    EXPECT_TRUE(quorv_test::WriteFileBytes(ruta, texto));
    return p.Read_PRJ_File(quorv_test::Nombre(ruta).c_str(), error, datum);
  };
  TProyeccion p;
  DString error;
  // Starts at a value no lookup gives, so the 0 expected below must have been written by the
  // reader.
  int datum = -5;
  // The keys are separated from their values by runs of spaces or by a tab, and both forms have to
  // be read.
  ASSERT_TRUE(lee("a.prj", "Projection    UTM\nDatum         WGS84\nZunits        NO\nUnits         METERS\nZone  31\n"
                  "Xshift\t10.5\nYshift        -20\nParameters\n",
                  p, error, datum))
      << error.c_str();
  EXPECT_EQ(datum, 0);
  EXPECT_EQ(p.Get_Zone() & 0xFF, 31);
  EXPECT_EQ(p.Implementation()->ajuste.desplazamiento.x, 10.5);
  EXPECT_TRUE(p.Implementation()->ajuste.activo);

  // The Datum line is left out, and a projection without its datum is refused.
  EXPECT_FALSE(lee("b.prj", "Projection UTM\nZone 31\n", p, error, datum));
  EXPECT_STREQ(error.c_str(), "Data not found in PRJ file.");
  EXPECT_FALSE(lee("c.prj", "Projection UTM\nDatum Nowhere 1900\n", p, error, datum));
  // The whole datum name must appear in the message, including the part after the space.
  EXPECT_NE(std::string(error.c_str()).find("Nowhere 1900"), std::string::npos);
  EXPECT_FALSE(lee("d.prj", "Projection UTM\nDatum WGS84\nZone 99\n", p, error, datum));

  // Peer: GDAL writes the well-known-text form of the same projection, which is refused with a message.
  std::string wkt;
  ASSERT_TRUE(quorv_test::RunPeer("gdalsrsinfo", "-o wkt_esri EPSG:32631", "", wkt, "gdal-bin"));
  // Emptied so that any text found after the call comes from this refusal and not from the zone 99
  // case.
  error.Empty();
  EXPECT_FALSE(lee("wkt.prj", wkt, p, error, datum));
  EXPECT_FALSE(error.IsEmpty());

  EXPECT_FALSE(p.Read_PRJ_File(quorv_test::Nombre(carpeta + "/missing.prj").c_str(), error, datum));
  EXPECT_NE(std::string(error.c_str()).find("missing.prj"), std::string::npos);
}

}  // namespace
