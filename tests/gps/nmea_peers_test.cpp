// The codec against gpsbabel and gpsdecode (gpsd-clients), on streams the tests make.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "engine/gps/nmea_propietarias.h"
#include "engine/tracks/punt_vol.h"
#include "tests/support/test_env.h"

namespace {

// Degrees to radians: the fix keeps its course in radians, while gpsdecode reports track in
// degrees, so 190.25 is compared as about 3.3205.
constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kNudo = 1852.0 / 3600.0;
// The engine's compact point keeps angles in units of 360/2^31 degree, truncated.
constexpr double kUnidad = 1.6763806343078613e-7;

// Fails the test, rather than skipping it, when a peer tool is not on the PATH. It returns void
// because GoogleTest's ASSERT macros need a function with no return value.
void Requiere(char const* herramienta) {
  std::string orden = std::string("command -v ") + herramienta + " >/dev/null 2>&1";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << "peer tool missing: " << herramienta;
}

// Splits comma-separated text into rows of fields, passing over empty lines. getline yields no
// field after a final comma, so "a,b," gives two fields and a row can be shorter than its header.
std::vector<std::vector<std::string>> Filas_CSV(std::string const& texto, bool cabecera) {
  // A quoted field holds no comma in these files.
  std::vector<std::vector<std::string>> filas;
  std::istringstream in(texto);
  std::string linea;
  bool primera = true;
  while (std::getline(in, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    if (linea.empty()) continue;
    if (primera && cabecera) {
      primera = false;
      continue;
    }
    std::vector<std::string> campos;
    std::string campo;
    std::istringstream l(linea);
    while (std::getline(l, campo, ',')) {
      // A quoted CAMP1 has seven characters, and substr(1, 5) keeps the inner five. A field that
      // is one lone quote mark stays as it is.
      if (campo.size() >= 2 && campo.front() == '"') campo = campo.substr(1, campo.size() - 2);
      campos.push_back(campo);
    }
    filas.push_back(campos);
  }
  return filas;
}

// gpsdecode's TPV objects as "time,lat,lon,altMSL,speed,track,mode" (empty where absent).
std::vector<std::vector<std::string>> Tpv(std::string const& fichero) {
  std::string salida = quorv_test::TempDir() + "/tpv.csv";
  // The program stands in single quotes for the shell, so its own strings use double quotes; a
  // single quote inside would end the argument. mode comes last and a TPV has it, so absent values
  // before it still leave seven fields.
  std::string orden = "gpsdecode < '" + fichero +
                      "' | /usr/bin/python3 -c 'import json,sys\n"
                      "for l in sys.stdin:\n"
                      "  o=json.loads(l)\n"
                      "  if o.get(\"class\")!=\"TPV\": continue\n"
                      "  print(\",\".join(str(o.get(k,\"\")) for k in "
                      "(\"time\",\"lat\",\"lon\",\"altMSL\",\"speed\",\"track\",\"mode\")))' > '" +
                      salida + "'";
  // EXPECT rather than ASSERT, since the function returns a value; the callers check the number of
  // rows.
  EXPECT_EQ(quorv_test::RunCommand(orden), 0);
  return Filas_CSV(quorv_test::ReadFileBytes(salida), false);
}

// gpsbabel's unicsv rows by column name (the columns depend on what the data holds).
std::vector<std::map<std::string, std::string>> Unicsv(std::string const& fichero) {
  auto filas = Filas_CSV(quorv_test::ReadFileBytes(fichero), false);
  std::vector<std::map<std::string, std::string>> tabla;
  for (std::size_t i = 1; i < filas.size(); ++i) {
    std::map<std::string, std::string> fila;
    // Stops at the shorter of header and row. A column missing at the end stays out of the map;
    // reading it later with [] gives an empty string, on which std::stod throws.
    for (std::size_t c = 0; c < filas[0].size() && c < filas[i].size(); ++c) fila[filas[0][c]] = filas[i][c];
    tabla.push_back(fila);
  }
  return tabla;
}

double Lat(TPuntoCoord const& p) {
  TPuntoGrados g;
  p.Get_Grados(g);
  return g.lat;
}
double Lon(TPuntoCoord const& p) {
  TPuntoGrados g;
  p.Get_Grados(g);
  return g.lon;
}

// Builds the key that pairs our fixes with gpsdecode's. It must equal the peer's time text
// character by character, so 31.5 seconds has to end in "31.500Z".
std::string Iso_ms(TTemps const& t) {
  char texto[40];
  // Rounding the whole figure before splitting it carries into the seconds: 30.9996 becomes 31000
  // ms and prints 31.000, where rounding the fraction alone would give 1000 ms.
  int ms = static_cast<int>(std::lround(t.seconds * 1000.0));
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour, t.minute,
                ms / 1000, ms % 1000);
  return texto;
}

// gpsbabel turns a GPX track into NMEA, and both our dispatcher and gpsdecode decode that same
// text. Fixes are paired by time, so the decoders are compared with each other and not with the
// table of points.
TEST(NmeaPeers, GpsbabelStreamDecodesAsGpsdecodeDoes) {
  Requiere("gpsbabel");
  Requiere("gpsdecode");
  std::string dir = quorv_test::TempDir();
  std::string gpx = dir + "/track.gpx";
  std::ostringstream g;
  // GPX 1.0, whose points carry course and speed.
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><name>T</name><trkseg>\n";
  struct Punto {
    double lat, lon, ele;
    char const* tiempo;
    char const* fix;
    int sat;
    double hdop;
    double rumbo, velocidad;
  };
  Punto const puntos[] = {
      {48.1173, 11.5166667, 545.4, "2024-05-23T10:15:30Z", "3d", 8, 0.9, 84.4, 3.5},
      {48.1180, 11.5170, 546.5, "2024-05-23T10:15:31.500Z", "3d", 9, 1.1, 190.25, 12.25},
      {48.1290, 11.5290, 550.25, "2024-05-23T10:15:40Z", "3d", 7, 1.3, 359.5, 0.5},
      {-33.5, -70.25, 12, "2024-05-23T10:20:05.250Z", "2d", 4, 2.5, 0.0, 0.0},
      {-33.4990, -70.2490, 13, "2024-05-23T10:20:09Z", "3d", 6, 1.5, 45.0, 30.0},
      {-33.4980, -70.2480, 14, "2024-05-23T10:20:13Z", "3d", 6, 1.5, 270.0, 1.0},
  };
  for (auto const& p : puntos) {
    // An ostringstream prints six significant digits by default, so 11.5166667 leaves as 11.5167.
    // The comparison is unaffected, since both decoders start from the NMEA made out of this file.
    g << "<trkpt lat=\"" << p.lat << "\" lon=\"" << p.lon << "\"><ele>" << p.ele << "</ele><time>" << p.tiempo
      << "</time><course>" << p.rumbo << "</course><speed>" << p.velocidad << "</speed><fix>" << p.fix << "</fix><sat>" << p.sat << "</sat><hdop>" << p.hdop << "</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  ASSERT_TRUE(quorv_test::WriteFileBytes(gpx, g.str()));
  std::string nmea = dir + "/track.nmea";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + gpx + "' -o nmea,gpvtg=1,gpgsa=1 -F '" + nmea + "'"), 0);

