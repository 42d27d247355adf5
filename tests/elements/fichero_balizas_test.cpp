/*
 * Saves and loads waypoint lists in the formats TBalizas picks by file extension: its own WPT
 * text, OziExplorer, LOC, GPX and those added by map plug-ins. Most tests write a file into their
 * own temporary folder, by hand or with GravateComo, read it with Lee and compare the waypoints,
 * the error text and the flags. A failed read can still leave the good waypoints in the list, so
 * the result and the contents are checked separately. Saving goes through a side file ending in
 * ".$$$", and the failure tests check that the old file survives. One test passes files back and
 * forth with gpsbabel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/maps/plugin_fixture.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

class FicheroBalizas : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before any position is built or any datum name, such as "WGS 84", is looked up in a
    // file.
    quorv_test::Carga_Datums_Del_Programa();
    // The folder takes its name from the running test, so that equal file names in different tests
    // do not meet.
    dir = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Path(char const* nombre) const { return dir + "/" + nombre; }

  // Longitude comes before latitude. kSinAltitud marks a waypoint without altitude, which the
  // formats must keep apart from 0. The object is handed to Insert_Waypoint, and tests go on using
  // the pointer afterwards to compare with what was read.
  static TBaliza* Nueva(char const* nombre, double lon, double lat, float alt = TPuntoCoord::kSinAltitud) {
    auto* b = new TBaliza;
    b->nom = nombre;
    b->posicion.Set_Grados(TPuntoGrados(lon, lat, alt));
    return b;
  }
  static void Grados(TBaliza& b, double& lon, double& lat) { b.posicion.Get_Position(lon, lat); }

  std::string dir;
};

TEST_F(FicheroBalizas, UnknownExtensionsAreRefusedWithThePath) {
  for (char const* nombre : {"a.kml", "a.kmz", "a.xyz"}) {
    TBalizas lista;
    DString error;
    std::string const p = Path(nombre);
    // The file exists, so the refusal comes from the extension and not from a missing file.
    WriteFileBytes(p, "x");
    EXPECT_FALSE(lista.Lee(Nombre(p), error, nullptr)) << nombre;
    // rfind with position 0 can match at the start alone, so this tests that the message begins
    // with the text.
    EXPECT_EQ(std::string(error.c_str()).rfind("Unknown file format: ", 0), 0u) << error.c_str();
  }
  TBalizas lista;
  lista.Insert_Waypoint(Nueva("a", 1, 2), -1, false);
  DString error;
  // ".mrk" can be read, as the grammar test does, but not written.
  EXPECT_FALSE(lista.GravateComo(Nombre(Path("a.mrk")), error, nullptr, nullptr));
  EXPECT_EQ(std::string(error.c_str()).rfind("Unknown file format: ", 0), 0u);
  // A locked list refuses even a known format, and does so without a message; the error is emptied
  // first to show it.
  lista.flags |= TElementoGPS::kFlagBloqueado;
  error = "";
  EXPECT_FALSE(lista.GravateComo(Nombre(Path("a.gpx")), error, nullptr, nullptr));
  EXPECT_TRUE(error.IsEmpty());
}

TEST_F(FicheroBalizas, WptRoundTripsNamesPositionsTimesAndAltitudes) {
  TBalizas lista;
  TBaliza* a = Nueva("A", 2.1234567, 41.7654321, 123.5f);
  TTemps t(2024, 3, 5, 14, 7, 9);
  a->tiempo = t.Unix_Seconds();
  // Comma, line break, spaces and percent sign would upset a line-based text or a format string,
  // and must come back unchanged.
  a->descripcion = "one, two\r\nthree 100%";
  lista.Insert_Waypoint(a, -1, false);
  lista.Insert_Waypoint(Nueva("", -70.5, -33.25), -1, false);
  lista.Insert_Waypoint(Nueva("two words", 10, 50, 5), -1, false);
  // The bare word "VOID" in a file stands for no name, so a name that merely starts with it must
  // not be lost.
  lista.Insert_Waypoint(Nueva("VOID_x", 11, 51), -1, false);
  lista.Waypoint(2).simbolo = "Flag";
  std::string const p = Path("l.wpt");
  DString error;
  ASSERT_TRUE(lista.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
  EXPECT_FALSE(lista.Modificado());
  std::string const texto = ReadFileBytes(p);
  // The literal is split because a hex escape takes as many hex digits as follow: in one piece the
  // "B" would be read as part of "\xBF".
  EXPECT_EQ(texto.rfind("\xEF\xBB\xBF" "B  UTF-8\r\n", 0), 0u) << texto;
  // The short name on the "W" line is padded with underscores to six characters; a waypoint
  // without a name becomes six of them. The padding must not come back on reading: "A" and an
  // empty name are expected below.
  EXPECT_NE(texto.find("W  A_____ "), std::string::npos) << texto;
  EXPECT_NE(texto.find("W  ______ "), std::string::npos);
  // A waypoint without time or altitude is written with this fixed date and -9999, and the reader
  // turns both back into "none".
  EXPECT_NE(texto.find("27-MAR-62 00:00:00 -9999"), std::string::npos);
  EXPECT_NE(texto.find("\r\nw Flag,"), std::string::npos);
  // The side file has to be gone once the save is done.
  EXPECT_FALSE(std::filesystem::exists(p + ".$$$"));

  TBalizas leida;
  ASSERT_TRUE(leida.Lee(Nombre(p), error, nullptr)) << error.c_str();
  ASSERT_EQ(leida.Numero(), 4);
  EXPECT_STREQ(leida.Waypoint(0).nom.c_str(), "A");
  EXPECT_STREQ(leida.Waypoint(0).descripcion.c_str(), "one, two\r\nthree 100%");
  EXPECT_DOUBLE_EQ(leida.Waypoint(0).tiempo, t.Unix_Seconds());
  EXPECT_NEAR(leida.Waypoint(0).posicion.altitud, 123.5, 1e-4);
  // Compared for equality, not closeness: the decimals written must be enough to rebuild the
  // stored position.
  EXPECT_EQ(leida.Waypoint(0).posicion.lon, a->posicion.lon);
  EXPECT_EQ(leida.Waypoint(0).posicion.lat, a->posicion.lat);
  EXPECT_TRUE(leida.Waypoint(1).nom.IsEmpty());
  EXPECT_FALSE(leida.Waypoint(1).Tiene_Tiempo());
  EXPECT_EQ(leida.Waypoint(1).posicion.altitud, TPuntoCoord::kSinAltitud);
  EXPECT_STREQ(leida.Waypoint(2).nom.c_str(), "two words");
  EXPECT_STREQ(leida.Waypoint(2).simbolo.c_str(), "Flag");
  EXPECT_STREQ(leida.Waypoint(3).nom.c_str(), "VOID_x");
}

TEST_F(FicheroBalizas, WptLinesKeepTheirGrammar) {
  std::string const p = Path("g.mrk");
  // Trace: the "w" line is a template with symbol and direction, and the "W" lines after it take
  // them. "VOID" gives an empty name, the double space in "a  b" shrinks to one, and the "m" line
  // brings its name and description separated by commas. With two words before the "A", the second
  // is the name. "bad" has too few words and "far" lies at latitude 95, so both are dropped and
  // three waypoints remain.
  WriteFileBytes(p,
                 "G  WGS 84\r\nU  1\r\n"
                 "w Star,0,0,255,0,1,7,,0,0,90,-1\r\n"
                 "W  VOID A 41.5000000N 2.2500000E 01-JAN-2020 10:00:00 50.0 a  b\r\n"
                 "m,mname,mdesc,A,41.0N,2.0E,12\r\n"
                 "W  x short A 41.0N 2.0E 01-JAN-2020\r\n"
                 "W  bad\r\n"
                 "W  far A 95.0N 2.0E 01-JAN-2020 10:00:00 0 x\r\n"
                 "t ignored\r\n");
  TBalizas lista;
  DString error;
  // The bad lines make the result false, yet the waypoints that could be read stay in the list.
  EXPECT_FALSE(lista.Lee(Nombre(p), error, nullptr));
  EXPECT_STREQ(error.c_str(), "Error in WPT file");
  ASSERT_EQ(lista.Numero(), 3);
  TBaliza& w = lista.Waypoint(0);
  EXPECT_TRUE(w.nom.IsEmpty());
  EXPECT_STREQ(w.simbolo.c_str(), "Star");
  // The template's 90 is read as a direction of 45, half the number.
  EXPECT_EQ(w.Direccion(), 45u);
  EXPECT_STREQ(w.descripcion.c_str(), "a b");
  double lon = 0, lat = 0;
  Grados(w, lon, lat);
  EXPECT_NEAR(lat, 41.5, 1e-6);
  EXPECT_NEAR(lon, 2.25, 1e-6);
  // The template's look reaches "W" waypoints only.
  EXPECT_STREQ(lista.Waypoint(1).nom.c_str(), "mname");
  EXPECT_STREQ(lista.Waypoint(1).descripcion.c_str(), "mdesc");
  EXPECT_NE(std::string(lista.Waypoint(1).simbolo.c_str()), "Star");
  EXPECT_NEAR(lista.Waypoint(1).posicion.altitud, 12, 1e-6);
  // A line of seven words reads no time rather than reading past its words.
  EXPECT_FALSE(lista.Waypoint(2).Tiene_Tiempo());
  EXPECT_STREQ(lista.Waypoint(2).nom.c_str(), "short");
}

TEST_F(FicheroBalizas, WptExtentOnlyStopsAtTheFourValueZLine) {
  std::string const p = Path("z.wpt");
  // The first "z" has three values and is passed over, so waypoint a is read. The second has four
  // and ends the reading before b, hence a count of 1.
  WriteFileBytes(p, "U  1\r\nz  1,2,3\r\nW  a A 41.0N 2.0E 01-JAN-2020 10:00:00 0 x\r\nz  1,2,3,4\r\nW  b A 41.0N 2.0E x y 0\r\n");
  TBalizas lista;
  DString error;
  ASSERT_TRUE(lista.LeeEx(Nombre(p), error, nullptr, true, nullptr));
  EXPECT_EQ(lista.Numero(), 1);
  EXPECT_TRUE(lista.extension_guardada);

  // What the writer puts on its "z" line stands for the waypoints of a list read only up to it.
  TBalizas escrita;
  escrita.Insert_Waypoint(Nueva("sw", 1.25, 42.5), -1, false);
  escrita.Insert_Waypoint(Nueva("ne", 1.75, 42.75), -1, false);
  std::string const q = Path("extent.wpt");
  ASSERT_TRUE(escrita.GravateComo(Nombre(q), error, nullptr, nullptr)) << error.c_str();
  // The order is west, south, east, north with six decimals: the smaller of 1.25 and 1.75 with the
  // smaller of 42.5 and 42.75, then the larger ones.
  EXPECT_NE(ReadFileBytes(q).find("\r\nz  1.250000,42.500000,1.750000,42.750000\r\n"), std::string::npos)
      << ReadFileBytes(q);
  TBalizas solo;
  ASSERT_TRUE(solo.LeeEx(Nombre(q), error, nullptr, true, nullptr)) << error.c_str();
  EXPECT_EQ(solo.Numero(), 0);
  ASSERT_TRUE(solo.extension_guardada);
  TRectCoord r;
  // The list has no waypoints, so the rectangle can come from the stored extent alone.
  ASSERT_TRUE(solo.Incre_Extremos(r));
  double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  r.Get_WGS84(lon1, lat1, lon2, lat2);
  EXPECT_NEAR(lon1, 1.25, 1e-6);
  EXPECT_NEAR(lat1, 42.5, 1e-6);
  EXPECT_NEAR(lon2, 1.75, 1e-6);
  EXPECT_NEAR(lat2, 42.75, 1e-6);
  // A whole read keeps no stored extent: the waypoints give it.
  TBalizas entera;
  ASSERT_TRUE(entera.Lee(Nombre(q), error, nullptr));
  EXPECT_EQ(entera.Numero(), 2);
  EXPECT_FALSE(entera.extension_guardada);
  EXPECT_TRUE(entera.extension.Contains(entera.Waypoint(1).posicion));
  // A corner off the globe is no extent.
  WriteFileBytes(p, "U  1\r\nz  1,95,3,4\r\nW  a A 41.0N 2.0E 01-JAN-2020 10:00:00 0 x\r\n");
  TBalizas fuera;
  ASSERT_TRUE(fuera.LeeEx(Nombre(p), error, nullptr, true, nullptr));
  EXPECT_EQ(fuera.Numero(), 1);
  EXPECT_FALSE(fuera.extension_guardada);
}

// The "U" line and the positions follow the setting "Sistema_Guardar"; without a "U" line positions
// are UTM.
TEST_F(FicheroBalizas, WptPositionsInTheSavingCoordinateSystem) {
  // The setting is shared by the process. Restoring it in a destructor also covers an ASSERT that
  // leaves the test halfway.
  struct Restaura {
    ~Restaura() { *Coord_Settings().sistema_guardar = 1; }
  } restaura;
  for (int sistema : {0, 1}) {
    *Coord_Settings().sistema_guardar = sistema;
    TBalizas lista;
    // Longitude 1.5 falls in UTM zone 31: (1.5 + 180) / 6 = 30.25, and the zones count from 1.
    lista.Insert_Waypoint(Nueva("a", 1.5, 42.5, 10), -1, false);
    std::string const p = Path(("s" + std::to_string(sistema) + ".wpt").c_str());
    DString error;
    ASSERT_TRUE(lista.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
    std::string const texto = ReadFileBytes(p);
    // The "U" line is written for system 1 and left out for 0, which the reader then takes as UTM.
    EXPECT_EQ(texto.find("\r\nU  ") != std::string::npos, sistema != 0) << texto;
    // UTM zone 31 letter T for the first system, hemisphere letters for degrees.
    EXPECT_NE(texto.find(sistema == 0 ? "W  a_____ 31T " : "W  a_____ A 42.5"), std::string::npos) << texto;
    TBalizas leida;
    ASSERT_TRUE(leida.Lee(Nombre(p), error, nullptr)) << error.c_str();
    ASSERT_EQ(leida.Numero(), 1);
    double lon = 0, lat = 0;
    Grados(leida.Waypoint(0), lon, lat);
    EXPECT_NEAR(lon, 1.5, 1e-5) << sistema;
    EXPECT_NEAR(lat, 42.5, 1e-5) << sistema;
  }
}

TEST_F(FicheroBalizas, OziExplorerFilesAreReadButNotWrittenBack) {
  std::string const p = Path("o.wpt");
  // The extension is the same ".wpt", so the first line tells the formats apart. After four header
  // lines come records of number, name, latitude and longitude, with the altitude in feet as the
  // fifteenth value. The second record stops before it and the third holds -777, the format's mark
  // for no altitude; both end as kSinAltitud.
  WriteFileBytes(p,
                 "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
                 "1,ONE,41.500000,2.250000,,0,1,3,0,65535,a desc,0,0,0,1000,6,0,17\r\n"
                 "\r\n"
                 "2,TWO,-10.5,20.25,\r\n"
                 "3,THREE,1,2,,,,,,,,,,,-777\r\n");
  TBalizas lista;
  DString error;
  ASSERT_TRUE(lista.Lee(Nombre(p), error, nullptr)) << error.c_str();
  ASSERT_EQ(lista.Numero(), 3);
  TBaliza& a = lista.Waypoint(0);
  EXPECT_STREQ(a.nom.c_str(), "ONE");
  EXPECT_STREQ(a.descripcion.c_str(), "a desc");
  EXPECT_STREQ(a.simbolo.c_str(), "Airport");
  // 1000 ft * 0.3048 = 304.8 m.
  EXPECT_NEAR(a.posicion.altitud, 304.8, 1e-3);
  EXPECT_EQ(a.Posicion_Texto(), 2u);
  EXPECT_EQ(a.pantalla & 0xFF, TBaliza::kVerNombre);
  EXPECT_EQ(lista.Waypoint(1).posicion.altitud, TPuntoCoord::kSinAltitud);
  EXPECT_EQ(lista.Waypoint(2).posicion.altitud, TPuntoCoord::kSinAltitud);
  DString e2;
  // The list remembers where it came from: it refuses to be saved as ".wpt" but can still be
  // exported as GPX.
  EXPECT_FALSE(lista.GravateComo(Nombre(Path("o2.wpt")), e2, nullptr, nullptr));
  EXPECT_NE(std::string(e2.c_str()).find("OZI original format"), std::string::npos);
  EXPECT_TRUE(lista.GravateComo(Nombre(Path("o2.gpx")), e2, nullptr, nullptr)) << e2.c_str();

  struct Caso {
    char const* texto;
    char const* error;
  } const casos[] = {
      {"OziExplorer Waypoint File Version 9\r\nWGS 84\r\n", "Unknown OziExplorer waypoint format"},
      {"OziExplorer Waypoint File Version 1.0\r\nNo Such Datum\r\n", "Unknown datum: No Such Datum"},
      {"OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\n\r\n\r\n1,A,1,2\r\n1,B,1\r\n",
       "Error in OziExplorer waypoint format"},
      {"OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\n\r\n\r\n1,A,91,2\r\n", "Error in OziExplorer waypoint format"},
  };
  // In turn: an unknown version, an unknown datum, a record without longitude after a good one,
  // and a latitude above 90.
  for (Caso const& c : casos) {
    WriteFileBytes(p, c.texto);
    TBalizas otra;
    DString e;
    EXPECT_FALSE(otra.Lee(Nombre(p), e, nullptr));
    EXPECT_STREQ(e.c_str(), c.error);
  }
}

TEST_F(FicheroBalizas, LocReadsNamesAndPositionsWithoutAltitude) {
  std::string const p = Path("a.loc");
  // With an id, the id is the name and the element's text the description; without one, the text
  // is the name and the description stays empty. The third waypoint has no coordinates and is
  // skipped without making the read fail.
  WriteFileBytes(p,
                 "<?xml version=\"1.0\"?><loc version=\"1.0\" src=\"x\">"
                 "<waypoint><name id=\"GC1\"><![CDATA[Cache one]]></name><coord lat=\"41.5\" lon=\"2.25\"/>"
                 "<type>Geocache</type></waypoint>"
                 "<waypoint><name>Plain</name><coord lat=\"-1\" lon=\"-2\"/></waypoint>"
                 "<waypoint><name>NoCoord</name></waypoint></loc>");
  TBalizas lista;
  DString error;
  ASSERT_TRUE(lista.Lee(Nombre(p), error, nullptr)) << error.c_str();
  ASSERT_EQ(lista.Numero(), 2);
  EXPECT_STREQ(lista.Waypoint(0).nom.c_str(), "GC1");
  EXPECT_STREQ(lista.Waypoint(0).descripcion.c_str(), "Cache one");
  EXPECT_STREQ(lista.Waypoint(1).nom.c_str(), "Plain");
  EXPECT_TRUE(lista.Waypoint(1).descripcion.IsEmpty());
  EXPECT_EQ(lista.Waypoint(0).posicion.altitud, TPuntoCoord::kSinAltitud);
  // A list read from LOC carries the empty mark although it has waypoints; one read from GPX,
  // below, does not.
  EXPECT_NE(lista.flags & TElementoGPS::kFlagVacio, 0u);
  // XML that ends with open elements must fail with a message.
  WriteFileBytes(p, "<loc><waypoint>");
  TBalizas mala;
  EXPECT_FALSE(mala.Lee(Nombre(p), error, nullptr));
  EXPECT_FALSE(error.IsEmpty());
}

TEST_F(FicheroBalizas, GpxRoundTripAndReaderRules) {
  TBalizas lista;
  TBaliza* a = Nueva("first", 2.5, 41.25, 100);
  a->tiempo = TTemps(2023, 7, 1, 12, 30, 15).Unix_Seconds();
  // Characters with a meaning in XML have to be escaped on writing and restored on reading.
  a->descripcion = "d <&>";
  a->simbolo = "Flag";
  lista.Insert_Waypoint(a, -1, false);
  lista.Insert_Waypoint(Nueva("", -3.75, -20.5), -1, false);
  std::string const p = Path("w.gpx");
  DString error;
  ASSERT_TRUE(lista.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
  std::string const texto = ReadFileBytes(p);
  EXPECT_NE(texto.find("<name></name>"), std::string::npos) << texto;
  // GPX fixes the order of the children of "wpt": elevation, time, name. The searches start at the
  // first waypoint so that an equal tag earlier in the file cannot match.
  size_t const wpt = texto.find("<wpt");
  EXPECT_LT(texto.find("<ele>", wpt), texto.find("<time>", wpt));
  EXPECT_LT(texto.find("<time>", wpt), texto.find("<name>first", wpt));

  TBalizas leida;
  ASSERT_TRUE(leida.Lee(Nombre(p), error, nullptr)) << error.c_str();
  ASSERT_EQ(leida.Numero(), 2);
  EXPECT_STREQ(leida.Waypoint(0).nom.c_str(), "first");
  EXPECT_STREQ(leida.Waypoint(0).descripcion.c_str(), "d <&>");
  EXPECT_STREQ(leida.Waypoint(0).simbolo.c_str(), "Flag");
  EXPECT_DOUBLE_EQ(leida.Waypoint(0).tiempo, a->tiempo);
  EXPECT_NEAR(leida.Waypoint(0).posicion.altitud, 100, 1e-4);
  double lon = 0, lat = 0;
  Grados(leida.Waypoint(1), lon, lat);
  EXPECT_NEAR(lon, -3.75, 1e-6);
  EXPECT_NEAR(lat, -20.5, 1e-6);
  EXPECT_EQ(leida.flags & TElementoGPS::kFlagVacio, 0u);

  // "desc" wins over "cmt", the symbol "Geocache" becomes "Closed Box", and the half second of the
  // time is dropped. The waypoint at latitude 91 is left out, but unlike in the WPT and
  // OziExplorer readers the read still succeeds.
  WriteFileBytes(p,
                 "<gpx><wpt lat=\"1\" lon=\"2\"><cmt>c</cmt><desc>d</desc><sym>Geocache</sym>"
                 "<link href=\"x\"><text>t</text></link><time>2009-03-27T10:12:45.5+02:00</time></wpt>"
                 "<wpt lat=\"91\" lon=\"2\"><name>off</name></wpt></gpx>");
  TBalizas reglas;
  ASSERT_TRUE(reglas.Lee(Nombre(p), error, nullptr)) << error.c_str();
  ASSERT_EQ(reglas.Numero(), 1);
  EXPECT_STREQ(reglas.Waypoint(0).descripcion.c_str(), "d");
  EXPECT_STREQ(reglas.Waypoint(0).simbolo.c_str(), "Closed Box");
  // The offset is taken off: 08:12:45 UTC.
  EXPECT_DOUBLE_EQ(reglas.Waypoint(0).tiempo, TTemps(2009, 3, 27, 8, 12, 45).Unix_Seconds());

  // A GPX file that holds just a track is an error, not an empty list.
  WriteFileBytes(p, "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>");
  TBalizas pistas;
  EXPECT_FALSE(pistas.Lee(Nombre(p), error, nullptr));
  EXPECT_STREQ(error.c_str(), "No waypoints sections in this file!");
}

TEST_F(FicheroBalizas, GpxBesideABitmapTakesItsSymbol) {
  std::string const p = Path("pois.gpx");
  WriteFileBytes(p, "<gpx><wpt lat=\"1\" lon=\"2\"><sym>Flag</sym></wpt></gpx>");
  // Two bytes are no complete picture, so the presence of a file with the same base name is
  // enough. Its name then replaces the "Flag" given in the GPX.
  WriteFileBytes(Path("pois.bmp"), "BM");
  TBalizas lista;
  DString error;
  ASSERT_TRUE(lista.Lee(Nombre(p), error, nullptr)) << error.c_str();
  EXPECT_STREQ(lista.Waypoint(0).simbolo.c_str(), "pois");
}

TEST_F(FicheroBalizas, AFailedSaveKeepsTheOldFile) {
  std::string const p = Path("keep.wpt");
  WriteFileBytes(p, "old");
  // A directory with the side file's name keeps the side file from being created, and the entry
  // inside it keeps a plain remove from clearing the way.
  std::filesystem::create_directory(p + ".$$$");
  std::filesystem::create_directory(p + ".$$$/x");
  TBalizas lista;
  lista.Insert_Waypoint(Nueva("a", 1, 2), -1, false);
  DString error;
  EXPECT_FALSE(lista.GravateComo(Nombre(p), error, nullptr, nullptr));
  EXPECT_FALSE(error.IsEmpty());
  EXPECT_EQ(ReadFileBytes(p), "old");
}

// A monitor whose user cancels after the first waypoint.
class Cancela : public TMonitorProc {
 public:
  bool Incre(int32_t pasos) override {
    // Cancelling comes first, so the base call already works with the cancelled state in this same
    // step.
    Cancelar();
    return TMonitorProc::Incre(pasos);
  }
};

TEST_F(FicheroBalizas, ACancelledSaveKeepsTheOldFile) {
  std::string const p = Path("cancel.wpt");
  WriteFileBytes(p, "old");
  TBalizas lista;
  lista.Insert_Waypoint(Nueva("a", 1, 2), -1, false);
  // The second waypoint gives the writer work left to abandon when the first step cancels.
  lista.Insert_Waypoint(Nueva("b", 1, 2), -1, false);
  Cancela monitor;
  DString error;
  EXPECT_FALSE(lista.GravateComo(Nombre(p), error, &monitor, nullptr));
  EXPECT_EQ(ReadFileBytes(p), "old");
  // A cancelled save also clears away its side file.
  EXPECT_FALSE(std::filesystem::exists(p + ".$$$"));
}

// gpsbabel reads what we write and we read what it writes.
TEST_F(FicheroBalizas, GpsbabelPeer) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  TBalizas lista;
  TBaliza* a = Nueva("Alpha", 2.123456, 41.654321, 250);
  a->tiempo = TTemps(2022, 5, 6, 7, 8, 9).Unix_Seconds();
  a->simbolo = "Flag";
  lista.Insert_Waypoint(a, -1, false);
  lista.Insert_Waypoint(Nueva("Beta", -70.5, -33.25), -1, false);
  std::string const ours = Path("ours.gpx");
  DString error;
  ASSERT_TRUE(lista.GravateComo(Nombre(ours), error, nullptr, nullptr)) << error.c_str();
  ASSERT_EQ(RunCommand("xmllint --noout '" + ours + "'"), 0);
  std::string const csv = Path("ours.csv");
  // "utc=0" makes gpsbabel print times in UTC instead of the machine's zone, so the date does not
  // depend on where the test runs.
  ASSERT_EQ(RunCommand("gpsbabel -i gpx -f '" + ours + "' -o unicsv,utc=0 -F '" + csv + "'"), 0);
  std::string const salida = ReadFileBytes(csv);
  EXPECT_NE(salida.find("Alpha"), std::string::npos) << salida;
  EXPECT_NE(salida.find("41.654321"), std::string::npos) << salida;
  EXPECT_NE(salida.find("-33.250000"), std::string::npos) << salida;
  EXPECT_NE(salida.find("2022/05/06"), std::string::npos) << salida;

  // Pairs the file name, whose extension selects our reader, with gpsbabel's name for the format
  // it writes: "geo" is LOC and "ozi" is OziExplorer.
  struct Formato {
    char const* nombre;
    char const* gpsbabel;
  } const formatos[] = {{"b.gpx", "gpx"}, {"b.loc", "geo"}, {"b.wpt", "ozi"}};
  for (Formato const& f : formatos) {
    std::string const suyo = Path(f.nombre);
    ASSERT_EQ(RunCommand(std::string("gpsbabel -i gpx -f '") + ours + "' -o " + f.gpsbabel + " -F '" + suyo + "'"),
              0);
    TBalizas leida;
    ASSERT_TRUE(leida.Lee(Nombre(suyo), error, nullptr)) << f.nombre << " " << error.c_str();
    ASSERT_EQ(leida.Numero(), 2) << f.nombre;
    EXPECT_STREQ(leida.Waypoint(0).nom.c_str(), "Alpha") << f.nombre;
    double lon = 0, lat = 0;
    Grados(leida.Waypoint(0), lon, lat);
    EXPECT_NEAR(lon, 2.123456, 2e-6) << f.nombre;
    EXPECT_NEAR(lat, 41.654321, 2e-6) << f.nombre;
    // LOC has no altitude to carry over.
    if (std::string(f.gpsbabel) == "geo") {
      EXPECT_EQ(leida.Waypoint(0).posicion.altitud, TPuntoCoord::kSinAltitud);
    } else {
      // OziExplorer stores feet: 250 m is 820.2 ft, and even rounded to 820 ft, or 249.94 m, it
      // stays within the half metre.
      EXPECT_NEAR(leida.Waypoint(0).posicion.altitud, 250, 0.5) << f.nombre;
    }
    // Time and symbol are compared for GPX alone, the format in which they must come back
    // unchanged.
    if (std::string(f.gpsbabel) == "gpx") {
      EXPECT_DOUBLE_EQ(leida.Waypoint(0).tiempo, a->tiempo);
      EXPECT_STREQ(leida.Waypoint(0).simbolo.c_str(), "Flag");
    }
  }
}

// The map plug-ins' waypoint formats: records handed one by one, or a text of the own format.
TEST_F(FicheroBalizas, PluginFormatsFillTheListOrHandBackOwnText) {
  // The plug-in list is shared by the process. The destructor empties it even if an ASSERT ends
  // the test early, so later tests do not meet these formats.
  struct Descarga {
    ~Descarga() { TListaMapasPlugIn::Global().Reset(); }
  } descarga;
  TListaMapasPlugIn& plugins = TListaMapasPlugIn::Global();
  DString error;
  // Load_PlugIn answers 0 when it succeeds.
  ASSERT_EQ(plugins.Load_PlugIn(quorv_test::Copia_PlugIn("ok", dir), error), 0) << error.c_str();
  // The byte in the file matters little: the waypoints checked below come from the plug-in.
  WriteFileBytes(Path("many.twpt"), "x");
  TBalizas lista;
  ASSERT_TRUE(lista.Lee(Nombre(Path("many.twpt")), error, nullptr)) << error.c_str();
  // Of four records the one outside the globe and the one of another layout are dropped.
  ASSERT_EQ(lista.Numero(), 2);
  TBaliza& a = lista.Waypoint(0);
  EXPECT_STREQ(a.nom.c_str(), "W1");
  EXPECT_STREQ(a.descripcion.c_str(), "first");
  EXPECT_STREQ(a.simbolo.c_str(), "Flag");
  EXPECT_FLOAT_EQ(a.posicion.altitud, 1234.5f);
  double lon = 0, lat = 0;
  Grados(a, lon, lat);
  EXPECT_NEAR(lon, 1.5, 1e-6);
  EXPECT_NEAR(lat, 42.0, 1e-6);
  TBaliza& b = lista.Waypoint(1);
  EXPECT_TRUE(b.nom.IsEmpty());
  EXPECT_TRUE(b.descripcion.IsEmpty());
  EXPECT_EQ(b.posicion.altitud, TPuntoCoord::kSinAltitud);
  Grados(b, lon, lat);
  EXPECT_NEAR(lon, -3.25, 1e-6);
  // Waypoints built from plug-in records must name the list as their parent, like any others in
  // it.
  EXPECT_EQ(b.GetPadre(), &lista);
  // Nothing of it is saved yet; the extent holds every waypoint.
  EXPECT_TRUE(lista.Modificado());
  EXPECT_TRUE(lista.extension.Contains(a.posicion));
  EXPECT_TRUE(lista.extension.Contains(b.posicion));
  // KMZ stays unread even with a plug-in; a name no plug-in declares is unknown.
  EXPECT_FALSE(lista.Lee(Nombre(Path("x.kmz")), error, nullptr));
  EXPECT_EQ(std::string(error.c_str()).rfind("Unknown file format: ", 0), 0u);

  // Unloads the first plug-in, so that the second one alone answers for ".twpt".
  plugins.Reset();
  ASSERT_EQ(plugins.Load_PlugIn(quorv_test::Copia_PlugIn("wptstext", dir), error), 0) << error.c_str();
  WriteFileBytes(Path("own.twpt"), "x");
  TBalizas texto;
  // This plug-in hands back WPT text instead of records, and the list's own WPT reader parses it.
  // The list is still named after the file that was opened, not after that text.
  ASSERT_TRUE(texto.Lee(Nombre(Path("own.twpt")), error, nullptr)) << error.c_str();
  ASSERT_EQ(texto.Numero(), 2);
  EXPECT_STREQ(texto.Waypoint(0).nom.c_str(), "Own one");
  EXPECT_STREQ(texto.Waypoint(0).descripcion.c_str(), "from text");
  EXPECT_FLOAT_EQ(texto.Waypoint(0).posicion.altitud, 850.0f);
  EXPECT_TRUE(texto.Waypoint(0).Tiene_Tiempo());
  EXPECT_FALSE(texto.Waypoint(1).Tiene_Tiempo());
  EXPECT_EQ(texto.nom, Nombre(Path("own.twpt")));
  // Saved again only through Save As.
  EXPECT_NE(texto.flags & TElementoGPS::kFlagVacio, 0u);

  struct Caso {
    char const* nombre;
    char const* error;
  };
  // The first plug-in failure passes its own message on. In the other two the text handed back is
  // refused by the WPT reader, with the same message as for a faulty ".wpt" file.
  for (Caso c : {Caso{"fail.twpt", "no waypoints"}, Caso{"badtext.twpt", "Error in WPT file"},
                 Caso{"plain.twpt", "Error in WPT file"}}) {
    WriteFileBytes(Path(c.nombre), "x");
    TBalizas otra;
    DString e;
    EXPECT_FALSE(otra.Lee(Nombre(Path(c.nombre)), e, nullptr)) << c.nombre;
    EXPECT_STREQ(e.c_str(), c.error) << c.nombre;
  }
}

}  // namespace
