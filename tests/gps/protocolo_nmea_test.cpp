// The NMEA protocol: detection, the uploads and the senders, and the real-time reading against
// gpsdecode on a stream that gpsbabel writes.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/thread_zkv.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocolo_sirf.h"
#include "engine/gps/protocolo_aprs.h"
#include "engine/gps/protocolo_magellan.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/par_socat.h"
#include "tests/gps/sentencias_nmea.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Con_Checksum;
using quorv_test::EventoGPSDoble;
using quorv_test::MensajeGPS;
using quorv_test::ParSocat;

constexpr int kCom = 5;
// The index that Open takes is one less than the number given to ParSocat, so 5 becomes 4 here;
// the two-port test at the end pairs 5 and 6 with 4 and 5 in the same way.
constexpr int32_t kId = kCom - 1;
// Radians per degree: gpsdecode reports its track in degrees, while the engine's Course is
// compared in radians.
constexpr double kRad = 3.14159265358979323846 / 180.0;
// The engine's compact point keeps angles in units of 360/2^31 degree, truncated.
constexpr double kUnidad = 1.6763806343078613e-7;

// `command -v` exits with 0 only if the shell finds the tool, so a missing peer is a test failure
// and not a silent skip.
void Requiere(char const* herramienta) {
  std::string orden = std::string("command -v ") + herramienta + " >/dev/null 2>&1";
  ASSERT_EQ(quorv_test::RunCommand(orden), 0) << "peer tool missing: " << herramienta;
}

// Splits at every comma and knows nothing of quotes. Empty fields in the middle are kept, so
// positions still match the columns, but an empty field after the last comma is lost: "a,,b" gives
// three fields and "a,b," gives two. Callers must check the size before they index.
std::vector<std::string> Campos(std::string const& linea) {
  std::vector<std::string> campos;
  std::string campo;
  std::istringstream l(linea);
  while (std::getline(l, campo, ',')) campos.push_back(campo);
  return campos;
}

// The pauses the uploads asked for; the hook may set the cancel flag after some of them.
std::vector<uint32_t> g_pausas;
// Borrowed pointer to a flag that lives in the running test; while it is null, Pausa_Prueba only
// records.
std::atomic<int32_t>* g_stop_tras = nullptr;
std::size_t g_pausas_hasta_stop = 0;

// Stands in for the real sleep, so the uploads run without waiting. The pause is recorded before
// the count is compared, so a threshold of 1 raises the flag during the very first pause.
void Pausa_Prueba(uint32_t ms) {
  g_pausas.push_back(ms);
  if (g_stop_tras != nullptr && g_pausas.size() >= g_pausas_hasta_stop) *g_stop_tras = 1;
}

// Keeps the pause hook installed for one scope. Two of these must not overlap, because the state
// is global and the first destructor would take the hook away from the other; that is why the
// uploads below put the first one in its own block. The recorded pauses survive the destructor and
// are cleared by the next constructor.
class PausasPrueba {
 public:
  explicit PausasPrueba(std::atomic<int32_t>* stop = nullptr, std::size_t tras = 0) {
    g_pausas.clear();
    g_stop_tras = stop;
    g_pausas_hasta_stop = tras;
    Set_Upload_Sleep_For_Tests(Pausa_Prueba);
  }
  ~PausasPrueba() {
    Set_Upload_Sleep_For_Tests(nullptr);
    g_stop_tras = nullptr;
  }
};

struct Identificacion {
  bool ok;
  DString nombre;
  TErrorPr error;
};

// Runs one identification and gathers what Identify leaves in its reference arguments; the product
// number is dropped. `seguir` is the keep-trying switch, with which a port is named without being
// probed.
Identificacion Identifica(TProtocoloNMEA& nmea, TPuertoCom& port, bool seguir) {
  Identificacion r;
  int32_t producto = 0;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  r.ok = nmea.Identify(nullptr, r.nombre, port, producto, nullptr, seguir, textos, 14, r.error);
  return r;
}

