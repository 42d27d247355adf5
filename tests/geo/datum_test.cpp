/*
 * Checks datum file loading, name lookup, shifts between datums and the built-in geoid grid. Small
 * binary files are assembled in memory, written to the temporary directory and read back through a
 * local TListaDatums, or through the shared list behind Datums_Engine(). The shared list and the
 * pointers in Coord_Settings() are process-wide state, so the tests that need them run inside a
 * fixture and set the datum they depend on before calling. Shifts and geoid heights are also
 * compared with PROJ, run as an external program that answers one line per input point.
 */
#include "engine/geo/datum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv.h"
#include "engine/geo/punto_coord.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tools/formato_datums.h"

namespace {

using geo_test::ConDatums;

// ---- Datum files made by the test ----

using formato_datums::Fichero;
using formato_datums::Registro;

// The first record leaves its numbers at the defaults of Registro and carries the texts; the
// second sets the numbers. Tests spoil record 1 and keep record 0 valid, so a refused file still
// shows one loaded entry.
std::vector<Registro> Dos() {
  Registro a;
  a.nombre = "Uno";
  a.alias = "First;Primero";
  a.nombre2 = "The first";
  Registro b;
  b.nombre = "Dos";
  b.inv_f = 297;
  b.a = 6378388;
  b.dx = -87;
  b.dy = -98;
  b.dz = -121;
  return {a, b};
}

// Result of one load. n is read after a failure too, because the records accepted before the bad
// one stay in the list.
struct Carga {
  bool ok;
  std::string error;
  int32_t n;
};

// Loads the bytes into a fresh list, so the count owes nothing to an earlier call. Whatever holds
// the name beforehand, file or directory, is removed first. The name matters to callers because
// the truncation message quotes it.
Carga Carga_Bytes(std::string const& bytes, char const* nombre = "prueba.dat") {
  std::string const ruta = quorv_test::TempDir() + "/" + nombre;
  std::filesystem::remove_all(ruta);
  EXPECT_TRUE(quorv_test::WriteFileBytes(ruta, bytes));
  TListaDatums lista;
  DString error;
  bool const ok = lista.Load_File(quorv_test::Nombre(ruta), error);
  // The error text is copied into a std::string here, since the DString dies with this function.
  return {ok, error.c_str(), lista.Count()};
}

TEST(DatumFile, ReadsBothVersionsAndDerivesTheEllipsoid) {
  std::string const ruta = quorv_test::TempDir() + "/v2.dat";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, Fichero(2, Dos())));
  TListaDatums lista;
  DString error;
  ASSERT_TRUE(lista.Load_File(quorv_test::Nombre(ruta), error)) << error.c_str();
  ASSERT_EQ(lista.Count(), 2);
  TDatum const& d = lista.Datum(1);
  EXPECT_STREQ(d.nombre.c_str(), "Dos");
  // The file stores a and 1/f; the rest is derived on loading. With a = 6378388 and 1/f = 297: f
  // is about 0.003367, e2 about 0.0067227, b about 6356912 and a * a / b about 6399937.
  EXPECT_DOUBLE_EQ(d.f, 1.0 / 297);
  EXPECT_DOUBLE_EQ(d.e2, 2 * d.f - d.f * d.f);
  EXPECT_DOUBLE_EQ(d.b, 6378388 * std::sqrt(1 - d.e2));
  EXPECT_DOUBLE_EQ(d.ep2, d.e2 / (1 - d.e2));
  EXPECT_DOUBLE_EQ(d.c_polar, 6378388.0 * 6378388.0 / d.b);
  EXPECT_DOUBLE_EQ(d.dz, -121);
  // The alias text "First;Primero" is split at the semicolon into two names.
  EXPECT_EQ(lista.Datum(0).alias.Count(), 2);
  EXPECT_STREQ(lista.Datum(0).nombre2.c_str(), "The first");
  // An alias and the second name both lead to the entry, whatever the case of the letters asked
  // for.
  EXPECT_EQ(lista.Find_Datum("primero"), 0);
  EXPECT_EQ(lista.Find_Datum("the FIRST"), 0);

  // Version 1 has no second name; a sphere (1/f = 0) is accepted.
  std::vector<Registro> v1 = Dos();
  // Zero cannot be inverted, so f has to come out as exactly 0 and not as infinity; b then equals
  // a to the last bit, which is why the checks below use plain equality.
  v1[1].inv_f = 0;
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, Fichero(1, v1)));
  TListaDatums otra;
  ASSERT_TRUE(otra.Load_File(quorv_test::Nombre(ruta), error)) << error.c_str();
  ASSERT_EQ(otra.Count(), 2);
  EXPECT_TRUE(otra.Datum(0).nombre2.IsEmpty());
  EXPECT_EQ(otra.Datum(1).f, 0.0);
  EXPECT_EQ(otra.Datum(1).b, otra.Datum(1).a);
}