  // Ours, as the real-time reader takes the lines.
  TEstadoNmea estado;
  // These objects outlive the loop because a fix is built up over several sentences, each bringing
  // part of the data.
  TDatosGPSActual fix;
  int32_t sin_posicion = 0;
  TConfigPuerto entrada;
  entrada.Geoid_Correction = false;
  TConfigComm ajustes;
  TErrorPr error;
  std::map<std::string, TDatosGPSActual> nuestras;
  std::istringstream lineas(quorv_test::ReadFileBytes(nmea));
  std::string linea;
  while (std::getline(lineas, linea)) {
    // A return of 1 is the moment to copy fix. A later fix with the same time replaces the earlier
    // one in the map.
    if (Dispatch_Terminal_Sentence(estado, linea.c_str(), fix, sin_posicion, entrada, error, ajustes) == 1) {
      nuestras[Iso_ms(fix.Time)] = fix;
    }
  }
  auto tpv = Tpv(nmea);
  // Four reports are enough for the six points, but each one gpsdecode gives must have a
  // counterpart of ours. Extra fixes on our side are not looked at.
  ASSERT_GE(tpv.size(), 4u);
  int comparadas = 0;
  for (auto const& t : tpv) {
    ASSERT_EQ(t.size(), 7u);
    auto it = nuestras.find(t[0]);
    ASSERT_NE(it, nuestras.end()) << t[0];
    TDatosGPSActual const& f = it->second;
    SCOPED_TRACE(t[0]);
    // One unit of the compact point is the most that truncation can take away, about 1.9 cm of
    // latitude.
    EXPECT_NEAR(Lat(f.Position), std::stod(t[1]), kUnidad);
    EXPECT_NEAR(Lon(f.Position), std::stod(t[2]), kUnidad);
    EXPECT_NEAR(f.Position.altitud, std::stod(t[3]), 1e-3);
    // RMC carries knots with two decimals.
    EXPECT_NEAR(f.Speed, std::stod(t[4]), 5e-3);
    // The difference is taken without wrapping, so 359.5 degrees must come out as about 6.2745
    // radians and not as a small negative angle.
    EXPECT_NEAR(f.Course, std::stod(t[5]) * kRad, 1e-4);
    // gpsd's mode is 2 for a 2D fix and 3 for a 3D one; lower values mean no fix.
    EXPECT_EQ(f.Position_Valid, t[6] == "2" || t[6] == "3");
    ++comparadas;
  }
  EXPECT_EQ(comparadas, static_cast<int>(tpv.size()));
}