// The slots in which the line and SiRF protocols differ from the base.
TEST(LineAndSirfSlots, AnswerAsTheirTable) {
  TProtocoloNMEA nmea;
  TProtocolo_Kenwood_Nmea kenwood;
  TProtocolo_MLR_Nmea mlr;
  TProtocolo_Sirf sirf;
  TPuertoCom port;
  // One row of expected answers for a protocol, which it only borrows. `velocidades` true stands
  // for the common list of six rates from 4800 to 115200.
  struct Fila {
    TProtocolo* p;
    bool real_time, upload_wpt, cap45;
    int32_t max_fallos;
    bool flag1, flag2;
    bool velocidades;
  };
  // The line protocols answer with the largest int32_t, 2147483647, as their failure limit,
  // whereas SiRF is expected to answer -1.
  int32_t const sin_limite = std::numeric_limits<int32_t>::max();
  Fila const filas[] = {
      {&nmea, true, true, false, sin_limite, true, true, true},
      {&kenwood, true, false, false, sin_limite, true, false, true},
      {&mlr, true, true, false, sin_limite, true, false, false},
      {&sirf, true, false, true, -1, false, false, true},
  };
  for (Fila const& f : filas) {
    SCOPED_TRACE(f.p->Name.c_str());
    EXPECT_EQ(f.p->Has_Real_Time(), f.real_time);
    EXPECT_EQ(f.p->Can_Read_Time(), f.real_time);
    EXPECT_EQ(f.p->Can_Upload_Waypoints(), f.upload_wpt);
    EXPECT_EQ(f.p->Capability_45(), f.cap45);
    EXPECT_EQ(f.p->Get_Max_Read_Failures(), f.max_fallos);
    // Both flags start as the opposite of what is expected, so a Get_NMEA_Flags that left one of
    // them untouched would be caught. For SiRF, which expects false twice, both start as true.
    bool a = !f.flag1, b = !f.flag2;
    f.p->Get_NMEA_Flags(a, b);
    EXPECT_EQ(a, f.flag1);
    EXPECT_EQ(b, f.flag2);
    std::vector<int32_t> v;
    int32_t defecto = 0;
    DString texto;
    f.p->Get_Baud_Rates(v, defecto, texto);
    if (f.velocidades) {
      EXPECT_EQ(v, (std::vector<int32_t>{4800, 9600, 19200, 38400, 57600, 115200}));
      EXPECT_EQ(defecto, 4800);
    } else if (f.p == &mlr) {
      // The MLR receivers talk at 4800 only.
      EXPECT_EQ(v, (std::vector<int32_t>{4800}));
      EXPECT_EQ(defecto, 4800);
    } else {
      EXPECT_TRUE(v.empty());
    }
    TDatosGPSActual fix;
    // Only the SiRF row gets here: it must refuse to send a point, and the port it is given was
    // never opened.
    if (f.p != &nmea && f.p != &kenwood && f.p != &mlr) { EXPECT_FALSE(f.p->Envia_Punto(port, fix, 0)); }
  }
  // MLR forces its single rate, while -1 is the answer of the protocols that force none.
  EXPECT_EQ(mlr.Forced_Baud_Rate(port, 14), 4800);
  EXPECT_EQ(nmea.Forced_Baud_Rate(port, 14), -1);
  EXPECT_EQ(sirf.Forced_Baud_Rate(port, 14), -1);
  TBalizas ruta;
  // The plain NMEA protocol refuses routes by throwing, even with an empty list and an unopened
  // port; returning normally is the failure, hence ADD_FAILURE after the call.
  try {
    nmea.Upload_Routes(nullptr, ruta, port, nullptr);
    ADD_FAILURE() << "routes upload";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Message.c_str(), "NOP");
    EXPECT_FALSE(e.Retryable);
  }
  // SiRF takes the same call without an exception; one thrown here would escape and fail the test.
  sirf.Upload_Routes(nullptr, ruta, port, nullptr);
}