TEST(DatumFile, RefusesBadHeadersAndBadEllipsoids) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  // One refused file: its label, its bytes, the exact message, and the number of entries left in
  // the list.
  struct Caso {
    char const* que;
    std::string bytes;
    char const* error;
    int32_t n;
  };
  // Spoils the second record alone, so the first is already in the list when the load stops and
  // the expected count is 1.
  auto con = [](double inv_f, double a) {
    std::vector<Registro> r = Dos();
    r[1].inv_f = inv_f;
    r[1].a = a;
    return Fichero(2, r);
  };
  std::vector<Registro> infinito = Dos();
  infinito[1].dy = std::numeric_limits<double>::infinity();
  // The header is a four-byte version followed by a four-byte count. Header faults stop before a
  // record is read and leave 0 entries. The third argument of Fichero writes a count that differs
  // from the records given; for -1 the count bytes are put in by hand after the version. Strings
  // holding zero bytes carry an explicit length, as they would otherwise end at the first zero.
  Caso const casos[] = {
      {"version 3", Fichero(3, Dos()), "Version error in datumsb.dat", 0},
      {"no version", std::string("\x02\x00", 2), "Version error in datumsb.dat", 0},
      {"count 1001", Fichero(2, {}, 1001), "n error in datumsb.dat", 0},
      {"count -1", Fichero(2, {}, -1).substr(0, 4) + std::string("\xff\xff\xff\xff", 4), "n error in datumsb.dat", 0},
      {"1/f 0.5", con(0.5, 6378137), "inv_v error in datumsb.dat", 1},
      {"1/f 1", con(1.0, 6378137), "inv_v error in datumsb.dat", 1},
      {"1/f -300", con(-300, 6378137), "inv_v error in datumsb.dat", 1},
      {"a 0", con(298, 0), "inv_v error in datumsb.dat", 1},
      {"a NaN", con(298, nan), "inv_v error in datumsb.dat", 1},
      {"a 1e300", con(298, 1e300), "inv_v error in datumsb.dat", 1},
      {"dy infinite", Fichero(2, infinito), "inv_v error in datumsb.dat", 1},
  };
  for (Caso const& c : casos) {
    Carga const r = Carga_Bytes(c.bytes);
    EXPECT_FALSE(r.ok) << c.que;
    EXPECT_EQ(r.error, c.error) << c.que;
    EXPECT_EQ(r.n, c.n) << c.que;
  }
  // A count of zero is valid: the load succeeds with an empty list.
  Carga const vacio = Carga_Bytes(Fichero(2, {}));
  EXPECT_TRUE(vacio.ok);
  EXPECT_EQ(vacio.n, 0);
}