// The opposite direction: our writers compose the sentences, and what the peers read is checked
// against the table itself.
TEST(NmeaPeers, OurGgaAndWplReadByThePeers) {
  Requiere("gpsbabel");
  Requiere("gpsdecode");
  std::string dir = quorv_test::TempDir();
  struct Fila {
    double lat, lon;
    float alt;
    int hora, minuto;
    float segundos;
  };
  // The quarters and halves in alt and segundos are exact in a float, so the expected text has no
  // rounding. Longitude -0.25 has zero whole degrees, which leaves its sign to the W letter alone.
  Fila const filas[] = {
      {48.1173, 11.5166667, 545.5f, 10, 15, 3.25f}, {48.1180, 11.5170, 546.0f, 10, 15, 9.5f},
      {-33.5, -70.25, 12.0f, 10, 16, 30.0f},        {0.5, -0.25, 100.0f, 10, 17, 45.75f},
  };
  std::string gga, wpl;
  for (auto const& f : filas) {
    TDatosGPSActual fix;
    fix.Position.Set_Position(TPuntoGrados(f.lon, f.lat));
    fix.Position.altitud = f.alt;
    fix.Time = TTempsUTC(2024, 5, 23, f.hora, f.minuto, 0);
    fix.Time.seconds = f.segundos;
    TNmeaSentence s;
    Write_GGA(s, "GGA", fix, 5);
    DString t;
    s.Compose(t);
    gga += t.c_str();
    TBaliza b;
    // Hour and minute form the name, 10 * 100 + 15 giving P1015. The first two rows share it, so
    // gpsbabel has to keep both for the count of four to hold.
    b.nom = (std::string("P") + std::to_string(f.hora * 100 + f.minuto)).c_str();
    b.posicion = fix.Position;
    TNmeaSentence w("WPL");
    Write_WPL(w, b);
    w.Compose(t);
    wpl += t.c_str();
  }
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/gga.nmea", gga));
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/wpl.nmea", wpl));
  // gpsdecode: the positions (a GGA has no date, so no time).
  auto tpv = Tpv(dir + "/gga.nmea");
  ASSERT_GE(tpv.size(), 3u);
  // With no time to pair by, a report may match whichever row lies within 1e-6 degree. The closest
  // rows are 0.0007 degree apart in latitude, so it cannot fit two.
  for (std::size_t i = 0; i < tpv.size(); ++i) {
    bool hallada = false;
    for (auto const& f : filas) {
      if (std::fabs(std::stod(tpv[i][1]) - f.lat) < 1e-6 && std::fabs(std::stod(tpv[i][2]) - f.lon) < 1e-6) {
        hallada = true;
        EXPECT_NEAR(std::stod(tpv[i][3]), f.alt, 1e-3);
      }
    }
    EXPECT_TRUE(hallada) << tpv[i][1] << " " << tpv[i][2];
  }
  // gpsbabel with the fixes' date: the points with their times of day.
  std::string csv = dir + "/gga.csv";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -t -i nmea,date=20240523 -f '" + dir + "/gga.nmea' -o unicsv -F '" +
                                   csv + "'"),
            0);
  auto puntos = Unicsv(csv);
  ASSERT_EQ(puntos.size(), std::size(filas));
  for (std::size_t i = 0; i < puntos.size(); ++i) {
    EXPECT_NEAR(std::stod(puntos[i]["Latitude"]), filas[i].lat, 1e-6);
    EXPECT_NEAR(std::stod(puntos[i]["Longitude"]), filas[i].lon, 1e-6);
    EXPECT_NEAR(std::stod(puntos[i]["Altitude"]), filas[i].alt, 0.05);
    EXPECT_EQ(puntos[i]["Date"], "2024/05/23");
    char hora[20];
    std::snprintf(hora, sizeof hora, "%02d:%02d:%06.3f", filas[i].hora, filas[i].minuto, filas[i].segundos);
    std::string esperada = hora;
    // The peer drops a zero fraction.
    if (esperada.size() > 4 && esperada.compare(esperada.size() - 4, 4, ".000") == 0) esperada.resize(esperada.size() - 4);
    EXPECT_EQ(puntos[i]["Time"], esperada);
  }
  std::string wcsv = dir + "/wpl.csv";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -w -i nmea -f '" + dir + "/wpl.nmea' -o unicsv -F '" + wcsv + "'"), 0);
  auto balizas = Unicsv(wcsv);
  ASSERT_EQ(balizas.size(), std::size(filas));
  for (std::size_t i = 0; i < balizas.size(); ++i) {
    // Ten times wider than for GGA: 1e-5 degree leaves room for minutes rounded to three decimals,
    // where half a step is 0.0005 / 60, or 8.3e-6 degree.
    EXPECT_NEAR(std::stod(balizas[i]["Latitude"]), filas[i].lat, 1e-5);
    EXPECT_NEAR(std::stod(balizas[i]["Longitude"]), filas[i].lon, 1e-5);
    EXPECT_EQ(balizas[i]["Name"], std::string("P") + std::to_string(filas[i].hora * 100 + filas[i].minuto));
  }
}

