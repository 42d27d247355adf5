/*
 * Checks the readers and writers of Magellan and MLR sentences without outside tools: objects are
 * composed into text, the text is compared with a literal prefix that stops before the checksum,
 * then parsed and read back. Sentences meant to be refused are composed too, so they get past the
 * parser and reach the reader under test. Routes carry waypoint names alone, so the waypoints must
 * be in a received list before a route is read. Readers report bad input by throwing TErrorPr,
 * which a helper turns into a value to compare.
 */
#include "engine/gps/nmea_propietarias.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/simbolos_garmin.h"

namespace {

std::string Frase(std::vector<std::string> const& campos) {
  TNmeaSentence s;
  for (auto const& c : campos) s.Add_Field(c.c_str());
  DString salida;
  s.Compose(salida);
  return salida.c_str();
}

void Lee(TNmeaSentence& s, std::string const& texto) {
  TErrorPr error;
  ASSERT_TRUE(s.Parse(texto.c_str(), error)) << texto;
}

std::string Compuesta(TNmeaSentence const& s) {
  DString t;
  s.Compose(t);
  return t.c_str();
}

// The error a reader throws, or an empty message when it throws none.
template <class F>
TErrorPr Error_De(F lector) {
  try {
    lector();
  } catch (TErrorPr const& e) {
    return e;
  }
  return TErrorPr();
}

// Latitude comes before longitude here, while TPuntoGrados wants longitude first, hence the swap.
TBaliza Baliza(char const* nombre, double lat, double lon, float alt, char const* comentario, char const* simbolo) {
  TBaliza b;
  b.nom = nombre;
  b.posicion.Set_Position(TPuntoGrados(lon, lat));
  b.posicion.altitud = alt;
  b.descripcion = comentario;
  b.simbolo = simbolo;
  return b;
}

double Lat(TPuntoCoord const& p) {
  TPuntoGrados g;
  p.Get_Grados(g);
  return g.lat;
}

TEST(SymbolLookups, MagellanAndMLR) {
  EXPECT_EQ(MLR_Symbol_Code("waypoint"), 53);
  EXPECT_EQ(MLR_Symbol_Code("M"), 66);
  // An unlisted name falls back to 53, the code of "waypoint".
  EXPECT_EQ(MLR_Symbol_Code("unknown"), 53);
  EXPECT_STREQ(MLR_Symbol_Name(66).c_str(), "M");
  EXPECT_STREQ(MLR_Symbol_Name(90).c_str(), "Z");
  EXPECT_STREQ(Magellan_Symbol_Code("Bell").c_str(), "ai");
  EXPECT_STREQ(Magellan_Symbol_Code("gas station").c_str(), "o");
  EXPECT_STREQ(Magellan_Symbol_Code("d").c_str(), "d");
  // The two directions are not inverse: Bell gives ai, but ai gives Waypoint. Codes are matched
  // with their case, so AI finds nothing.
  EXPECT_STREQ(Magellan_Symbol_Name("ai").c_str(), "Waypoint");
  EXPECT_STREQ(Magellan_Symbol_Name("AI").c_str(), "");
  EXPECT_STREQ(Magellan_Symbol_Name("aa").c_str(), "tree");
}

TEST(Magellan, WaypointsAndTrackPointsReadBack) {
  TBaliza b = Baliza("CAMP1", 48.1173, -11.5, 545.4f, "by, the lake", "Campground");
  TNmeaSentence w;
  Write_PMGNWPL(w, b);
  std::string texto = Compuesta(w);
  // 48.1173 degrees is 48 and 0.1173 * 60 = 7.038 minutes, written 4807.038. The comma in the
  // comment becomes a space, as it would otherwise start a new field. rfind at position 0 tests
  // for a prefix.
  EXPECT_EQ(texto.rfind("$PMGNWPL,4807.038,N,01130.000,W,545,M,CAMP1,by  the lake,j*", 0), 0u) << texto;
  TNmeaSentence r;
  Lee(r, texto);
  TBaliza leida;
  Read_PMGNWPL(r, leida);
  EXPECT_STREQ(leida.nom.c_str(), "CAMP1");
  EXPECT_STREQ(leida.descripcion.c_str(), "by  the lake");
  EXPECT_STREQ(leida.simbolo.c_str(), "Campground");
  EXPECT_NEAR(Lat(leida.posicion), 48.1173, 1e-6);
  EXPECT_NEAR(leida.posicion.altitud, 545.0f, 1e-3);
  // Feet, no symbol field, no altitude.
  Lee(r, Frase({"PMGNWPL", "4807.038", "N", "01131.000", "E", "1000", "F", "P2", "c"}));
  Read_PMGNWPL(r, leida);
  EXPECT_NEAR(leida.posicion.altitud, 304.8f, 1e-3);
  EXPECT_STREQ(leida.simbolo.c_str(), "Campground");
  // -9999 marks an unknown altitude, and the writer sends 0 for it.
  b.posicion.altitud = -9999.0f;
  Write_PMGNWPL(w, b);
  Lee(r, Compuesta(w));
  EXPECT_STREQ(r.Field(5).c_str(), "0");

  TPuntVol p;
  p.posicion.Set_Position(TPuntoGrados(2.25, -33.5));
  p.posicion.altitud = 12.6f;
  p.tiempo = TTempsUTC(2005, 7, 4, 9, 8, 7).Unix_Seconds();
  TNmeaSentence t;
  Write_PMGNTRK(t, p);
  texto = Compuesta(t);
  // 12.6 metres rounds to 13, and the date is day, month and two-digit year, so 4 July 2005 is
  // 040705.
  EXPECT_EQ(texto.rfind("$PMGNTRK,3330.000,S,00215.000,E,13,M,090807.00,A,,040705*", 0), 0u) << texto;
  Lee(r, texto);
  TPuntVol q;
  Read_PMGNTRK(r, q);
  EXPECT_DOUBLE_EQ(q.tiempo, p.tiempo);
  EXPECT_NEAR(Lat(q.posicion), -33.5, 1e-6);
  EXPECT_NEAR(q.posicion.altitud, 13.0f, 1e-3);
  // No altitude and no date: the reader's defaults.
  Lee(r, Frase({"PMGNTRK", "3330.000", "S", "00215.000", "E", "0", "M", "090807.00"}));
  Read_PMGNTRK(r, q);
  // A zero altitude is read as unknown, the reverse of what the waypoint writer does with -9999.
  // Without a date field the day is 23 March 1962, with the time of day kept.
  EXPECT_EQ(q.posicion.altitud, -9999.0f);
  EXPECT_DOUBLE_EQ(q.tiempo, TTempsUTC(1962, 3, 23, 9, 8, 7).Unix_Seconds());
  // The year is two digits of the date, whatever a receiver puts after them.
  Lee(r, Frase({"PMGNTRK", "3330.000", "S", "00215.000", "E", "0", "M", "090807.00", "A", "", "040705" + std::string(60, '9')}));
  Read_PMGNTRK(r, q);
  EXPECT_DOUBLE_EQ(q.tiempo, TTempsUTC(2005, 7, 4, 9, 8, 7).Unix_Seconds());

  struct Fila {
    std::string texto;
    void (*lector)(TNmeaSentence const&);
    char const* mensaje;
  };
  // In order: too few fields, a latitude without decimals, too few fields again, a letter inside
  // the longitude, and an overlong time.
  Fila const errores[] = {
      {Frase({"PMGNWPL", "4807.038", "N", "01131.000", "E", "0", "M"}),
       [](TNmeaSentence const& s) { TBaliza x; Read_PMGNWPL(s, x); }, "NMEA-Mag: Error en el mensaje WPL"},
      {Frase({"PMGNWPL", "4807", "N", "01131.000", "E", "0", "M", "x", "y"}),
       [](TNmeaSentence const& s) { TBaliza x; Read_PMGNWPL(s, x); }, "NMEA-Mag: Position syntax Error"},
      {Frase({"PMGNTRK", "4807.038", "N", "01131.000", "E", "0"}),
       [](TNmeaSentence const& s) { TPuntVol x; Read_PMGNTRK(s, x); }, "NMEA-Mag: Error en el mensaje NMEA PMGNTRK"},
      {Frase({"PMGNTRK", "4807.038", "X", "0113a.000", "E", "0", "M", "1"}),
       [](TNmeaSentence const& s) { TPuntVol x; Read_PMGNTRK(s, x); }, "NMEA-Mag: Position syntax Error"},
      {Frase({"PMGNTRK", "4807.038", "N", "01131.000", "E", "0", "M", "0908" + std::string(60, '9') + ".00"}),
       [](TNmeaSentence const& s) { TPuntVol x; Read_PMGNTRK(s, x); }, "NMEA-Mag: Error en el mensaje NMEA PMGNTRK"},
  };
  for (auto const& f : errores) {
    SCOPED_TRACE(f.texto);
    TNmeaSentence s;
    Lee(s, f.texto);
    TErrorPr e = Error_De([&] { f.lector(s); });
    EXPECT_STREQ(e.Message.c_str(), f.mensaje);
    EXPECT_TRUE(e.Retryable);
    // Detail holds the sentence without its line end, so CR LF is added before comparing.
    EXPECT_EQ(std::string(e.Detail.c_str()) + "\r\n", f.texto);
  }
}

TEST(Magellan, RouteByWaypointNames) {
  TBalizas recibidas;
  recibidas.Insert_Waypoint(new TBaliza(Baliza("Alpha", 1, 1, 0, "", "")), -1, false);
  recibidas.Insert_Waypoint(new TBaliza(Baliza("Bravo", 2, 2, 0, "", "")), -1, false);
  TNmeaSentence w;
  // The path loses its folder and extension to become the name My route, and waypoint names go out
  // in capitals.
  Write_PMGNRTE(w, 1, 1, 0, "/tmp/My route.rte", recibidas, 0, 1);
  std::string texto = Compuesta(w);
  EXPECT_EQ(texto.rfind("$PMGNRTE,1,1,c,1,My route,ALPHA,BRAVO*", 0), 0u) << texto;
  TNmeaSentence r;
  Lee(r, texto);
  TBalizas ruta;
  int32_t mensajes = 0, numero = 0;
  // true reads the form with a route number before the name. ALPHA finds Alpha because case is
  // ignored, and the route keeps the received waypoint's spelling.
  Read_PMGNRTE(r, recibidas, ruta, true, mensajes, numero);
  EXPECT_EQ(mensajes, 1);
  EXPECT_EQ(numero, 1);
  EXPECT_STREQ(ruta.nom.c_str(), "My route");
  ASSERT_EQ(ruta.Numero(), 2);
  EXPECT_STREQ(ruta.Waypoint(1).nom.c_str(), "Bravo");
  EXPECT_NEAR(Lat(ruta.Waypoint(1).posicion), 2.0, 1e-6);
  // The peer's form: the name after "c", and "a" markers between waypoints.
  Lee(r, Frase({"PMGNRTE", "2", "1", "c", "R1", "alpha", "a", " bravo ", "a"}));
  TBalizas otra;
  Read_PMGNRTE(r, recibidas, otra, false, mensajes, numero);
  EXPECT_STREQ(otra.nom.c_str(), "R1");
  // The "a" markers and the blanks around bravo are dropped, which leaves two waypoints.
  EXPECT_EQ(otra.Numero(), 2);
  Lee(r, Frase({"PMGNRTE", "1", "1", "c", "R1", "Charlie", "a"}));
  // An unknown waypoint is not retryable, as the sentence itself is well formed; the sentence cut
  // short below is retryable.
  TErrorPr e = Error_De([&] { Read_PMGNRTE(r, recibidas, otra, false, mensajes, numero); });
  EXPECT_STREQ(e.Message.c_str(), "NMEA-Mag: Baliza de ruta no encontrada");
  EXPECT_FALSE(e.Retryable);
  Lee(r, Frase({"PMGNRTE", "1", "1", "c", "R1"}));
  e = Error_De([&] { Read_PMGNRTE(r, recibidas, otra, false, mensajes, numero); });
  EXPECT_STREQ(e.Message.c_str(), "NMEA-Mag: Error en el mensaje NMEA GGA");
  EXPECT_TRUE(e.Retryable);
}

void Mlr_Casos();

TEST(MLR, WaypointsTrackPointsAndRoutes) {
  // Caught here so that an unexpected reader error is reported with its own message and detail.
  try {
    Mlr_Casos();
  } catch (TErrorPr const& e) {
    FAIL() << e.Message.c_str() << " " << e.Detail.c_str();
  }
}

void Mlr_Casos() {
  TNmeaSentence r;
  // The last field packs fixed columns: six characters of name, one of symbol, then the comment,
  // whose trailing dashes are removed.
  Lee(r, Frase({"GPWPL", "4807.0380", "N", "01131.0000", "E", "CAMP12MNear the bridge--"}));
  TBaliza b;
  Read_MLR_WPL(r, b);
  EXPECT_STREQ(b.nom.c_str(), "CAMP12");
  EXPECT_STREQ(b.simbolo.c_str(), "M");
  EXPECT_STREQ(b.descripcion.c_str(), "Near the bridge");
  EXPECT_NEAR(Lat(b.posicion), 48.1173, 1e-6);
  TNmeaSentence w;
  TBaliza c = Baliza("AB", 10.5, 20.25, 0, "note", "A");
  Write_MLR_WPL(w, c);
  // AB is padded with blanks to six characters so that the symbol A falls in the seventh column.
  EXPECT_EQ(Compuesta(w).rfind("$GPWPL,1030.000,N,02015.000,E,AB    Anote*", 0), 0u) << Compuesta(w);
  c.descripcion = "long enough";
  Write_MLR_WPL(w, c);
  Lee(r, Compuesta(w));
  TBaliza d;
  Read_MLR_WPL(r, d);
  EXPECT_STREQ(d.nom.c_str(), "AB");
  EXPECT_STREQ(d.simbolo.c_str(), "A");
  EXPECT_STREQ(d.descripcion.c_str(), "long enough");

  // The last field holds a number, the A or V flag, altitude, time as hhmmss and date as ddmmyy:
  // 0012 is returned as 12 and 000123 read as 123 metres.
  Lee(r, Frase({"PMLRWPWPL", "4807.0380", "N", "01131.0000", "E", "P 0012 A 000123 101530 230524"}));
  TPuntVol p;
  p.flags = 0;
  EXPECT_EQ(Read_WPWPL(r, p), 12);
  EXPECT_TRUE(p.Joined());
  EXPECT_NEAR(p.posicion.altitud, 123.0f, 1e-3);
  EXPECT_DOUBLE_EQ(p.tiempo, TTempsUTC(2024, 5, 23, 10, 15, 30).Unix_Seconds());
  // The same p is read again, so V has to clear the joined mark that A set.
  Lee(r, Frase({"PMLRWPWPL", "4807.0380", "N", "01131.0000", "E", "P 0013 V 000123 101530 230524"}));
  Read_WPWPL(r, p);
  EXPECT_FALSE(p.Joined());

  TBalizas recibidas;
  std::vector<std::string> nombres;
  for (int i = 0; i < 7; ++i) {
    nombres.push_back(std::string("W") + std::to_string(i));
    recibidas.Insert_Waypoint(new TBaliza(Baliza(nombres.back().c_str(), i, i, 0, "", "")), -1, false);
  }
  TBalizas ruta;
  int32_t mensajes = 0, numero = 0;
  for (int32_t m = 0; m < 2; ++m) {
    TNmeaSentence g;
    // m counts from 0 but the sentence from 1, and route 3 is written 03. A message takes five
    // names, so seven waypoints need two.
    Write_MLR_GPRTE(g, 2, m, 3, recibidas);
    std::string texto = Compuesta(g);
    if (m == 0) {
      EXPECT_EQ(texto.rfind("$GPRTE,2,1,C,03,W0,W1,W2,W3,W4*", 0), 0u) << texto;
    }
    // The last message holds two names; the reader needs nine fields, so the peer pads it.
    Lee(r, m == 0 ? texto : Frase({"GPRTE", "2", "2", "C", "03", "W5", "W6", "", "", ""}));
    // ruta is kept between the two calls and gathers 5 + 2 = 7 waypoints, the empty fields being
    // passed over.
    Read_MLR_GPRTE(r, recibidas, ruta, mensajes, numero);
  }
  EXPECT_STREQ(ruta.nom.c_str(), "RTE03");
  ASSERT_EQ(ruta.Numero(), 7);
  EXPECT_STREQ(ruta.Waypoint(6).nom.c_str(), "W6");

  struct Fila {
    std::string texto;
    int lector;
    char const* mensaje;
    bool reintentable;
  };
  // CAMP12M has just the seven characters of name and symbol, too short for a last field, and the
  // date 2305 lacks its year. The unknown waypoint in the last row is the one error not marked
  // retryable.
  Fila const errores[] = {
      {Frase({"GPWPL", "4807.0380", "N", "01131.0000", "E"}), 0, "NMEA-MLR: Error en el mensaje WPL", true},
      {Frase({"GPWPL", "48x7.0380", "N", "01131.0000", "E", "CAMP12MNear"}), 0, "NMEA-MLR: Position syntax Error",
       true},
      {Frase({"GPWPL", "4807.0380", "N", "01131.0000", "E", "CAMP12M"}), 0,
       "NMEA-MLR: Error en el mensaje WPL: ultima palabra corta", true},
      {Frase({"PMLRWPWPL", "4807.0380", "N", "01131.0000", "E"}), 1, "NMEA-MLR: Error en el mensaje NMEA WPWPL",
       true},
      {Frase({"PMLRWPWPL", "4807", "N", "01131.0000", "E", "P 0012 A 000123 101530 230524"}), 1,
       "NMEA-MLR:Position syntax Error", true},
      {Frase({"PMLRWPWPL", "4807.0380", "N", "01131.0000", "E", "P 0012 A 000123 101530 2305"}), 1,
       "NMEA-MLR:Error en el mensaje WPL: ultima palabra corta", true},
      {Frase({"GPRTE", "1", "1", "C", "03", "W1"}), 2, "NMEA-MLR: Error en el mensaje GPRTE", true},
      {Frase({"GPRTE", "1", "1", "C", "03", "W1", "nowhere", "", "", ""}), 2,
       "NMEA-MLR: Baliza de ruta no encontrada", false},
  };
  for (auto const& f : errores) {
    SCOPED_TRACE(f.texto);
    TNmeaSentence s;
    Lee(s, f.texto);
    // lector picks the reader: 0 for waypoints, 1 for track points, 2 for routes.
    TErrorPr e = Error_De([&] {
      TBaliza x;
      TPuntVol y;
      TBalizas z;
      if (f.lector == 0) Read_MLR_WPL(s, x);
      if (f.lector == 1) Read_WPWPL(s, y);
      if (f.lector == 2) Read_MLR_GPRTE(s, recibidas, z, mensajes, numero);
    });
    EXPECT_STREQ(e.Message.c_str(), f.mensaje);
    EXPECT_EQ(e.Retryable, f.reintentable);
  }
}

}  // namespace