TEST(DatumFile, EveryTruncationIsAnErrorAndKeepsTheWholeRecordsBefore) {
  std::string const entero = Fichero(2, Dos());
  // Both files have a header of the same size, so the length of a one-record file is also the
  // offset where the first record ends in the two-record file.
  size_t const fin_primero = Fichero(2, {Dos()[0]}).size();
  // Starts at 8, just after the header, which has messages of its own. At 8 the count still
  // promises two records and none follows.
  for (size_t n = 8; n < entero.size(); ++n) {
    Carga const r = Carga_Bytes(entero.substr(0, n));
    EXPECT_FALSE(r.ok) << n;
    // rfind with position 0 tests for a prefix; the record number after it varies with the cut.
    EXPECT_EQ(r.error.rfind("Error reading file DATUMSB.DAT (prueba.dat, record ", 0), 0u) << n << ": " << r.error;
    // A cut at or past the end of the first record keeps that record; the partly read one is not
    // added.
    EXPECT_EQ(r.n, n >= fin_primero ? 1 : 0) << n;
  }
  // A text length beyond the file.
  std::string largo = Fichero(2, {});
  // Sets the count to 1, low byte first, in a file built without records, so that the loader goes
  // on to read the bytes appended below.
  largo.replace(4, 4, std::string("\x01\x00\x00\x00", 4));
  largo += std::string("\xff\xff", 2) + "abc";
  EXPECT_FALSE(Carga_Bytes(largo).ok);
}

TEST(DatumFile, AFileThatCannotBeOpenedIsNamed) {
  // A directory is a path that exists and yet cannot be read as a file. Together with the absent
  // no.dat it covers both ways of failing to open, and the message gives the bare file name
  // without its folder.
  std::string const carpeta = quorv_test::TempDir() + "/carpeta.dat";
  std::filesystem::create_directories(carpeta);
  TListaDatums lista;
  DString error;
  EXPECT_FALSE(lista.Load_File(quorv_test::Nombre(carpeta), error));
  EXPECT_STREQ(error.c_str(), "Error opening carpeta.dat");
  EXPECT_FALSE(lista.Load_File(quorv_test::Nombre(quorv_test::TempDir() + "/no.dat"), error));
  EXPECT_STREQ(error.c_str(), "Error opening no.dat");
  std::filesystem::remove_all(carpeta);
}

// For tests that replace the files Load reads: the main one and the user's one, both in the
// temporary directory.
class DatumLoad : public ConDatums {
 protected:
  std::string Principal() { return quorv_test::TempDir() + "/datumsb.dat"; }
  std::string Usuario() { return quorv_test::TempDir() + "/datumsbp.dat"; }
  // The user file goes first, so that it cannot add entries to a later load. The shared list
  // outlives the test and may hold test entries or the remains of a failed load, hence the reload
  // as the last step.
  void TearDown() override {
    std::filesystem::remove_all(Usuario());
    ConDatums::TearDown();
    geo_test::Carga_Datums_Del_Programa();
  }
};

TEST_F(DatumLoad, UserEntriesFollowTheMainOnesAndADamagedUserFileDoesNotStopTheStart) {
  // Taken before the user file exists, so it counts the main entries alone.
  int32_t const principales = Datums_Engine().Count();
  ASSERT_TRUE(quorv_test::WriteFileBytes(Usuario(), Fichero(2, Dos())));
  DString error;
  ASSERT_TRUE(Datums_Engine().Load(error));
  // Num_Main marks where user entries begin: "Dos", the second record of the user file, gets index
  // principales + 1.
  EXPECT_EQ(Datums_Engine().Num_Main(), principales);
  EXPECT_EQ(Datums_Engine().Count(), principales + 2);
  EXPECT_EQ(Datums_Engine().Find_Datum("Dos"), principales + 1);
  // Loading again gives the same indices.
  ASSERT_TRUE(Datums_Engine().Load(error));
  // Load replaces the contents instead of appending. Settings store a datum as an index, so a
  // reload must not move the entries.
  EXPECT_EQ(Datums_Engine().Count(), principales + 2);

  ASSERT_TRUE(quorv_test::WriteFileBytes(Usuario(), Fichero(3, Dos())));
  // Cleared so that the message checked below comes from this load.
  error = "";
  // A bad user file is reported through error while the result stays true, and the main entries
  // remain usable. Callers that look at the result alone will miss the message.
  EXPECT_TRUE(Datums_Engine().Load(error));
  EXPECT_STREQ(error.c_str(), "Version error in datumsb.dat");
  EXPECT_EQ(Datums_Engine().Count(), principales);
}