// Waypoints make a round trip: gpsbabel writes them, our reader fills TBaliza objects, and our
// writer sends those back through gpsbabel. The track runs one way, from our writer to the peer.
TEST(NmeaPeers, MagellanLinesBothWays) {
  Requiere("gpsbabel");
  std::string dir = quorv_test::TempDir();
  std::string gpx = dir + "/wpt.gpx";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      gpx,
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
      "<wpt lat=\"48.1173\" lon=\"11.5166667\"><ele>545.4</ele><name>CAMP1</name><cmt>by the lake</cmt></wpt>"
      "<wpt lat=\"-33.5\" lon=\"-70.25\"><ele>12</ele><name>WP2</name><cmt>two</cmt></wpt></gpx>\n"));
  std::string mag = dir + "/wpt.mag";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + gpx + "' -o magellan -F '" + mag + "'"), 0);
  std::istringstream lineas(quorv_test::ReadFileBytes(mag));
  std::string linea;
  std::vector<TBaliza> leidas;
  while (std::getline(lineas, linea)) {
    TNmeaSentence s;
    TErrorPr error;
    ASSERT_TRUE(s.Parse(linea.c_str(), error));
    if (s.First_Word != "PMGNWPL") continue;
    leidas.emplace_back();
    Read_PMGNWPL(s, leidas.back());
  }
  ASSERT_EQ(leidas.size(), 2u);
  EXPECT_STREQ(leidas[0].nom.c_str(), "CAMP1");
  EXPECT_STREQ(leidas[0].descripcion.c_str(), "by the lake");
  EXPECT_NEAR(Lat(leidas[0].posicion), 48.1173, 1e-6);
  // The sentence carries whole metres, so the 545.4 of the GPX returns as 545.
  EXPECT_NEAR(leidas[0].posicion.altitud, 545.0, 1e-3);
  EXPECT_NEAR(Lon(leidas[1].posicion), -70.25, 1e-6);

  // Ours back through the peer.
  std::string nuestras;
  for (auto const& b : leidas) {
    TNmeaSentence w;
    Write_PMGNWPL(w, b);
    DString t;
    w.Compose(t);
    nuestras += t.c_str();
  }
  std::string trk;
  // Steps of 61 seconds move seconds and minutes together: 09:08:07, 09:09:08 and 09:10:09.
  double const inicio = TTempsUTC(2005, 7, 4, 9, 8, 7).Unix_Seconds();
  for (int i = 0; i < 3; ++i) {
    TPuntVol p;
    // Longitude goes first. A step of 0.001 degree is 0.06 minute, which three decimals of a
    // minute hold exactly, so the 1e-6 tolerance can be met below.
    p.posicion.Set_Position(TPuntoGrados(2.25 + i * 0.001, -33.5 - i * 0.001));
    p.posicion.altitud = 10.0f + i;
    p.tiempo = inicio + 61.0 * i;
    TNmeaSentence w;
    Write_PMGNTRK(w, p);
    DString t;
    w.Compose(t);
    trk += t.c_str();
  }
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/ours.mag", nuestras));
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/ours_trk.mag", trk));
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -w -i magellan -f '" + dir + "/ours.mag' -o unicsv -F '" + dir +
                                   "/w.csv'"),
            0);
  auto w = Unicsv(dir + "/w.csv");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_NEAR(std::stod(w[0]["Latitude"]), 48.1173, 1e-6);
  EXPECT_NEAR(std::stod(w[1]["Longitude"]), -70.25, 1e-6);
  EXPECT_EQ(w[0]["Name"], "CAMP1");
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -t -i magellan -f '" + dir + "/ours_trk.mag' -o unicsv -F '" + dir +
                                   "/t.csv'"),
            0);
  auto t = Unicsv(dir + "/t.csv");
  ASSERT_EQ(t.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(std::stod(t[i]["Latitude"]), -33.5 - i * 0.001, 1e-6);
    EXPECT_NEAR(std::stod(t[i]["Longitude"]), 2.25 + i * 0.001, 1e-6);
    EXPECT_NEAR(std::stod(t[i]["Altitude"]), 10.0 + i, 1e-3);
    EXPECT_EQ(t[i]["Date"], "2005/07/04");
  }
  EXPECT_EQ(t[0]["Time"], "09:08:07");
  EXPECT_EQ(t[2]["Time"], "09:10:09");
}