TEST(NmeaIdentify, FixedPortGsvOnlyAndOtherSentences) {
  TProtocoloNMEA nmea;
  // Keep-trying: no probe, so even a port that was never opened is named.
  TPuertoCom cerrado;
  Identificacion r = Identifica(nmea, cerrado, true);
  EXPECT_TRUE(r.ok);
  EXPECT_STREQ(r.nombre.c_str(), "NMEA");

  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  struct Caso {
    char const* cuerpo;
    bool detectado;
  };
  // One GSV sentence is enough to be recognised as NMEA, while ZDA and GSA are not, although all
  // three carry a good checksum.
  Caso const casos[] = {
      {"GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00", true},
      {"GPZDA,201530.00,04,07,2002,00,00", false},
      {"GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1", false},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.cuerpo);
    // Identify purges the port first: the receiver's sentences come after.
    std::string linea = Con_Checksum(c.cuerpo);
    // Identify blocks this thread, so the sentences must come from another one. The 150 ms leave
    // time for the purge to happen first; sentences written earlier would be thrown away with it.
    std::thread receptor([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      for (int i = 0; i < 6; ++i) par.Escribe_Par(linea);
    });
    r = Identifica(nmea, port, false);
    // The join must come before the clean-up below, or late sentences would leak into the next
    // case, and before `linea`, which the thread holds by reference, goes out of scope.
    receptor.join();
    EXPECT_EQ(r.ok, c.detectado);
    if (c.detectado) {
      EXPECT_STREQ(r.nombre.c_str(), "NMEA");
    } else {
      EXPECT_STREQ(r.error.Message.c_str(), "Error in NMEA sentence received");
      EXPECT_TRUE(r.error.Retryable);
    }
    // The cases share one port, so the buffered text and its length are reset together, and the
    // far end is read to discard anything sent during this case.
    port.Pending.Empty();
    port.Pending_Length = 0;
    par.Lee_Par(1 << 20, 50);
  }
}

TEST(NmeaUpload, WaypointsOneWplEachReadBackByGpsbabel) {
  Requiere("gpsbabel");
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  TProtocoloNMEA nmea;
  EventoGPSDoble evento;
  struct Punto {
    char const* nombre;
    double lat, lon;
  };
  // SOUTH has both coordinates negative, so the southern and western hemispheres are covered too.
  Punto const puntos[] = {{"HOME", 41.3851, 2.1734}, {"PEAK", 42.5063, 1.5218}, {"SOUTH", -33.8688, -151.2093}};
  TBalizas lista;
  for (Punto const& p : puntos) {
    TBaliza* b = lista.New_Waypoint();
    b->nom = p.nombre;
    // TPuntoGrados takes the longitude first, the reverse of the order in Punto.
    b->posicion.Set_Position(TPuntoGrados(p.lon, p.lat));
  }
  {
    PausasPrueba pausas;
    nmea.Upload_Waypoints(&evento, lista, port, nullptr);
    // One pause of 500 ms follows each waypoint, the last included, so three waypoints give three
    // entries.
    EXPECT_EQ(g_pausas, (std::vector<uint32_t>{500, 500, 500}));
  }
  std::vector<MensajeGPS> m = evento.Take_All();
  // One range message carrying the number of waypoints, then one step message per waypoint.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].message, kMensajeRangoProgreso);
  EXPECT_EQ(m[0].w_param, 3u);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(m[i].message, kMensajePasoProgreso);
    EXPECT_EQ(m[i].w_param, 2u);
  }
  std::string recibido = par.Lee_Par(1 << 16, 500);
  std::string dir = quorv_test::TempDir();
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/subida.nmea", recibido));
  std::string csv = dir + "/subida.csv";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -w -i nmea -f '" + dir + "/subida.nmea' -o unicsv -F '" + csv + "'"), 0);
  std::istringstream filas(quorv_test::ReadFileBytes(csv));
  std::string linea;
  std::getline(filas, linea);
  // Values are looked up by header name, so the order of gpsbabel's columns and any extra ones do
  // not matter.
  std::vector<std::string> cabecera = Campos(linea);
  std::size_t n = 0;
  while (std::getline(filas, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    std::vector<std::string> f = Campos(linea);
    // Must be fatal, since an extra row would index past the end of `puntos` just below.
    ASSERT_LT(n, std::size(puntos));
    std::map<std::string, std::string> fila;
    for (std::size_t c = 0; c < cabecera.size() && c < f.size(); ++c) {
      std::string v = f[c];
      // Campos leaves the quotes in place: "HOME" with its quotes has six characters, and
      // substr(1, 4) takes the name out.
      if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
      std::string k = cabecera[c];
      // The header line was not trimmed, so its last name may still end in a carriage return and
      // would then never match a lookup.
      if (!k.empty() && k.back() == '\r') k.pop_back();
      fila[k] = v;
    }
    EXPECT_EQ(fila["Name"], puntos[n].nombre);
    EXPECT_NEAR(std::stod(fila["Latitude"]), puntos[n].lat, 1e-5);
    EXPECT_NEAR(std::stod(fila["Longitude"]), puntos[n].lon, 1e-5);
    ++n;
  }
  // Without this count, an empty conversion would pass, as the loop above would check nothing.
  EXPECT_EQ(n, std::size(puntos));

  // The cancel flag after the first waypoint: text 8, not retryable, nothing more sent.
  std::atomic<int32_t> stop{0};
  // A threshold of 1 raises the flag in the pause after the first waypoint. The object is declared
  // after `stop`, so it is destroyed first and the hook never points at a dead flag.
  PausasPrueba pausas(&stop, 1);
  try {
    nmea.Upload_Waypoints(&evento, lista, port, &stop);
    ADD_FAILURE() << "not cancelled";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
    EXPECT_FALSE(e.Retryable);
  }
  std::string enviado = par.Lee_Par(1 << 16, 300);
  // The first sentence starts at position 0, and a search from position 1 finds no second one.
  EXPECT_EQ(enviado.find("$GPWPL"), 0u);
  EXPECT_EQ(enviado.find("$GPWPL", 1), std::string::npos);
}