// Unlike the user file, the main one is required: Load returns false and puts "Error reading file
// DATUMSB.DAT" before the reason. The truncation message already begins with those words, and they
// appear once.
TEST_F(DatumLoad, AMissingOrDamagedMainFileStopsWithItsReason) {
  std::filesystem::remove_all(Principal());
  DString error;
  EXPECT_FALSE(Datums_Engine().Load(error));
  EXPECT_STREQ(error.c_str(), "Error reading file DATUMSB.DAT Error opening datumsb.dat");
  ASSERT_TRUE(quorv_test::WriteFileBytes(Principal(), Fichero(2, {}, 1001)));
  EXPECT_FALSE(Datums_Engine().Load(error));
  EXPECT_STREQ(error.c_str(), "Error reading file DATUMSB.DAT n error in datumsb.dat");
  // Thirty bytes are the header and 22 bytes of the first record. Records are numbered from 1 in
  // the message.
  ASSERT_TRUE(quorv_test::WriteFileBytes(Principal(), Fichero(2, Dos()).substr(0, 30)));
  EXPECT_FALSE(Datums_Engine().Load(error));
  EXPECT_STREQ(error.c_str(), "Error reading file DATUMSB.DAT (datumsb.dat, record 1 is truncated)");
}

// ---- The shipped catalogue ----

TEST_F(ConDatums, ShippedCatalogueStartsWithWgs84AndHoldsTheNamesMapFilesUse) {
  TListaDatums& l = Datums_Engine();
  ASSERT_GT(l.Count(), 100);
  // Entry 0 has to be WGS 84 with no offset: index 0 is the target of the shifts tested below and
  // the fallback for an invalid datum setting.
  TDatum const& w = l.Datum(0);
  EXPECT_STREQ(w.nombre.c_str(), "WGS 84");
  EXPECT_EQ(w.dx, 0.0);
  EXPECT_EQ(w.dy, 0.0);
  EXPECT_EQ(w.dz, 0.0);
  EXPECT_EQ(w.a, 6378137.0);
  EXPECT_EQ(w.inv_f, 298.257223563);
  char const* const nombres[] = {"Ord Srvy Grt Britn", "Ireland 1965", "NTF France", "CH-1903", "European 1979",
                                 "European 1950", "NAD27 CONUS", "NAD83", "Potsdam Rauenberg DHDN", "Tokyo",
                                 "Pulkovo 1942 (1)", "Rijksdriehoeksmeting", "RT 90", "South American 1969",
                                 "Geodetic Datum 1949", "Australian Geodetic 1966", "WGS 72", "S42"};
  for (char const* n : nombres) {
    int const i = l.Find_Datum(n);
    // Stops the test before a -1 could be used as an index.
    ASSERT_GE(i, 0) << n;
    // The name has to be the main name of the entry found, so a match through the alias of another
    // entry fails here.
    EXPECT_STREQ(l.Datum(i).nombre.c_str(), n);
  }
}

TEST_F(ConDatums, FindDatumByNameAliasAndSecondName) {
  TListaDatums const& l = Datums_Engine();
  // Indices are looked up rather than written as numbers, because they depend on the order of the
  // shipped file.
  int const osgb = l.Find_Datum("Ord Srvy Grt Britn");
  int const ntf = l.Find_Datum("NTF France");
  int const e79 = l.Find_Datum("European 1979");
  *Coord_Settings().datum = ntf;
  struct Caso {
    char const* nombre;
    int indice;
  };
  // The datum setting is NTF France at this point, and "Auto Shift" resolves to the current datum,
  // hence ntf. Blanks around a name are ignored, and a name that is empty or all blanks finds
  // nothing.
  Caso const casos[] = {
      {"WGS 84", 0},
      {"WGS-84", 0},
      {"WGS84", 0},
      {"  WGS_84  ", 0},
      {"World Geodetic System 1984", 0},
      {"wgs 84", 0},
      // The fixed aliases compare by case; the lower-case form is no name of the entry.
      {"wgs-84", -1},
      {"Europeo 1979", e79},
      {"Auto Shift", ntf},
      {"Auto Shift (from map)", ntf},
      {"osgb36", osgb},
      {"Ordnance Survey of Great Britain 1936", osgb},
      {"Nouvelle Triangulation Francaise", ntf},
      {"Nowhere 2000", -1},
      {"", -1},
      {"   ", -1},
  };
  for (Caso const& c : casos) EXPECT_EQ(l.Find_Datum(c.nombre), c.indice) << "'" << c.nombre << "'";
  EXPECT_EQ(l.Find_Datum(nullptr), -1);
}