// Our composed GSV and GSA groups: the satellites of our texts and our VDOP against gpsdecode's SKY.
TEST(NmeaPeers, SatelliteGroupsAsGpsdecodeSeesThem) {
  Requiere("gpsdecode");
  std::string dir = quorv_test::TempDir();
  // The first element is the sentence word without its dollar sign; Compose adds that, the
  // checksum and the line end.
  auto frase = [](std::vector<std::string> const& campos) {
    TNmeaSentence s;
    for (auto const& c : campos) s.Add_Field(c.c_str());
    DString t;
    s.Compose(t);
    return std::string(t.c_str());
  };
  std::string flujo;
  // Three epochs one second apart, 101530 to 101532, repeat the same sky; the last SKY report is
  // the one compared.
  for (int ciclo = 0; ciclo < 3; ++ciclo) {
    std::string hora = "1015" + std::to_string(30 + ciclo) + ".00";
    flujo += frase({"GPRMC", hora, "A", "4807.038", "N", "01131.000", "E", "0.5", "10.0", "230524", "", ""});
    flujo += frase({"GPGGA", hora, "4807.038", "N", "01131.000", "E", "1", "08", "0.9", "545.4", "M", "46.9", "M",
                    "", ""});
    // Twelve satellite slots, five filled and seven empty, stand before PDOP, HDOP and VDOP. The
    // empty ones must be sent, because the DOPs are found by position.
    flujo += frase({"GPGSA", "A", "3", "04", "05", "09", "12", "24", "", "", "", "", "", "", "", "2.5", "1.3", "2.1"});
    // Six satellites need two messages, four and then two, in groups of number, elevation, azimuth
    // and signal. Satellite 30 has no signal value and is not in the GSA, so it exercises both
    // cases.
    flujo += frase({"GPGSV", "2", "1", "06", "04", "40", "083", "46", "05", "17", "308", "41", "09", "07", "344",
                    "39", "12", "77", "150", "43"});
    flujo += frase({"GPGSV", "2", "2", "06", "24", "30", "200", "35", "30", "10", "020", ""});
  }
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/sky.nmea", flujo));
  std::string salida = dir + "/sky.csv";
  // Prints the VDOP alone on the first line, then one row per satellite, with 0 for a missing
  // signal. If no SKY is found, last stays None, the script fails and the ASSERT on its status
  // ends the test.
  std::string orden = "gpsdecode < '" + dir +
                      "/sky.nmea' | /usr/bin/python3 -c 'import json,sys\n"
                      "last=None\n"
                      "for l in sys.stdin:\n"
                      "  o=json.loads(l)\n"
                      "  if o.get(\"class\")==\"SKY\" and o.get(\"satellites\"): last=o\n"
                      "print(last[\"vdop\"])\n"
                      "for v in last[\"satellites\"]:\n"
                      "  print(\"%d,%g,%g,%g,%d\" % (v[\"PRN\"],v[\"el\"],v[\"az\"],v.get(\"ss\",0),v[\"used\"]))' > '" +
                      salida + "'";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0);
  auto sky = Filas_CSV(quorv_test::ReadFileBytes(salida), false);
  ASSERT_GE(sky.size(), 2u);

  TEstadoNmea estado;
  TDatosGPSActual fix;
  int32_t sin_posicion = 0;
  TConfigPuerto entrada;
  TConfigComm ajustes;
  TErrorPr error;
  std::istringstream lineas(flujo);
  std::string linea;
  while (std::getline(lineas, linea)) {
    Dispatch_Terminal_Sentence(estado, linea.c_str(), fix, sin_posicion, entrada, error, ajustes);
  }
  EXPECT_NEAR(fix.VDOP, std::stod(sky[0][0]), 1e-6);
  // The satellites our texts hold: four per GSV, used when the GSA lists them.
  std::vector<std::string> usados;
  {
    TNmeaSentence g;
    ASSERT_TRUE(g.Parse(fix.GSA_Text.c_str(), error));
    // Fields 3 to 14 are the twelve slots. Going through atoi turns "04" into "4", the form in
    // which gpsdecode's PRN is printed.
    for (int i = 3; i <= 14; ++i) {
      if (!g.Field(i).is_null()) usados.push_back(std::to_string(g.Field(i).atoi()));
    }
  }
  std::vector<std::string> nuestros;
  std::string gsv = fix.GSV_Text.c_str();
  std::size_t p = 0;
  while ((p = gsv.find('$', p)) != std::string::npos) {
    // Each sentence as the reader cut it, up to the next "$".
    std::size_t fin = gsv.find('$', p + 1);
    TNmeaSentence g;
    ASSERT_TRUE(g.Parse(gsv.substr(p, fin == std::string::npos ? std::string::npos : fin - p).c_str(), error));
    EXPECT_TRUE(g.Checksum_Ok);
    for (int i = 4; i + 3 <= g.Field_Count(); i += 4) {
      std::string prn = std::to_string(g.Field(i).atoi());
      char fila[80];
      // %g drops the leading zero of 083. The first satellite gives 4,40,83,46,1 and the one
      // without a signal 30,10,20,0,0.
      std::snprintf(fila, sizeof fila, "%s,%g,%g,%g,%d", prn.c_str(), g.Field(i + 1).atof(false),
                    g.Field(i + 2).atof(false), g.Field(i + 3).atof(false),
                    std::find(usados.begin(), usados.end(), prn) != usados.end() ? 1 : 0);
      nuestros.push_back(fila);
    }
    p = fin == std::string::npos ? gsv.size() : fin;
  }
  // Row 0 of sky is the VDOP, hence the minus one here and the shifted index below. The satellites
  // must also come in the same order.
  ASSERT_EQ(nuestros.size(), sky.size() - 1) << gsv;
  for (std::size_t i = 1; i < sky.size(); ++i) {
    std::string suya;
    for (std::size_t c = 0; c < sky[i].size(); ++c) suya += (c ? "," : "") + sky[i][c];
    EXPECT_EQ(nuestros[i - 1], suya);
  }
}