TEST(NmeaUpload, TrackPointsAsGgaPacedAndCancelledDuringThePause) {
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  TProtocoloNMEA nmea;
  EventoGPSDoble evento;
  TListaVolGPS tracks(2, 2, true);
  auto* track = new TVolGPS(nullptr);
  double const lats[] = {48.1173, 48.1180, 48.1190};
  for (int i = 0; i < 3; ++i) {
    auto* p = new TPuntVol;
    p->posicion.Set_Position(TPuntoGrados(11.5166667, lats[i]));
    p->posicion.altitud = 500.0f + i;
    p->tiempo = 1716459330.0 + i;  // 2024-05-23 10:15:30 UTC
    track->Add_Point(p, -1, false);
  }
  tracks.Insert(track);
  {
    PausasPrueba pausas;
    nmea.Upload_Tracks(&evento, tracks, port, nullptr);
    // 2000 ms after every point, in steps of 100 ms that look at the cancel flag.
    EXPECT_EQ(g_pausas, std::vector<uint32_t>(60, 100));
  }
  std::vector<MensajeGPS> m = evento.Take_All();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].message, kMensajeRangoProgreso);
  EXPECT_EQ(m[0].w_param, 3u);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(m[i].message, kMensajePasoProgreso);
    EXPECT_EQ(m[i].w_param, 2u);
    // The step messages carry the zero-based index of the point in l_param.
    EXPECT_EQ(m[i].l_param, i - 1);
  }
  std::istringstream lineas(par.Lee_Par(1 << 16, 500));
  std::string linea;
  int n = 0;
  while (std::getline(lineas, linea)) {
    std::vector<std::string> f = Campos(linea);
    ASSERT_GE(f.size(), 10u);
    EXPECT_EQ(f[0], "$GPGGA");
    // Only hhmmss is compared, so decimals of a second may follow: the points are one second apart
    // and give 101530, 101531 and 101532.
    EXPECT_EQ(f[1].substr(0, 6), "10153" + std::to_string(n));
    EXPECT_NE(f[6], "0");  // marked valid
    ++n;
  }
  EXPECT_EQ(n, 3);

  // A cancel during the first pause: text 8, the second point never sent.
  std::atomic<int32_t> stop{0};
  // Five steps are 500 ms, well inside the first point's 2000 ms. The count of exactly 5 checked
  // below shows that the flag is looked at after each step and not just between points.
  PausasPrueba pausas(&stop, 5);
  try {
    nmea.Upload_Tracks(&evento, tracks, port, &stop);
    ADD_FAILURE() << "not cancelled";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  }
  EXPECT_EQ(g_pausas.size(), 5u);
  std::string enviado = par.Lee_Par(1 << 16, 300);
  EXPECT_EQ(enviado.find("$GPGGA"), 0u);
  EXPECT_EQ(enviado.find("$GPGGA", 1), std::string::npos);
}