TEST_F(ConDatums, AnInvalidDatumSettingReadsAsWgs84AndIsLeftAsItIs) {
  TListaDatums& l = Datums_Engine();
  *Coord_Settings().datum = 9999;
  // The fallback to entry 0 happens on reading; the stored 9999 is not overwritten, as the last
  // check of this group confirms.
  EXPECT_EQ(l.Current_Index(), 0);
  EXPECT_STREQ(l.Current_Datum().nombre.c_str(), "WGS 84");
  DString nombre;
  l.Current_Datum_Name(nombre);
  EXPECT_STREQ(nombre.c_str(), "WGS 84");
  EXPECT_EQ(static_cast<int>(*Coord_Settings().datum), 9999);

  // An explicit bad index is refused.
  TPuntoGrados g(2, 41);
  DString error;
  // Index 9999 has three outcomes: the shift returns false with a message, Datum throws, and
  // Datum_Name gives an empty text. The fallback to WGS 84 applies to the stored setting, not to
  // an index passed in.
  EXPECT_FALSE(Transforma_Grados_Datum(g, 9999, 0, error));
  EXPECT_STREQ(error.c_str(), "Datum index out of the datum list: 9999");
  EXPECT_THROW(l.Datum(9999), TErrorTexto);
  l.Datum_Name(nombre, 9999);
  EXPECT_TRUE(nombre.IsEmpty());

  *Coord_Settings().datum_display = l.Find_Datum("Tokyo");
  l.Display_Datum_Name(nombre);
  EXPECT_STREQ(nombre.c_str(), "Tokyo");
  *Coord_Settings().datum_display = -4;
  // nombre still holds "Tokyo", so an empty result proves that it was cleared. An invalid display
  // datum has no name, whereas the main datum setting falls back to WGS 84.
  l.Display_Datum_Name(nombre);
  EXPECT_TRUE(nombre.IsEmpty());
}

TEST_F(ConDatums, DatumLineOfTheTextFormats) {
  *Coord_Settings().datum = Datums_Engine().Find_Datum("European 1950");
  std::string const ruta = quorv_test::TempDir() + "/linea.txt";
  {
    // The file is closed inside this block, before its bytes are read back.
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_WRITE | FZKV_TEXT | FZKV_NO_BOM));
    Datums_Engine().Write_Datum_Line(f);
    f.Cierra();
  }
  // Compared as raw bytes, so the two spaces after G, the CR LF ending and the absence of a byte
  // order mark are all part of the check.
  EXPECT_EQ(quorv_test::ReadFileBytes(ruta), "G  European 1950\r\n");
}

// ---- Datum shift ----