// gpsbabel's Magellan routes and tracks (it writes one kind per run) through our readers.
TEST(NmeaPeers, GpsbabelMagellanRoutesAndTracks) {
  Requiere("gpsbabel");
  std::string dir = quorv_test::TempDir();
  std::string gpx = dir + "/rt.gpx";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      gpx,
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
      "<rte><name>R1</name><rtept lat=\"48.1173\" lon=\"11.5166667\"><name>CAMP1</name></rtept>"
      "<rtept lat=\"-33.5\" lon=\"-70.25\"><name>WP2</name></rtept></rte>"
      "<trk><name>T1</name><trkseg>"
      "<trkpt lat=\"48.1173\" lon=\"11.5166667\"><ele>545.4</ele><time>2024-05-23T10:15:30Z</time></trkpt>"
      "<trkpt lat=\"-33.5\" lon=\"-70.25\"><ele>12</ele><time>2009-01-02T23:59:58.500Z</time></trkpt>"
      "</trkseg></trk></gpx>\n"));
  // Runs gpsbabel once for the given selection, -r or -t, and returns the lines of the file it
  // wrote.
  auto lineas_de = [&](char const* seleccion, char const* nombre) {
    std::string salida = dir + "/" + nombre;
    EXPECT_EQ(quorv_test::RunCommand(std::string("gpsbabel ") + seleccion + " -i gpx -f '" + gpx +
                                     "' -o magellan -F '" + salida + "'"),
              0);
    std::vector<std::string> lineas;
    std::istringstream in(quorv_test::ReadFileBytes(salida));
    std::string l;
    while (std::getline(in, l)) lineas.push_back(l);
    return lineas;
  };
  // recibidas collects the waypoints and ruta the route built from them. A PMGNRTE only names its
  // waypoints, so their PMGNWPL lines have to come earlier in the file.
  TBalizas recibidas;
  TBalizas ruta;
  int32_t mensajes = 0, numero = 0;
  for (auto const& l : lineas_de("-r", "r.mag")) {
    TNmeaSentence s;
    TErrorPr error;
    ASSERT_TRUE(s.Parse(l.c_str(), error));
    EXPECT_TRUE(s.Checksum_Ok);
    if (s.First_Word == "PMGNWPL") {
      TBaliza* b = new TBaliza();
      Read_PMGNWPL(s, *b);
      recibidas.Insert_Waypoint(b, -1, false);
    } else if (s.First_Word == "PMGNRTE") {
      // false selects the form where the route name follows the "c" directly, with no route number
      // between them.
      Read_PMGNRTE(s, recibidas, ruta, false, mensajes, numero);
    }
  }
  EXPECT_EQ(mensajes, 1);
  ASSERT_EQ(ruta.Numero(), 2);
  EXPECT_STREQ(ruta.Waypoint(0).nom.c_str(), "CAMP1");
  EXPECT_STREQ(ruta.Waypoint(1).nom.c_str(), "WP2");
  EXPECT_NEAR(Lon(ruta.Waypoint(1).posicion), -70.25, 1e-6);

  std::vector<TPuntVol> puntos;
  for (auto const& l : lineas_de("-t", "t.mag")) {
    TNmeaSentence s;
    TErrorPr error;
    ASSERT_TRUE(s.Parse(l.c_str(), error));
    if (s.First_Word != "PMGNTRK") continue;
    puntos.emplace_back();
    Read_PMGNTRK(s, puntos.back());
  }
  ASSERT_EQ(puntos.size(), 2u);
  EXPECT_NEAR(Lat(puntos[0].posicion), 48.1173, 1e-6);
  EXPECT_NEAR(puntos[0].posicion.altitud, 545.0, 1e-3);
  EXPECT_NEAR(puntos[0].tiempo, TTempsUTC(2024, 5, 23, 10, 15, 30).Unix_Seconds(), 1e-3);
  // The half second is added outside TTempsUTC; fraction and date must both survive the sentence.
  EXPECT_NEAR(puntos[1].tiempo, TTempsUTC(2009, 1, 2, 23, 59, 58).Unix_Seconds() + 0.5, 1e-3);
}

}  // namespace
