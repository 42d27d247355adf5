/*
 * Tests how a TRuta is saved and loaded as RTE text, as GPX and as the C records of an IGC task.
 * One filled route is written, read back and compared field by field, while hand-written texts
 * drive the RTE reader through its odd cases. Cancelled saves and failing writes must leave the
 * previous file intact. For GPX and IGC, external programs act as the other side, so the formats
 * are not judged by this code alone. The coordinate settings are global, so the fixture puts the
 * saved system back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/temps.h"
#include "engine/base/xml_document.h"
#include "engine/elements/baliza.h"
#include "engine/elements/contenedor.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/ruta.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::Punto;
using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

std::string Path(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }

// Works on a copy, so the caller's point keeps its datum. Both sides of a comparison pass through
// here, which brings points held in different datums to degrees of the same one.
void Grados(TPuntoCoord const& p, double& lon, double& lat) {
  TPuntoCoord c = p;
  c.Change_Datum(-1, 0);
  c.Get_Position(lon, lat);
}

class RutaFicheros : public geo_test::ConDatums {
 protected:
  // The tests write through this settings pointer, so the value is kept here and restored in
  // TearDown, before the base class takes down its own part.
  void SetUp() override {
    ConDatums::SetUp();
    sistema_antes_ = *Coord_Settings().sistema_guardar;
  }
  void TearDown() override {
    *Coord_Settings().sistema_guardar = sistema_antes_;
    ConDatums::TearDown();
  }
  int sistema_antes_ = 1;
};

// A route with its look, three waypoints (one with a symbol and an attachment), and legs of several
// points with altitudes.
void Llena(TRuta& r) {
  r.color_linea = 0x123456;
  r.ancho_linea = 5;
  r.valor_spare = 7;
  double const pos[3][2] = {{2.1, 41.4}, {-3.7, 40.4}, {-0.37, 39.47}};
  for (int i = 0; i < 3; ++i) {
    auto* b = new TBaliza(&r);
    // The comma in the first name checks that a separator inside a name does not break the formats
    // that use commas.
    b->nom = i == 0 ? "Start, here" : i == 1 ? "Middle" : "End";
    b->posicion = Punto(pos[i][0], pos[i][1]);
    b->posicion.altitud = 100.0f * static_cast<float>(i + 1);
    r.Insert_Waypoint(b, -1, false);
  }
  r.Waypoint(1).simbolo = "Flag";
  r.Waypoint(1).contenedor = new TContenedor(&r.Waypoint(1));
  ASSERT_GE(r.Waypoint(1).contenedor->Add_File("photo.jpg", TFitxCont::kFoto, "a view"), 0);
  // Two legs for three waypoints: the last waypoint has none, which Compara expects to find again
  // after reading.
  for (int w = 0; w < 2; ++w) {
    auto* leg = new TPolilineaCoords(&r);
    for (int k = 0; k <= 3; ++k) {
      // f runs over 0, 1/3, 2/3 and 1, so a leg starts and ends on its waypoints. For w = 0 and k
      // = 1 the point is 2.1 - 5.8 / 3 = 0.1667 east and 41.4 - 1 / 3 = 41.0667 north.
      double const f = k / 3.0;
      TPuntoCoord p = Punto(pos[w][0] + (pos[w + 1][0] - pos[w][0]) * f, pos[w][1] + (pos[w + 1][1] - pos[w][1]) * f);
      // Leg altitudes run from 500 to 503 and waypoint altitudes from 100 to 300, so a mix-up of
      // the two shows.
      p.altitud = 500.0f + static_cast<float>(k);
      leg->puntos.New_Item() = p;
    }
    r.Set_Segment(leg, w, false);
  }
}

// `a` is the route that was written and `b` the one read back. The tolerance is in degrees: 2e-6
// is about 0.2 m of latitude and 2e-5 about 2 m. The counts use ASSERT because the loops index
// both routes with a's count.
void Compara(TRuta& a, TRuta& b, double tolerancia) {
  EXPECT_EQ(b.color_linea, a.color_linea);
  EXPECT_EQ(b.ancho_linea, a.ancho_linea);
  EXPECT_EQ(b.valor_spare, a.valor_spare);
  ASSERT_EQ(b.Numero(), a.Numero());
  for (int32_t i = 0; i < a.Numero(); ++i) {
    TBaliza const& x = a.Waypoint(i);
    TBaliza const& y = b.Waypoint(i);
    EXPECT_STREQ(y.nom.c_str(), x.nom.c_str()) << i;
    double lon1, lat1, lon2, lat2;
    Grados(x.posicion, lon1, lat1);
    Grados(y.posicion, lon2, lat2);
    EXPECT_NEAR(lon2, lon1, tolerancia) << i;
    EXPECT_NEAR(lat2, lat1, tolerancia) << i;
    EXPECT_NEAR(y.posicion.altitud, x.posicion.altitud, 0.01) << i;
    EXPECT_STREQ(y.simbolo.c_str(), x.simbolo.c_str()) << i;
    EXPECT_EQ(y.contenedor != nullptr, x.contenedor != nullptr) << i;
    if (x.contenedor != nullptr && y.contenedor != nullptr) {
      // The attachment lines carry the files, not their descriptions.
      EXPECT_STREQ(y.contenedor->File_Names().c_str(), x.contenedor->File_Names().c_str());
    }
    // ASSERT makes both legs null or both present, so testing x alone is enough below.
    ASSERT_EQ(y.polilinea != nullptr, x.polilinea != nullptr) << i;
    if (x.polilinea == nullptr) continue;
    ASSERT_EQ(y.polilinea->puntos.Count(), x.polilinea->puntos.Count()) << i;
    for (int32_t k = 0; k < x.polilinea->puntos.Count(); ++k) {
      Grados(x.polilinea->puntos[k], lon1, lat1);
      Grados(y.polilinea->puntos[k], lon2, lat2);
      EXPECT_NEAR(lon2, lon1, tolerancia) << i << " " << k;
      EXPECT_NEAR(lat2, lat1, tolerancia) << i << " " << k;
      EXPECT_NEAR(y.polilinea->puntos[k].altitud, x.polilinea->puntos[k].altitud, 0.01) << i << " " << k;
    }
  }
}

TEST_F(RutaFicheros, RteRoundTrip) {
  struct Caso {
    char const* que;
    int sistema;
    char const* datum;
    double tolerancia;
  } const casos[] = {
      {"geographic", 1, "WGS 84", 2e-6},
      {"utm", 0, "WGS 84", 2e-5},
      {"other datum", 1, "European 1950", 2e-6},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    *Coord_Settings().sistema_guardar = c.sistema;
    *Coord_Settings().datum = Datums_Engine().Find_Datum(c.datum);
    TRuta r(nullptr);
    Llena(r);
    // The name joins the system and the first letter of the datum, giving round_1W.rte,
    // round_0W.rte and round_1E.rte, so no case reads another's file.
    std::string const p = Path(std::string("round_") + std::to_string(c.sistema) + c.datum[0] + ".rte");
    DString error;
    ASSERT_TRUE(r.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
    // A successful save gives the route the name of its file.
    EXPECT_STREQ(r.nom.c_str(), Nombre(p).c_str());
    std::string const texto = ReadFileBytes(p);
    // The last record's line end, then the two empty lines.
    ASSERT_GE(texto.size(), 6u);
    // The first pair of line ends must start six bytes before the end of the file, so no empty
    // line appears earlier among the records.
    EXPECT_EQ(texto.find("\r\n\r\n") + 6, texto.size()) << texto;
    EXPECT_EQ(texto.substr(texto.size() - 6), "\r\n\r\n\r\n");
    // The U record is expected with geographic coordinates and must be absent with system 0.
    EXPECT_EQ(texto.find("\nU  ") != std::string::npos, c.sistema != 0) << texto;
    EXPECT_NE(texto.find("\nz  "), std::string::npos) << texto;
    EXPECT_NE(texto.find("\nw Flag"), std::string::npos) << texto;
    EXPECT_NE(texto.find("\na "), std::string::npos) << texto;
    TRuta l(nullptr);
    ASSERT_TRUE(l.LeeEx(Nombre(p), error, nullptr, false, nullptr)) << error.c_str();
    // Loading adds waypoints and legs, yet the route must not count as modified afterwards.
    EXPECT_FALSE(l.Modificado());
    Compara(r, l, c.tolerancia);
  }
}

// A monitor that cancels itself on the `tras`-th call of Incre. This stops a load or a save at a
// repeatable point, with no timing involved.
class Cancela : public TMonitorProc {
 public:
  explicit Cancela(int tras) : tras_(tras) {}
  bool Incre(int32_t pasos) override {
    // The answer is taken before the cancel, so the call that cancels still returns what the base
    // class said.
    bool const sigue = TMonitorProc::Incre(pasos);
    if (++vistos_ >= tras_) Cancelar();
    return sigue;
  }
  int tras_;
  int vistos_ = 0;
};

TEST_F(RutaFicheros, ReaderCases) {
  struct Caso {
    char const* que;
    std::string texto;
    bool solo_extension;
    bool ok;
    // Runs after failed reads too, because the cases also fix what stays in the route when LeeEx
    // answers false.
    std::function<void(TRuta&, DString const&, std::string const&)> mira;
  };
  // The literal is split before the E because a hex escape takes every hex digit that follows, and
  // E is one. The two bytes C2 BA are the UTF-8 form of the ordinal sign used here for degrees.
  std::string const w = "W  A_____ A 41.5\xC2\xBAN 2.5\xC2\xBA" "E 01-MAY-24 10:20:30 10 first\r\n";
  std::string const w2 = "W  B_____ A 41.6\xC2\xBAN 2.6\xC2\xBA" "E 01-MAY-24 10:20:40 20 second\r\n";
  Caso const casos[] = {
      {"G and R", "G  WGS 84\r\nR  255,name,6,9\r\n", false, true,
       [](TRuta& r, DString const&, std::string const&) {
         // The R fields are colour, name, width and spare value, in that order; a file with no
         // waypoints is still read successfully.
         EXPECT_EQ(r.Numero(), 0);
         EXPECT_EQ(r.color_linea, 255u);
         EXPECT_EQ(r.ancho_linea, 6);
         EXPECT_EQ(r.valor_spare, 9);
       }},
      {"R of two words", "R  255,name\r\n", false, true,
       [](TRuta& r, DString const&, std::string const&) {
         // An R line that ends after the name is no error: the width comes out as 3 and the spare
         // value as -1.
         EXPECT_EQ(r.ancho_linea, 3);
         EXPECT_EQ(r.valor_spare, -1);
       }},
      {"extent only", "z  2.000000,41.000000,3.000000,42.000000\r\nU  1\r\n" + w, true, true,
       [](TRuta& r, DString const&, std::string const&) {
         // With `solo_extension` the z record is enough: the W line after it is not turned into a
         // waypoint, and the extent comes from the file.
         EXPECT_EQ(r.Numero(), 0);
         EXPECT_TRUE(r.extension_guardada);
         TRectCoord caja;
         ASSERT_TRUE(r.Incre_Extremos(caja));
         double lon1, lat1, lon2, lat2;
         caja.Get_WGS84(lon1, lat1, lon2, lat2);
         EXPECT_NEAR(lon1, 2, 1e-5);
         EXPECT_NEAR(lat2, 42, 1e-5);
       }},
      {"extent ignored", "z  2.000000,41.000000,3.000000,42.000000\r\nU  1\r\n" + w, false, true,
       [](TRuta& r, DString const&, std::string const&) { EXPECT_EQ(r.Numero(), 1); }},
      {"ozi", "OziExplorer Route File Version 1.0\r\nWGS 84\r\n", false, false,
       [](TRuta& r, DString const& e, std::string const&) {
         EXPECT_STREQ(e.c_str(), "Pocket version does not read ozi routes");
         EXPECT_EQ(r.Numero(), 0);
       }},
      {"bad W line", "U  1\r\n" + w + "W  short\r\n" + w2 + "m  nothing\r\nx  ignored\r\n", false, false,
       [](TRuta& r, DString const& e, std::string const& p) {
         EXPECT_EQ(r.Numero(), 2) << "every line read stays";
         EXPECT_EQ(std::string(e.c_str()), std::string("Error in WPT file: ") + Nombre(p).c_str() + ", line 3");
       }},
      {"p lines", "U  1\r\np  A 1\xC2\xBAN 1\xC2\xBA" "E 5\r\n" + w + "p  A 41.5\xC2\xBAN 2.5\xC2\xBA" "E 7.5\r\np  bad\r\n" +
                      "p  A 41.55\xC2\xBAN 2.55\xC2\xBA" "E\r\n" + w2,
       false, true,
       [](TRuta& r, DString const&, std::string const&) {
         // A p line belongs to the last W line before it. The first p has no waypoint yet and is
         // dropped, the unreadable one is skipped without failing the read, and the one with no
         // altitude gets kSinAltitud. No p follows the second W, so its leg stays null.
         ASSERT_EQ(r.Numero(), 2);
         ASSERT_NE(r.Waypoint(0).polilinea, nullptr);
         ASSERT_EQ(r.Waypoint(0).polilinea->puntos.Count(), 2);
         EXPECT_NEAR(r.Waypoint(0).polilinea->puntos[0].altitud, 7.5, 1e-4);
         EXPECT_EQ(r.Waypoint(0).polilinea->puntos[1].altitud, TPuntoCoord::kSinAltitud);
         EXPECT_EQ(r.Waypoint(1).polilinea, nullptr);
       }},
      {"unknown datum", "U  1\r\n" + w + "G  Nowhere 1900\r\n" + w2, false, false,
       [](TRuta& r, DString const& e, std::string const&) {
         // Unlike a bad W line, an unknown datum ends the read: the waypoint before it stays and
         // the one after it is not added.
         EXPECT_EQ(r.Numero(), 1);
         EXPECT_STREQ(e.c_str(), "Unknown datum: Nowhere 1900");
       }},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    std::string const p = Path("case.rte");
    WriteFileBytes(p, c.texto);
    TRuta r(nullptr);
    DString error;
    EXPECT_EQ(r.LeeEx(Nombre(p), error, nullptr, c.solo_extension, nullptr), c.ok) << error.c_str();
    c.mira(r, error, p);
  }

  // A cancel answers false and keeps what was read.
  std::string const p = Path("cancel.rte");
  // Three waypoints are in the file; cancelling on the second step leaves one in the route.
  WriteFileBytes(p, "U  1\r\n" + w + w2 + w);
  TRuta r(nullptr);
  Cancela monitor(2);
  DString error;
  EXPECT_FALSE(r.LeeEx(Nombre(p), error, &monitor, false, nullptr));
  EXPECT_EQ(r.Numero(), 1);
}

TEST_F(RutaFicheros, NamesFoldersAndFailures) {
  TRuta r(nullptr);
  DString error;
  // No waypoints: the header lines and the closing empty lines.
  ASSERT_TRUE(r.GravateComo(TStringNomFitx("plain_route.rte"), error, nullptr, nullptr)) << error.c_str();
  // The save was given a bare name, and the file is looked for in the test's temporary folder:
  // that is where a name without a folder must go.
  std::string const guardado = ReadFileBytes(Path("plain_route.rte"));
  EXPECT_NE(guardado.find("G  "), std::string::npos) << guardado;
  EXPECT_NE(guardado.find("R  "), std::string::npos) << guardado;
  EXPECT_EQ(guardado.substr(guardado.size() - 6), "\r\n\r\n\r\n");
  EXPECT_EQ(guardado.find("W  "), std::string::npos);

  // A comma of the name would shift the width and the spare value.
  TRuta coma(nullptr);
  coma.ancho_linea = 4;
  ASSERT_TRUE(coma.GravateComo(Nombre(Path("a,b.rte")), error, nullptr, nullptr)) << error.c_str();
  // The comma is written as a space, so the record still splits into colour, name, width and spare
  // value. Left in, "b" would land where the width is read.
  EXPECT_NE(ReadFileBytes(Path("a,b.rte")).find(",a b,4,-1\r\n"), std::string::npos) << ReadFileBytes(Path("a,b.rte"));
  TRuta coma_leida(nullptr);
  ASSERT_TRUE(coma_leida.LeeEx(Nombre(Path("a,b.rte")), error, nullptr, false, nullptr)) << error.c_str();
  EXPECT_EQ(coma_leida.ancho_linea, 4);

  // Both directions refuse the extension. This test never creates route.txt, yet loading it
  // reports the format and not a missing file, so the name is judged before the file is opened.
  for (bool guarda : {false, true}) {
    // Cleared on each pass, so the second message cannot be a leftover of the first.
    error = "";
    std::string const txt = Path("route.txt");
    bool const ok = guarda ? r.GravateComo(Nombre(txt), error, nullptr, nullptr) : r.LeeEx(Nombre(txt), error, nullptr, false, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::string(error.c_str()), std::string("Unknown file format: ") + Nombre(txt).c_str());
  }

  std::string const falta = Path("missing/none.rte");
  EXPECT_FALSE(r.LeeEx(Nombre(falta), error, nullptr, false, nullptr));
  EXPECT_EQ(std::string(error.c_str()), std::string("Cannot open file ") + Nombre(falta).c_str());

  // A save that cannot create its file, and a cancelled one, leave the old file.
  TRuta llena(nullptr);
  Llena(llena);
  std::string const viejo = Path("kept.rte");
  WriteFileBytes(viejo, "old");
  // Cancels on the first step. The data goes to a side file ending in .$$$, which must be gone
  // afterwards while the old file keeps its contents.
  Cancela monitor(1);
  EXPECT_FALSE(llena.GravateComo(Nombre(viejo), error, &monitor, nullptr));
  EXPECT_EQ(ReadFileBytes(viejo), "old");
  EXPECT_FALSE(std::filesystem::exists(viejo + ".$$$"));
  // A folder with something in it now occupies the side file's name, so that file can be neither
  // created nor simply deleted first.
  std::filesystem::create_directories(viejo + ".$$$/x");
  TStringNomFitx const antes = llena.nom;
  EXPECT_FALSE(llena.GravateComo(Nombre(viejo), error, nullptr, nullptr));
  // The message names the file the user asked for, not the side file, and the route keeps its
  // earlier name because the save failed.
  EXPECT_EQ(std::string(error.c_str()), std::string("Cannot create file ") + Nombre(viejo).c_str());
  EXPECT_EQ(ReadFileBytes(viejo), "old");
  EXPECT_STREQ(llena.nom.c_str(), antes.c_str());
  std::filesystem::remove_all(viejo + ".$$$");
}

// A file whose writes fail from the n-th on, as a storage card that fills up.
class EscrituraFallida : public TFicheroZKV {
 public:
  // `n` is the number of writes let through before the failures start.
  explicit EscrituraFallida(int n) : quedan_(n) {}
  bool PonTokenBin(void const* datos, int n, TMonitorProc* monitor, int trozo) override {
    // With n = 2 the counter goes 2, 1, 0: two writes pass and the third is refused. It keeps
    // falling below zero, so later writes fail as well.
    if (quedan_-- <= 0) return false;
    return TFicheroZKV::PonTokenBin(datos, n, monitor, trozo);
  }
  int quedan_;
};

TEST_F(RutaFicheros, AWriteThatFailsAnywhereFailsTheSave) {
  TRuta r(nullptr);
  Llena(r);
  std::string const p = Path("full_card.rte");
  // Each round lets one more write through, so the failure moves along the file record by record
  // until a round has enough writes to finish.
  for (int n = 0; n < 40; ++n) {
    SCOPED_TRACE(n);
    // Restored each round, so the check for "old" below concerns this round's save.
    WriteFileBytes(p, "old");
    EscrituraFallida f(n);
    ASSERT_TRUE(f.Abre(Nombre(p), FZKV_WRITE | FZKV_TEXT | FZKV_SAFE_SAVE));
    DString error;
    bool const ok = r.Write_RTE(f, error, nullptr);
    if (ok) {
      // Only once every write went through.
      EXPECT_GT(f.quedan_, -1);
      EXPECT_GT(n, 10) << "every record is a write";
      // Even the complete save is abandoned here, since the round was only about the result of
      // Write_RTE.
      f.Abandona();
      break;
    }
    EXPECT_FALSE(error.IsEmpty());
    f.Abandona();
    EXPECT_EQ(ReadFileBytes(p), "old");
    EXPECT_FALSE(std::filesystem::exists(p + ".$$$"));
  }
}

TEST_F(RutaFicheros, GpxRouteFiles) {
  // Missing tools fail the test instead of skipping it.
  ASSERT_TRUE(quorv_test::HavePeer("xmllint"));
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  TRuta r(nullptr);
  Llena(r);
  std::string const p = Path("ruta.gpx");
  DString error;
  ASSERT_TRUE(r.GravateComo(Nombre(p), error, nullptr, nullptr)) << error.c_str();
  EXPECT_EQ(RunCommand("xmllint --noout '" + p + "'"), 0);
  std::string const csv = Path("ruta.csv");
  ASSERT_EQ(RunCommand("gpsbabel -r -i gpx -f '" + p + "' -o unicsv,utc=0 -F '" + csv + "'"), 0);
  std::string const salida = ReadFileBytes(csv);
  EXPECT_NE(salida.find("Middle"), std::string::npos) << salida;
  EXPECT_NE(salida.find("40.4"), std::string::npos) << salida;
  // The route's name in the GPX file is the file name without folder and extension.
  EXPECT_NE(ReadFileBytes(p).find("<name>ruta</name>"), std::string::npos);
  ASSERT_TRUE(quorv_test::HavePeer("ogr2ogr"));
  std::string const ogr = Path("ruta_ogr.csv");
  ASSERT_EQ(RunCommand("ogr2ogr -f CSV '" + ogr + "' '" + p + "' route_points -select name,ele"), 0);
  std::string const puntos = ReadFileBytes(ogr);
  EXPECT_NE(puntos.find("Start, here"), std::string::npos) << puntos;
  // The third waypoint's altitude is 100 * 3 = 300.
  EXPECT_NE(puntos.find("End,300"), std::string::npos) << puntos;

  TXMLDocument doc;
  VectorP<TElementoGPS> elementos(2, 2, false);
  ASSERT_TRUE(Read_XML_Elements(doc, Nombre(p), elementos, error, nullptr, true)) << error.c_str();
  ASSERT_EQ(elementos.Count(), 1);
  ASSERT_EQ(elementos[0].Tipo_Obj(), TipoObj_Ruta);
  // The cast relies on the type check just above, which is an ASSERT for that reason.
  auto& leida = static_cast<TRuta&>(elementos[0]);
  EXPECT_STREQ(leida.nom.c_str(), "ruta");
  ASSERT_EQ(leida.Numero(), 3);
  EXPECT_STREQ(leida.Waypoint(0).nom.c_str(), "Start, here");
  double lon, lat;
  Grados(leida.Waypoint(2).posicion, lon, lat);
  EXPECT_NEAR(lon, -0.37, 1e-6);
  EXPECT_NEAR(lat, 39.47, 1e-6);
  // The test deletes the element that was read; the list was built with false as its last
  // argument.
  delete &elementos[0];
}

std::string Escribe_IGC(TRuta const& r, TTemps const& fecha) {
  std::string const p = Path("task.igc");
  {
    // The inner block closes and destroys the file object before the text is read back. EXPECT is
    // used because ASSERT cannot be used in a function that returns a value.
    TFicheroZKV f;
    EXPECT_TRUE(f.Abre(Nombre(p), FZKV_WRITE | FZKV_TEXT));
    EXPECT_TRUE(r.Write_IGC_Declaration(f, fecha));
    f.Cierra();
  }
  return ReadFileBytes(p);
}

TEST_F(RutaFicheros, IgcTaskRecords) {
  TTemps const vuelo(2024, 5, 1, 0, 0, 0);
  struct Caso {
    char const* codigo;
    int balizas;
    char const* cabecera;
  } const casos[] = {
      {"7", 2, "C030424101112010524000702Task\r\n"},
      {"", 0, "C030424101112010524000000Task\r\n"},
      {"123456", 120, "C030424101112010524123499Task\r\n"},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.codigo);
    TRuta r(nullptr);
    r.nom = "Task";
    r.codigo_tarea = c.codigo;
    r.hora_creacion = TTempsUTC(2024, 4, 3, 10, 11, 12);
    for (int i = 0; i < c.balizas; ++i) {
      auto* b = new TBaliza(&r);
      b->nom = i == 0 ? "South\r\nWest" : "North East";
      // South and west come first because their letters replace a sign. Longitude -70.5 is 70
      // degrees and 30.000 minutes, written 07030000W.
      b->posicion = i == 0 ? Punto(-70.5, -33.25) : Punto(2.5, 41.75);
      r.Insert_Waypoint(b, -1, false);
    }
    std::string const texto = Escribe_IGC(r, vuelo);
    ASSERT_EQ(texto.substr(0, std::string(c.cabecera).size()), c.cabecera) << texto;
    if (c.balizas != 2) continue;
    // The line break in the name becomes two spaces, one for each character; kept as it was, it
    // would split the record.
    EXPECT_NE(texto.find("S07030000WSouth  West\r\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("ENorth East\r\n"), std::string::npos) << texto;

    // Read back: the first record and the turnpoints; a placeholder with both coordinates zero adds
    // nothing, one on the equator does.
    TRuta l(nullptr);
    bool primera = true;
    std::string resto = texto + "C0000000N00000000EPlaceholder\r\nC0000000N01000000EEquator\r\n";
    // Hands over one line at a time with its line end, as the records come in a file. Only the
    // first call is told that it has the header record.
    for (size_t fin; (fin = resto.find('\n')) != std::string::npos; resto.erase(0, fin + 1)) {
      l.Read_IGC_Declaration(resto.substr(0, fin + 1).c_str(), primera);
      primera = false;
    }
    EXPECT_STREQ(l.nom.c_str(), "Task");
    // The code comes back with its padding zeros, as the record holds it, not as the "7" first
    // given.
    EXPECT_STREQ(l.codigo_tarea.c_str(), "0007");
    EXPECT_EQ(l.hora_creacion.year, 2024);
    EXPECT_EQ(l.hora_creacion.month, 4);
    EXPECT_EQ(l.hora_creacion.day, 3);
    EXPECT_EQ(l.hora_creacion.hour, 10);
    EXPECT_EQ(l.hora_creacion.minute, 11);
    ASSERT_EQ(l.Numero(), 3);
    double lon, lat;
    Grados(l.Waypoint(0).posicion, lon, lat);
    // Within the thousandth of a minute the records hold.
    EXPECT_NEAR(lon, -70.5, 2e-5);
    // 0.001 / 60 is about 1.7e-5 degrees, just within the 2e-5 allowed.
    EXPECT_NEAR(lat, -33.25, 2e-5);
    EXPECT_STREQ(l.Waypoint(2).nom.c_str(), "Equator");
    EXPECT_FALSE(l.Modificado());
  }
  // A first record shorter than its fields gives what it holds.
  TRuta corta(nullptr);
  // After the two dates and the time a single digit is left, and that digit alone becomes the
  // code.
  corta.Read_IGC_Declaration("C0304241011120105240", true);
  EXPECT_EQ(corta.hora_creacion.day, 3);
  EXPECT_STREQ(corta.codigo_tarea.c_str(), "0");
}

// The C records gpsbabel writes for a route read into a route with those positions.
TEST_F(RutaFicheros, GpsbabelTaskRecords) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel"));
  std::string const gpx = Path("task_route.gpx");
  WriteFileBytes(gpx,
                 "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
                 "<rte><name>T</name><rtept lat=\"46.5\" lon=\"7.25\"><name>TP1</name></rtept>"
                 "<rtept lat=\"-12.125\" lon=\"-77.5\"><name>TP2</name></rtept></rte></gpx>");
  std::string const igc = Path("task_route.igc");
  ASSERT_EQ(RunCommand("gpsbabel -r -i gpx -f '" + gpx + "' -o igc -F '" + igc + "' 2>/dev/null"), 0);
  std::string const texto = ReadFileBytes(igc);
  TRuta r(nullptr);
  bool primera = true;
  std::string resto = texto;
  for (size_t fin; (fin = resto.find('\n')) != std::string::npos; resto.erase(0, fin + 1)) {
    // An IGC file holds other records too, so `primera` must stay true until the first C record,
    // not the first line.
    if (resto[0] != 'C') continue;
    r.Read_IGC_Declaration(resto.substr(0, fin + 1).c_str(), primera);
    primera = false;
  }
  // At least two, not exactly two: the positions are then looked for anywhere in the route, so
  // extra points do not matter.
  ASSERT_GE(r.Numero(), 2) << texto;
  bool uno = false, dos = false;
  for (int32_t i = 0; i < r.Numero(); ++i) {
    double lon, lat;
    Grados(r.Waypoint(i).posicion, lon, lat);
    if (std::fabs(lat - 46.5) < 1e-4 && std::fabs(lon - 7.25) < 1e-4) uno = true;
    if (std::fabs(lat + 12.125) < 1e-4 && std::fabs(lon + 77.5) < 1e-4) dos = true;
  }
  EXPECT_TRUE(uno) << texto;
  EXPECT_TRUE(dos) << texto;
}

}  // namespace