// Peer: PROJ cct with the operation +proj=molodensky (the full, not the abridged, form) at height 0.
// Every shipped datum to WGS 84, some back, and one pair of them agree within 1 mm (measured: 1e-5 m).
TEST_F(ConDatums, MolodenskyShiftAgreesWithProjForEveryShippedDatum) {
  TListaDatums& l = Datums_Engine();
  struct Punto {
    double lon, lat;
  };
  // Both hemispheres, both signs of longitude, the origin, and places close to the 180th meridian
  // and the pole. 89.99 is still shifted, unlike the 89.99995 of the next test.
  Punto const puntos[] = {{2.5, 41.4}, {-3.7, 52.1}, {139.7, 35.7}, {-58.4, -34.6}, {151.2, -33.9}, {-120, 60},
                          {18.1, -33.9}, {0, 0}, {179.5, -75}, {-0.1, 89.99}};
  double peor = 0;
  // The ASSERT macros return from this lambda alone, so after a failed pair the loop below goes on
  // to the next one.
  auto compara = [&](int o, int d) {
    TDatum const& s = l.Datum(o);
    TDatum const& t = l.Datum(d);
    // A sphere has no finite inverse flattening to pass as +rf.
    if (s.inv_f == 0) return;
    char args[512];
    // The signs differ on purpose. The ellipsoid changes are target minus source, but dx, dy and
    // dz lead from a datum to WGS 84, so the shift between two datums is source minus target.
    std::snprintf(args, sizeof(args),
                  "-d 10 +proj=molodensky +a=%.6f +rf=%.12f +da=%.6f +df=%.17g +dx=%.4f +dy=%.4f +dz=%.4f", s.a,
                  s.inv_f, t.a - s.a, t.f - s.f, s.dx - t.dx, s.dy - t.dy, s.dz - t.dz);
    std::string entrada;
    for (Punto const& p : puntos) entrada += std::to_string(p.lon) + " " + std::to_string(p.lat) + " 0 0\n";
    std::vector<std::string> salida = geo_test::Ejecuta_Peer("cct", "proj-bin", args, entrada);
    ASSERT_EQ(salida.size(), std::size(puntos)) << s.nombre.c_str();
    for (size_t i = 0; i < std::size(puntos); ++i) {
      std::vector<double> v = geo_test::Numeros(salida[i]);
      ASSERT_GE(v.size(), 2u);
      // std::to_string rounds to six decimals. Going through the same text gives both programs
      // identical starting coordinates.
      TPuntoGrados g(std::stod(std::to_string(puntos[i].lon)), std::stod(std::to_string(puntos[i].lat)));
      DString error;
      ASSERT_TRUE(Transforma_Grados_Datum(g, o, d, error)) << error.c_str();
      // Degrees to metres; a degree of longitude shrinks with the cosine of the latitude. The 1 mm
      // bound is about 9e-9 degree.
      double const dn = (g.lat - v[1]) * 111320.0;
      double const de = (g.lon - v[0]) * 111320.0 * std::cos(v[1] * M_PI / 180);
      double const e = std::hypot(dn, de);
      peor = std::max(peor, e);
      EXPECT_LT(e, 0.001) << s.nombre.c_str() << " -> " << t.nombre.c_str() << " at " << puntos[i].lon << " "
                          << puntos[i].lat;
    }
  };
  for (int i = 1; i < l.Count(); ++i) {
    compara(i, 0);
    if (i % 8 == 0) compara(0, i);
  }
  // Neither end is WGS 84 here, so both sets of offsets enter the shift.
  compara(l.Find_Datum("European 1950"), l.Find_Datum("Ord Srvy Grt Britn"));
  std::printf("worst difference from PROJ: %.3g m\n", peor);
}

TEST_F(ConDatums, ShiftToItselfOrAtAPoleLeavesThePoint) {
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  DString error;
  TPuntoGrados g(2.123456789, 41.987654321);
  TPuntoGrados const antes = g;
  // Exact equality: a shift between equal datums must not pass through the formulas, which would
  // round.
  EXPECT_TRUE(Transforma_Grados_Datum(g, ed50, ed50, error));
  EXPECT_EQ(g.lon, antes.lon);
  EXPECT_EQ(g.lat, antes.lat);
  *Coord_Settings().datum = ed50;
  // Index -1 stands for the current datum, set to ED50 just above, so this is again a shift to
  // itself.
  EXPECT_TRUE(Transforma_Grados_Datum(g, -1, ed50, error));
  EXPECT_EQ(g.lat, antes.lat);
  // So close to the pole the point is returned untouched, and the call still counts as a success.
  TPuntoGrados polo(10, 89.99995);
  EXPECT_TRUE(Transforma_Grados_Datum(polo, ed50, 0, error));
  EXPECT_EQ(polo.lat, 89.99995);
  EXPECT_EQ(polo.lon, 10.0);
  TPuntoGrados nan(std::nan(""), 40);
  EXPECT_FALSE(Transforma_Grados_Datum(nan, ed50, 0, error));
}