TEST(NmeaEnviaPunto, NamedFixAsGgamElseGga) {
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, TConfigPuerto()));
  TProtocoloNMEA nmea;
  TDatosGPSActual fix;
  fix.Position.Set_Position(TPuntoGrados(2.1734, 41.3851));
  fix.Position_Valid = true;
  EXPECT_TRUE(nmea.Envia_Punto(port, fix, 0));
  fix.Name = "Target";
  EXPECT_TRUE(nmea.Envia_Punto(port, fix, 0));
  std::istringstream lineas(par.Lee_Par(1 << 16, 500));
  std::string a, b;
  std::getline(lineas, a);
  std::getline(lineas, b);
  // The comma in the prefix matters: "$GPGGAM" also begins with "$GPGGA", so without it the two
  // kinds of sentence could not be told apart.
  EXPECT_EQ(a.rfind("$GPGGA,", 0), 0u) << a;
  EXPECT_EQ(b.rfind("$GPGGAM,", 0), 0u) << b;
  EXPECT_NE(b.find("Target"), std::string::npos);
  // The sentences are whole: their checksums hold.
  for (std::string l : {a, b}) {
    TNmeaSentence s;
    TErrorPr error;
    // Parse and the checksum are checked apart, because the checksum result is reported in its own
    // field.
    ASSERT_TRUE(s.Parse(l.c_str(), error));
    EXPECT_TRUE(s.Checksum_Ok) << l;
  }
}

// Writes a time just as gpsdecode prints it, so that both sides can be matched by string. Seconds
// are rounded to whole milliseconds: 2.5 becomes 2500 and is written as 02.500.
std::string Iso_ms(TTemps const& t) {
  char texto[40];
  int ms = static_cast<int>(std::lround(t.seconds * 1000.0));
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour, t.minute,
                ms / 1000, ms % 1000);
  return texto;
}