// ---- Geoid ----

TEST(Geoid, GridValuesAndClampsAtItsEdges) {
  struct Caso {
    double lon, lat, metros;
  };
  // Nodes lie every 10 degrees and hold whole metres; between them the value is interpolated. At 5
  // E 80 N, halfway between two nodes, it is 33.5. Longitudes wrap, so 180 and -180 agree, and
  // latitudes past 80 on either side take the edge row.
  Caso const casos[] = {
      {80, 0, -102},      {20, -35, 32.5}, {70, -20, -20}, {0, 0, 18},       {-10, 10, 33},
      {180, 0, 22},       {-180, 0, 22},   {185, 10, 13},  {0, 90, 33},      {-170, -90, -54},
      {-179.9999, 80, 3}, {5, 85, 33.5},   {5, 80, 33.5},  {-5, -80, -6},
  };
  for (Caso const& c : casos) {
    TPuntoCoord p;
    p.Set_Position(TPuntoGrados(c.lon, c.lat));
    EXPECT_NEAR(Geoid_Separation(p), c.metros, 1e-3) << c.lon << " " << c.lat;
  }
  // 85 N reads the rows of 80 N and 70 N at 79.9999.
  TPuntoCoord n85;
  n85.Set_Position(TPuntoGrados(15, 85));
  TPuntoCoord n80;
  n80.Set_Position(TPuntoGrados(15, 79.9999));
  EXPECT_NEAR(Geoid_Separation(n85), Geoid_Separation(n80), 1e-6);
  // An unset point (latitude word at 360 degrees) stays inside the grid.
  EXPECT_NEAR(Geoid_Separation(TPuntoCoord()), 33, 0.01);
}

// Peer: PROJ cct +proj=vgridshift with EGM96 (egm96_15.gtx of proj-data). The built-in 10-degree
// grid is an older, coarser model rounded to whole metres: measured over its 646 nodes it is 1.2 m
// from EGM96 on average and 10.5 m at worst (40 E 20 S).
TEST(Geoid, GridNodesAgainstEgm96) {
  // A missing grid fails the test instead of skipping it, so the comparison cannot drop out
  // unnoticed.
  if (!std::filesystem::exists("/usr/share/proj/egm96_15.gtx")) {
    ADD_FAILURE() << "the EGM96 grid /usr/share/proj/egm96_15.gtx is missing (Debian package proj-data)";
    return;
  }
  std::string entrada;
  // Filled in the same order as the input text, so output line i belongs to node i.
  std::vector<TPuntoCoord> nodos;
  for (int lat = 80; lat >= -80; lat -= 10) {
    for (int lon = -180; lon <= 180; lon += 10) {
      entrada += std::to_string(lon) + " " + std::to_string(lat) + " 0 0\n";
      TPuntoCoord p;
      p.Set_Position(TPuntoGrados(lon, lat));
      nodos.push_back(p);
    }
  }
  std::vector<std::string> salida =
      geo_test::Ejecuta_Peer("cct", "proj-bin", "-d 4 +proj=vgridshift +grids=egm96_15.gtx +multiplier=1", entrada);
  ASSERT_EQ(salida.size(), nodos.size());
  double suma = 0;
  double peor = 0;
  for (size_t i = 0; i < nodos.size(); ++i) {
    // The third column is the height. The input height is 0, so what comes back is the separation
    // itself.
    double const e = std::fabs(Geoid_Separation(nodos[i]) - geo_test::Numeros(salida[i])[2]);
    suma += e;
    peor = std::max(peor, e);
  }
  double const media = suma / nodos.size();
  std::printf("geoid grid against EGM96: mean %.2f m, worst %.2f m\n", media, peor);
  EXPECT_LT(media, 1.3);
  EXPECT_LT(peor, 10.6);
}

}  // namespace