TEST(NmeaRealTime, PacedStreamGivesGpsdecodesFixes) {
  Requiere("gpsbabel");
  Requiere("gpsdecode");
  std::string dir = quorv_test::TempDir();
  std::ostringstream g;
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><name>T</name><trkseg>\n";
  struct Punto {
    double lat, lon, ele;
    char const* tiempo;
    double rumbo, velocidad;
  };
  // The third point falls on a half second, which exercises fractional times, and the spacing is
  // uneven, so fixes can only be matched by their time.
  Punto const puntos[] = {
      {42.5063, 1.5218, 1023.5, "2025-03-02T08:00:00Z", 12.5, 1.5},
      {42.5070, 1.5225, 1030.25, "2025-03-02T08:00:01Z", 45.0, 2.25},
      {42.5081, 1.5230, 1041.0, "2025-03-02T08:00:02.500Z", 90.5, 3.0},
      {42.5090, 1.5240, 1044.75, "2025-03-02T08:00:04Z", 180.0, 10.5},
      {42.5100, 1.5250, 1050.0, "2025-03-02T08:00:05Z", 270.25, 0.25},
  };
  for (auto const& p : puntos) {
    // The stream's default of six significant digits is enough for these values: 42.5063 and
    // 1030.25 use all six.
    g << "<trkpt lat=\"" << p.lat << "\" lon=\"" << p.lon << "\"><ele>" << p.ele << "</ele><time>" << p.tiempo
      << "</time><course>" << p.rumbo << "</course><speed>" << p.velocidad
      << "</speed><fix>3d</fix><sat>8</sat><hdop>0.9</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/rt.gpx", g.str()));
  std::string babel = dir + "/rt_babel.nmea";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/rt.gpx' -o nmea -F '" + babel + "'"), 0);
  // A GSV group and a GSA after every RMC, as receivers send them.
  std::string flujo;
  std::istringstream babel_lineas(quorv_test::ReadFileBytes(babel));
  std::string linea;
  while (std::getline(babel_lineas, linea)) {
    if (linea.empty() || linea[0] != '$') continue;
    // getline has removed the line feed; this makes every sentence end in a carriage return and
    // line feed, whichever ending gpsbabel wrote.
    if (linea.back() != '\r') linea += '\r';
    flujo += linea + "\n";
    if (linea.rfind("$GPRMC", 0) == 0) {
      // The two GSV sentences describe five satellites, four and then one, and the GSA lists those
      // same five as used in a 3D fix.
      flujo += Con_Checksum("GPGSV,2,1,05,03,45,111,40,04,15,270,35,06,61,010,44,13,06,292,20");
      flujo += Con_Checksum("GPGSV,2,2,05,24,33,140,38");
      flujo += Con_Checksum("GPGSA,A,3,03,04,06,13,24,,,,,,,,1.8,0.9,1.5");
    }
  }
  std::string fichero = dir + "/rt.nmea";
  // gpsdecode reads from this file the same sentences that the port receives, so a difference
  // between the results comes from the decoding.
  ASSERT_TRUE(quorv_test::WriteFileBytes(fichero, flujo));

  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  TConfigPuerto entrada;
  // With the correction off, the altitude can be compared below with gpsdecode's altMSL.
  entrada.Geoid_Correction = false;
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, kId, 4800, entrada));
  TProtocoloNMEA nmea;
  // Feeds the port while the main thread reads, one sentence every 15 ms, putting back the line
  // feed that getline took.
  std::thread receptor([&] {
    std::istringstream l(flujo);
    std::string s;
    while (std::getline(l, s)) {
      par.Escribe_Par(s + "\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  });
  std::map<std::string, TDatosGPSActual> nuestras;
  TListaDatosGPS fixes;
  // There is no fixed number of reads: the first one that fails, once the sentences run out, ends
  // the loop. Fixes are keyed by time, so a later fix with the same time replaces the earlier one.
  for (;;) {
    TErrorPr error;
    if (!nmea.Pregunta_Datos_Actual(fixes, port, nullptr, 0, error, 0)) break;
    nuestras[Iso_ms(fixes[0].Time)] = fixes[0];
  }
  receptor.join();

  std::string salida = dir + "/rt_tpv.csv";
  // Turns each TPV report that has a latitude and a time into one comma-separated line: time, lat,
  // lon, altHAE, speed, track, mode, altMSL. A missing value becomes an empty field.
  ASSERT_EQ(quorv_test::RunCommand("gpsdecode < '" + fichero +
                                   "' | /usr/bin/python3 -c 'import json,sys\n"
                                   "for l in sys.stdin:\n"
                                   "  o=json.loads(l)\n"
                                   "  if o.get(\"class\")!=\"TPV\" or \"lat\" not in o or \"time\" not in o: continue\n"
                                   "  print(\",\".join(str(o.get(k,\"\")) for k in "
                                   "(\"time\",\"lat\",\"lon\",\"altHAE\",\"speed\",\"track\",\"mode\",\"altMSL\")))' > '" +
                                   salida + "'"),
            0);
  std::istringstream tpv(quorv_test::ReadFileBytes(salida));
  int comparadas = 0;
  while (std::getline(tpv, linea)) {
    std::vector<std::string> t = Campos(linea);
    // Seven and not eight, because Campos drops the last field when altMSL is empty; the mode, at
    // index 6, is still there.
    ASSERT_GE(t.size(), 7u) << linea;
    SCOPED_TRACE(t[0]);
    auto it = nuestras.find(t[0]);
    ASSERT_NE(it, nuestras.end());
    TDatosGPSActual const& f = it->second;
    TPuntoGrados p;
    f.Position.Get_Grados(p);
    // gpsdecode keeps the full decimals while the engine truncates to its unit, so the two may
    // differ by up to one unit.
    EXPECT_NEAR(p.lat, std::stod(t[1]), kUnidad);
    EXPECT_NEAR(p.lon, std::stod(t[2]), kUnidad);
    // altMSL is preferred; altHAE is used only when it is missing.
    std::string alt = t.size() > 7 && !t[7].empty() ? t[7] : t[3];
    if (!alt.empty()) { EXPECT_NEAR(f.Position.altitud, std::stod(alt), 1e-3); }
    if (!t[4].empty()) { EXPECT_NEAR(f.Speed, std::stod(t[4]), 5e-3); }
    if (!t[5].empty()) { EXPECT_NEAR(f.Course, std::stod(t[5]) * kRad, 1e-4); }
    // TPV modes 2 and 3 are the 2D and 3D fixes; any other mode means no valid position.
    EXPECT_EQ(f.Position_Valid, t[6] == "2" || t[6] == "3");
    ++comparadas;
  }
  // Guards against an empty gpsdecode output, which would leave the loop with nothing to compare;
  // one of the five points may be absent.
  EXPECT_GE(comparadas, 4);
}

// Two real-time readers on two ports share the one protocol object, taking turns under its lock as
// the readers do; the decoder state is theirs in common.
TEST(NmeaReadersThreads, TwoPortsShareOneProtocol) {
  ParSocat a(5), b(6);
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  TProtocoloNMEA nmea;
  constexpr int kLecturas = 12;
  std::atomic<bool> fin{false};
  // Both senders use the same time and satellites and differ only in latitude, so a fix that took
  // data from the other port shows up as a wrong latitude. 4807.038 is 48 + 7.038 / 60 = 48.1173
  // degrees.
  auto receptor = [&fin](ParSocat& par, char const* lat) {
    std::string gga = Con_Checksum(std::string("GPGGA,101530,") + lat + ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    std::string gsv = Con_Checksum("GPGSV,1,1,01,07,79,048,42");
    while (!fin) {
      par.Escribe_Par(gsv + gga);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  std::thread ra(receptor, std::ref(a), "4807.038");
  std::thread rb(receptor, std::ref(b), "4100.000");
  std::atomic<int> buenas[2] = {0, 0};
  // Each reader has its own port and list of fixes and shares only the protocol. If the port does
  // not open it returns early, its count stays at 0 and the final check fails.
  auto lector = [&](int i, double lat) {
    TPuertoCom port;
    if (!port.Open(4800, i == 0 ? 4 : 5, 4800, TConfigPuerto())) return;
    TListaDatosGPS fixes;
    for (int k = 0; k < kLecturas; ++k) {
      TErrorPr error;
      // Held for one whole read and released at the end of each pass, which lets the other reader
      // in between reads.
      TCriticalSectionLock lock(&nmea.Seccion, true);
      if (!nmea.Pregunta_Datos_Actual(fixes, port, nullptr, 0, error, 0)) continue;
      TPuntoGrados g;
      fixes[0].Position.Get_Grados(g);
      if (std::fabs(g.lat - lat) < 1e-5) ++buenas[i];
    }
  };
  std::thread la(lector, 0, 48.1173);
  std::thread lb(lector, 1, 41.0);
  la.join();
  lb.join();
  // The readers must finish before this is set, or the senders would stop while sentences are
  // still needed. The senders are then joined before the pairs and the flag they refer to are
  // destroyed.
  fin = true;
  ra.join();
  rb.join();
  // A failed read uses up one of the twelve passes, so equality means that every read succeeded
  // with its own port's latitude.
  EXPECT_EQ(buenas[0].load(), kLecturas);
  EXPECT_EQ(buenas[1].load(), kLecturas);
}

}  // namespace
