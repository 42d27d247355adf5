/*
 * Runs the Magellan protocol against a scripted receiver and checks both ends of the link: the
 * objects the engine builds and the sentences the receiver got. Sample sentences are made by
 * gpsbabel from one GPX file, and uploads are decoded by gpsbabel again, so the expected data do
 * not come from the engine. A typical test fills the receiver's script, keyed by command word,
 * lets Prepara start the receiver and open the port, runs one operation and compares.
 * Identification reports failure through its result and a filled TErrorPr, while transfers throw
 * one. The last group goes through TCommGPS and the global port configuration instead of a port of
 * its own.
 */
#include "engine/gps/protocolo_magellan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/thread_comm.h"
#include "engine/facade/config.h"
#include "engine/gps/nmea_sentence.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/simbolos_garmin.h"
#include "engine/tracks/vol_gps.h"
#include "tests/gps/dialogo_host_doble.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/receptor_magellan.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReceptorMagellan;
using quorv_test::Sentencia_Magellan;

// The receiver takes the COM number and the port takes an id one lower, so 7 pairs with 6. Tests
// that need a receiver of their own add an offset to kCom to stay clear of this pair, and must
// keep the same difference of one.
constexpr int kCom = 7;
constexpr int32_t kId = kCom - 1;

// Takes the requested pause and returns at once, so uploads do not wait between sentences.
void Sin_Pausa(uint32_t) {}

// Keeps the pause hook installed for as long as the object lives. The hook is set through a free
// function and would outlast the test, so the destructor clears it with a null pointer.
class SinPausas {
 public:
  SinPausas() { Set_Upload_Sleep_For_Tests(Sin_Pausa); }
  ~SinPausas() { Set_Upload_Sleep_For_Tests(nullptr); }
};

// A missing tool is a failure with the tool's name in it, not a skipped test.
void Requiere(char const* herramienta) {
  ASSERT_TRUE(quorv_test::HavePeer(herramienta)) << "peer tool missing: " << herramienta;
}

std::string Fixture_Gpx() { return std::string(QUORV_FIXTURES_DIR) + "/gps/magellan.gpx"; }

// The sentences gpsbabel writes for the fixture: "-w", "-r" or "-t".
std::vector<std::string> Gpsbabel_Magellan(char const* tipo) {
  // The option is part of the file name, so waypoints, routes and tracks go to different files:
  // "-w" gives "/mag-w.txt".
  std::string salida = quorv_test::TempDir() + "/mag" + tipo + ".txt";
  std::string orden = std::string("gpsbabel ") + tipo + " -i gpx -f '" + Fixture_Gpx() + "' -o magellan -F '" +
                      salida + "'";
  // This has to be an EXPECT: gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns a vector. After a failure the callers still get whatever lines can be
  // read.
  EXPECT_EQ(quorv_test::RunCommand(orden), 0) << orden;
  return quorv_test::Lineas_Fichero(salida);
}

// Adds the sentence that closes a transfer. The list is taken by value, so the caller's own copy
// is left without it. Three waypoints become four sentences, which is where the acknowledgement
// counts below come from.
std::vector<std::string> Con_Fin(std::vector<std::string> v) {
  v.push_back(Sentencia_Magellan("PMGNCMD,END"));
  return v;
}

// What gpsbabel reads back from a GPX it wrote: waypoints or track points as (lat, lon, ele, name).
struct PuntoGpx {
  double lat, lon;
  // Raw XML between the opening and closing tags. The tests search it for a name or a time instead
  // of parsing it.
  std::string resto;
};
// Collects the points with one regular expression, not an XML parser, so it relies on lat coming
// before lon with a single space between them. A file that cannot be read gives an empty text and
// so an empty list; callers check the size before they index.
std::vector<PuntoGpx> Lee_Gpx(std::string const& fichero, char const* etiqueta) {
  std::ifstream f(fichero);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string texto = ss.str();
  std::vector<PuntoGpx> r;
  // The class [\s\S] also matches line breaks, which a dot does not in this regex grammar. The
  // lazy *? stops at the first closing tag; a greedy one would swallow all points up to the last
  // tag as one match.
  std::regex re(std::string("<") + etiqueta + " lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">([\\s\\S]*?)</" + etiqueta + ">");
  for (auto it = std::sregex_iterator(texto.begin(), texto.end(), re); it != std::sregex_iterator(); ++it) {
    r.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
  }
  return r;
}

struct Fixture {
  char const* nombre;
  char const* comentario;
  double lat, lon;
  float alt;
};
// The waypoints expected from the GPX, in its order, because downloads are compared index by
// index. The upload test sends these same three, so a change here has to be made in the GPX file
// too.
Fixture const kWaypoints[] = {
    {"VELLA", "Andorra la Vella", 42.506301, 1.521800, 1023},
    {"PASCAS", "Pas de la Casa", 42.544700, 1.733300, 2040},
    {"MONACO", "Monaco Ville", 43.738400, 7.424600, 65},
};

// Get_Position fills longitude first and latitude second. Lat and Lon keep that order in one
// place, since two swapped doubles would still compile.
double Lat(TPuntoCoord const& p) {
  double lon = 0, lat = 0;
  p.Get_Position(lon, lat);
  return lat;
}
double Lon(TPuntoCoord const& p) {
  double lon = 0, lat = 0;
  p.Get_Position(lon, lat);
  return lon;
}

// A receiver that answers the fixture's data, and a port opened on it.
class MagellanLink : public ::testing::Test {
 protected:
  // The receiver is started first because the port is opened on it. The flag goes to the receiver
  // unchanged; the identification test is the one that leaves it at true.
  void Prepara(bool ack_all = true) {
    rx_.ack_all = ack_all;
    ASSERT_TRUE(rx_.Start());
    ASSERT_TRUE(port_.Open(4800, kId, 4800, TConfigPuerto()));
  }
  // Picks the status texts out of the messages posted so far and drops the other kinds. The text
  // travels as an address in w_param, so it is copied into a string here.
  std::vector<std::string> Textos_Estado() {
    std::vector<std::string> r;
    for (auto const& m : post_.Take_All()) {
      if (m.message == kMensajeTextoEstado) r.push_back(reinterpret_cast<char const*>(m.w_param));
    }
    return r;
  }
  // Members are destroyed in reverse order: the port goes before the receiver it is connected to,
  // and the pause hook goes last, after everything that might still use it.
  SinPausas sin_pausas_;
  ReceptorMagellan rx_{kCom};
  TPuertoCom port_;
  TProtocoloMagellan mag_;
  quorv_test::EventoGPSDoble post_;
};

// ---- The fake checked by an outside host ----

TEST(MagellanFake, GpsbabelReadsTheFixtureFromIt) {
  Requiere("gpsbabel");
  // gpsbabel plays the host here and no protocol object of the engine takes part. A mistake shared
  // by the fake and the engine would pass the other tests, but an independent program would
  // stumble over it.
  ReceptorMagellan rx(kCom + 1);
  rx.script["VERSION"] = {Sentencia_Magellan("PMGNVER,19,1.00,FAKE")};
  rx.script["WAYPOINT"] = Con_Fin(Gpsbabel_Magellan("-w"));
  rx.script["TRACK"] = Con_Fin(Gpsbabel_Magellan("-t"));
  ASSERT_TRUE(rx.Start());
  std::string wpt = quorv_test::TempDir() + "/host_w.gpx";
  std::string trk = quorv_test::TempDir() + "/host_t.gpx";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -w -i magellan -f " + rx.Device() + " -o gpx -F '" + wpt + "'"), 0);
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -t -i magellan -f " + rx.Device() + " -o gpx -F '" + trk + "'"), 0);
  std::vector<PuntoGpx> w = Lee_Gpx(wpt, "wpt");
  ASSERT_EQ(w.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // 1e-5 degrees is about 1.1 m along a meridian.
    EXPECT_NEAR(w[i].lat, kWaypoints[i].lat, 1e-5);
    EXPECT_NEAR(w[i].lon, kWaypoints[i].lon, 1e-5);
    EXPECT_NE(w[i].resto.find(std::string("<name>") + kWaypoints[i].nombre + "</name>"), std::string::npos);
  }
  std::vector<PuntoGpx> t = Lee_Gpx(trk, "trkpt");
  ASSERT_EQ(t.size(), 3u);
  // The third point is the one checked because its time, 10:20:01, is the one with seconds other
  // than zero.
  EXPECT_NEAR(t[2].lat, 42.502, 1e-5);
  EXPECT_NEAR(t[2].lon, 1.502, 1e-5);
  EXPECT_NE(t[2].resto.find("2024-03-05T10:20:01"), std::string::npos);
}

// ---- Identify ----

TEST_F(MagellanLink, IdentifyNamesTheDeviceAndAcknowledges) {
  // The reply's last two fields make the device name, "1.00 FAKE"; the leading 19 does not appear
  // in it.
  rx_.script["VERSION"] = {Sentencia_Magellan("PMGNVER,19,1.00,FAKE")};
  Prepara();
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  // Places for further texts. They stay null because this test wants the name alone.
  DString* textos[3] = {nullptr, nullptr, nullptr};
  ASSERT_TRUE(mag_.ConectaP(nullptr, port_, nombre, nullptr, codigo, 4, textos, false, error)) << error.Message.c_str();
  EXPECT_STREQ(nombre.c_str(), "1.00 FAKE");
  // The receiver works on its own side of the link, so the last sentence written may still be on
  // its way when ConectaP returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<std::string> r = rx_.Received();
  // At least four lines: STOP, HANDON, VERSION and the acknowledgement of the reply.
  ASSERT_GE(r.size(), 4u);
  // The full line is rebuilt from its own checksum, which also shows that received lines are kept
  // without their line end.
  EXPECT_EQ(r[0], "$PMGNCMD,STOP*" + quorv_test::Checksum_De(r[0]));
  EXPECT_EQ(r[1].substr(0, 15), "$PMGNCMD,HANDON");
  EXPECT_EQ(r[2].substr(0, 16), "$PMGNCMD,VERSION");
  // An acknowledgement carries the checksum of the sentence it answers, so the expected one is
  // taken from the scripted reply itself.
  std::string cs = quorv_test::Checksum_De(Sentencia_Magellan("PMGNVER,19,1.00,FAKE"));
  EXPECT_EQ(rx_.Acks(), std::vector<std::string>{cs});
}

TEST_F(MagellanLink, ASilentReceiverFailsOrKeepsTryingUntilCancel) {
  Prepara(false);
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  // Without keep-trying, silence ends the call with false and a filled error; nothing is thrown.
  EXPECT_FALSE(mag_.Identify(nullptr, nombre, port_, codigo, nullptr, false, textos, 4, error));
  EXPECT_TRUE(nombre.IsEmpty());
  EXPECT_FALSE(error.Message.IsEmpty());
  EXPECT_TRUE(error.Retryable);

  std::atomic<int32_t> cancel{0};
  // ConectaP holds this thread until it gives up, so the cancel has to come from another one.
  std::thread pulsa([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    cancel = 1;
  });
  TErrorPr error2;
  // Each try's reads end silent (the silence error); with keep-trying the connection asks again.
  bool ok = mag_.ConectaP(nullptr, port_, nombre, &cancel, codigo, 4, textos, true, error2);
  // The thread must be joined before it goes out of scope, as destroying a joinable std::thread
  // ends the program. It also writes to cancel, a local of this test.
  pulsa.join();
  EXPECT_FALSE(ok);
  // The cancel text takes the place of the silence error that the earlier tries met.
  EXPECT_STREQ(error2.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  int versiones = 0;
  // rfind with position 0 can match at the start of the line alone, so it works as a "starts with"
  // test. The same idiom is used throughout.
  for (std::string const& l : rx_.Received()) versiones += l.rfind("$PMGNCMD,VERSION", 0) == 0 ? 1 : 0;
  EXPECT_GE(versiones, 2);
}

TEST_F(MagellanLink, UsbIsRefusedWithTheConnectionText) {
  TPuertoCom usb;
  // Opening succeeds on the USB id, so the refusal below comes from the protocol, which does not
  // admit USB, and not from a port that failed to open.
  ASSERT_TRUE(usb.Open(4800, kPuertoUSB, 4800, TConfigPuerto()));
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  EXPECT_FALSE(mag_.Admits_USB());
  EXPECT_FALSE(mag_.ConectaP(nullptr, usb, nombre, nullptr, codigo, 4, textos, false, error));
  EXPECT_STREQ(error.Message.c_str(), kTextoUSB);
}

// ---- Downloads ----

TEST_F(MagellanLink, WaypointDownloadGivesTheFixture) {
  rx_.script["WAYPOINT"] = Con_Fin(Gpsbabel_Magellan("-w"));
  Prepara(false);
  TBalizas lista;
  mag_.Download_Waypoints(&post_, lista, port_, nullptr);
  // Four sentences arrive but the closing one is not stored as a waypoint.
  ASSERT_EQ(lista.Numero(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TBaliza const& b = lista.Waypoint(i);
    EXPECT_STREQ(b.nom.c_str(), kWaypoints[i].nombre);
    EXPECT_STREQ(b.descripcion.c_str(), kWaypoints[i].comentario);
    EXPECT_NEAR(Lat(b.posicion), kWaypoints[i].lat, 1e-5);
    EXPECT_NEAR(Lon(b.posicion), kWaypoints[i].lon, 1e-5);
    EXPECT_NEAR(b.posicion.altitud, kWaypoints[i].alt, 0.5);
    // gpsbabel gives these symbols its default code "a".
    EXPECT_STREQ(b.simbolo.c_str(), Magellan_Symbol_Name("a").c_str());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // Three waypoints and the end sentence are acknowledged. The pause above gives the last of these
  // time to arrive.
  EXPECT_EQ(rx_.Acks().size(), 4u);
}

TEST_F(MagellanLink, WaypointDownloadFailures) {
  // One case is a number of foreign lines, an optional refusal by the receiver, and the error text
  // expected, or null where the download must succeed.
  struct Caso {
    int otras;
    bool unable;
    char const* texto;
  };
  // The limit lies between the first two cases: 18 foreign lines are put up with, 19 are not.
  Caso const casos[] = {
      {18, false, nullptr},
      {19, false, "Error reading waypoints, there are no messages of type PMGNWPL"},
      {0, true, "PMGNCMD,UNABLE"},
  };
  std::vector<std::string> w = Gpsbabel_Magellan("-w");
  for (Caso const& c : casos) {
    // The receiver number depends on the case (27, 28 and 9), so no case meets a device left by
    // the one before.
    ReceptorMagellan rx(kCom + 2 + c.otras);
    rx.ack_all = false;
    std::vector<std::string> lineas = {w[0]};
    // Unexpected lines between the waypoints: they do not reset the count.
    for (int i = 0; i < c.otras; ++i) {
      lineas.push_back(Sentencia_Magellan("GPGGA,1,2,3"));
      // The second waypoint goes in after the sixth foreign line. With 19 of them that leaves 13
      // behind it; if a good sentence restarted the count, 13 would stay under the limit and the
      // case would not fail.
      if (i == 5) lineas.push_back(w[1]);
    }
    if (c.unable) lineas.push_back(Sentencia_Magellan("PMGNCMD,UNABLE"));
    rx.script["WAYPOINT"] = Con_Fin(lineas);
    ASSERT_TRUE(rx.Start());
    TPuertoCom port;
    ASSERT_TRUE(port.Open(4800, kCom + 1 + c.otras, 4800, TConfigPuerto()));
    TBalizas lista;
    quorv_test::EventoGPSDoble post;
    try {
      mag_.Download_Waypoints(&post, lista, port, nullptr);
      // Reaching this line means nothing was thrown, which is right just for the case without a
      // text. The catch block makes the opposite check, so neither outcome can slip through.
      EXPECT_EQ(c.texto, nullptr);
      EXPECT_EQ(lista.Numero(), 2);
    } catch (TErrorPr const& e) {
      ASSERT_NE(c.texto, nullptr);
      EXPECT_STREQ(e.Message.c_str(), c.texto);
      EXPECT_TRUE(e.Retryable);
      // The detail must quote a received sentence, recognised by its dollar sign.
      EXPECT_NE(std::string(e.Detail.c_str()).find("$"), std::string::npos);
    }
  }
}

TEST_F(MagellanLink, ADamagedDataSentenceIsNeitherTakenNorAcknowledged) {
  std::vector<std::string> w = Gpsbabel_Magellan("-w");
  std::string danado = w[1];
  // Swaps the first checksum digit for another valid hex digit, '0' for '1' and anything else for
  // '0'. The line stays well formed and differs from the good one in its sum alone.
  danado[danado.find('*') + 1] = danado[danado.find('*') + 1] == '0' ? '1' : '0';
  rx_.script["WAYPOINT"] = Con_Fin({w[0], danado, w[2]});
  Prepara(false);
  TBalizas lista;
  mag_.Download_Waypoints(&post_, lista, port_, nullptr);
  ASSERT_EQ(lista.Numero(), 2);
  // PASCAS is the damaged one, so MONACO moves up from index 2 to index 1.
  EXPECT_STREQ(lista.Waypoint(1).nom.c_str(), "MONACO");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  // Two good waypoints and the end sentence.
  EXPECT_EQ(rx_.Acks().size(), 3u);
  std::vector<std::string> textos = Textos_Estado();
  ASSERT_EQ(textos.size(), 1u);
  // The refused sentence is shown as a status text without its line end, while the fixture lines
  // keep theirs.
  EXPECT_EQ(textos[0] + "\r\n", danado);
}

TEST_F(MagellanLink, RouteDownloadJoinsItsParts) {
  std::vector<std::string> r = Gpsbabel_Magellan("-r");
  std::vector<std::string> wpl, rte;
  // For routes gpsbabel writes the waypoints as well as the route sentences. The conditional
  // yields a reference to one of the two vectors, and the line is added to that one.
  for (std::string const& l : r) (l.rfind("$PMGNRTE", 0) == 0 ? rte : wpl).push_back(l);
  ASSERT_EQ(rte.size(), 2u);
  // Both answers are needed: the route download reads the waypoint list first and then the route
  // parts that refer to it.
  rx_.script["WAYPOINT"] = Con_Fin(wpl);
  rx_.script["ROUTE"] = Con_Fin(rte);
  Prepara(false);
  VectorP<TBalizasBase> rutas(2, 2, true);
  mag_.Download_Routes(&post_, rutas, port_, nullptr);
  // Two route sentences must end up as one route holding all three waypoints in order.
  ASSERT_EQ(rutas.Count(), 1);
  ASSERT_EQ(rutas[0].Numero(), 3);
  EXPECT_STREQ(rutas[0].Waypoint(0).nom.c_str(), "VELLA");
  EXPECT_STREQ(rutas[0].Waypoint(2).nom.c_str(), "MONACO");
  // Three waypoints, their end, two route parts.
  EXPECT_EQ(rx_.Acks().size(), 6u);
}

TEST_F(MagellanLink, RouteDownloadFailsAfterNineUnexpectedLines) {
  std::vector<std::string> rte(9, Sentencia_Magellan("GPGGA,1,2,3"));
  // An empty waypoint list, closed at once, lets the download get as far as the route sentences,
  // where the foreign lines wait.
  rx_.script["WAYPOINT"] = {Sentencia_Magellan("PMGNCMD,END")};
  rx_.script["ROUTE"] = Con_Fin(rte);
  Prepara(false);
  VectorP<TBalizasBase> rutas(2, 2, true);
  try {
    mag_.Download_Routes(&post_, rutas, port_, nullptr);
    // Reached when the call returns normally; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no failure";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Message.c_str(), "Error reading tracks, no PMGNRTE are arriving");
  }
}

TEST_F(MagellanLink, TrackDownloadSplitsAtGapsOverTenMinutes) {
  std::vector<std::string> t = Gpsbabel_Magellan("-t");
  ASSERT_EQ(t.size(), 3u);
  rx_.script["TRACK"] = Con_Fin(t);
  Prepara(false);
  TListaVolGPS tracks(2, 2, true);
  // The download fills a track that is already in the list, so the caller puts an empty one there
  // first.
  tracks.Insert(new TVolGPS(), -1);
  mag_.Download_Tracks(&post_, tracks, port_, nullptr, false, nullptr);
  TVolGPS& track = tracks[0];
  ASSERT_EQ(track.Num_Points(), 3);
  // 10:00:00, 10:10:00 (600 s), 10:20:01 (601 s).
  EXPECT_TRUE(track.Point(1)->Joined());
  // A gap of 600 s still joins the points and 601 s does not, so the limit itself counts as
  // joined. A gap marks the point as a new segment; it does not open another track.
  EXPECT_FALSE(track.Point(2)->Joined());
  TTempsUTC hora(2024, 3, 5, 10, 20, 1);
  // tiempo holds Unix seconds in UTC.
  EXPECT_NEAR(track.Point(2)->tiempo, hora.Unix_Seconds(), 0.01);
  EXPECT_NEAR(track.Point(0)->posicion.altitud, 1000, 0.5);
  EXPECT_NEAR(track.Point(2)->posicion.altitud, 1020, 0.5);
  // Track points are not acknowledged.
  EXPECT_TRUE(rx_.Acks().empty());
  std::vector<std::string> r = rx_.Received();
  ASSERT_GE(r.size(), 2u);
  // HANDOFF switches the handshake off before the track is asked for, which fits the empty list of
  // acknowledgements.
  EXPECT_EQ(r[0].substr(0, 16), "$PMGNCMD,HANDOFF");
  EXPECT_EQ(r[1].substr(0, 16), "$PMGNCMD,TRACK,2");
}

TEST_F(MagellanLink, TrackDownloadFailsAfterTwentyOneUnexpectedLines) {
  std::vector<std::string> t = Gpsbabel_Magellan("-t");
  // One good point comes first, so the failure is about foreign lines during a transfer already
  // under way.
  std::vector<std::string> lineas = {t[0]};
  for (int i = 0; i < 21; ++i) lineas.push_back(Sentencia_Magellan("GPGGA,1,2,3"));
  rx_.script["TRACK"] = Con_Fin(lineas);
  Prepara(false);
  TListaVolGPS tracks(2, 2, true);
  tracks.Insert(new TVolGPS(), -1);
  try {
    mag_.Download_Tracks(&post_, tracks, port_, nullptr, false, nullptr);
    ADD_FAILURE() << "no failure";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Message.c_str(), "Error reading tracks, there are no PMGNTRK messages");
  }
}

TEST_F(MagellanLink, ACancelEndsEveryDownload) {
  rx_.script["WAYPOINT"] = Con_Fin(Gpsbabel_Magellan("-w"));
  rx_.script["TRACK"] = Con_Fin(Gpsbabel_Magellan("-t"));
  Prepara(false);
  // The flag is set before the calls start. Complete data are scripted, so a download that ignored
  // the flag would finish normally and be reported below.
  std::atomic<int32_t> cancel{1};
  TBalizas lista;
  VectorP<TBalizasBase> rutas(2, 2, true);
  TListaVolGPS tracks(2, 2, true);
  tracks.Insert(new TVolGPS(), -1);
  std::string const texto8 = TIdiomaDefGPS::Texto('M', 8).c_str();
  // Runs one operation and demands the cancel text. Returning normally counts as a failure, and so
  // does an error with another message.
  auto espera_cancel = [&](auto&& operacion) {
    try {
      operacion();
      ADD_FAILURE() << "no cancel";
    } catch (TErrorPr const& e) {
      EXPECT_EQ(std::string(e.Message.c_str()), texto8);
    }
  };
  espera_cancel([&] { mag_.Download_Waypoints(&post_, lista, port_, &cancel); });
  espera_cancel([&] { mag_.Download_Routes(&post_, rutas, port_, &cancel); });
  espera_cancel([&] { mag_.Download_Tracks(&post_, tracks, port_, &cancel, false, nullptr); });
}

TEST_F(MagellanLink, ASilentReceiverRaisesTheSilenceError) {
  Prepara(false);
  TBalizas lista;
  try {
    mag_.Download_Waypoints(&post_, lista, port_, nullptr);
    ADD_FAILURE() << "no failure";
  } catch (TErrorPr const& e) {
    // The silence text is carried in Detail, with a leading blank, and not in Message.
    EXPECT_STREQ(e.Detail.c_str(), " Se han dejado de recibir paquetes");
    EXPECT_TRUE(e.Retryable);
  }
}

// ---- Uploads and deletes ----

TEST_F(MagellanLink, UploadsAreReadBackByGpsbabel) {
  Requiere("gpsbabel");
  Prepara(false);
  TBalizas lista;
  for (Fixture const& f : kWaypoints) {
    TBaliza* b = new TBaliza(nullptr);
    b->nom = f.nombre;
    b->descripcion = f.comentario;
    TPuntoCoord p;
    // TPuntoGrados takes longitude first, the opposite of the order of the fields in Fixture.
    p.Set_Position(TPuntoGrados(f.lon, f.lat));
    p.altitud = f.alt;
    b->posicion = p;
    lista.Insert_Waypoint(b, -1, false);
  }
  mag_.Upload_Waypoints(&post_, lista, port_, nullptr);
  TRuta ruta(nullptr);
  ruta.nom = "RUTA1";
  ruta.Append_Copies(lista);
  mag_.Upload_Routes(&post_, ruta, port_, nullptr);
  TListaVolGPS tracks(2, 2, true);
  TVolGPS* track = new TVolGPS();
  tracks.Insert(track, -1);
  for (int i = 0; i < 3; ++i) {
    TPuntVol* p = new TPuntVol();
    TPuntoCoord c;
    c.Set_Position(TPuntoGrados(1.5 + 0.001 * i, 42.5 + 0.001 * i));
    c.altitud = 1000.0f + 10.0f * i;
    p->posicion = c;
    // Gives 10:00:00, 10:10:00 and 10:20:01, the same times as the track in the GPX file.
    p->tiempo = TTempsUTC(2024, 3, 5, 10, 10 * i, i == 2 ? 1 : 0).Unix_Seconds();
    track->Add_Point(p, -1, false);
  }
  mag_.Upload_Tracks(&post_, tracks, port_, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  std::vector<std::string> r = rx_.Received();
  // The route's sentence follows its waypoints: one message of one.
  int rte = -1;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i].rfind("$PMGNRTE", 0) == 0) rte = static_cast<int>(i);
  }
  ASSERT_EQ(rte, 6);
  EXPECT_EQ(r[rte].substr(0, 15), "$PMGNRTE,1,1,c,");
  for (int i = 3; i < 6; ++i) EXPECT_EQ(r[i].substr(0, 8), "$PMGNWPL");

  std::string recibido = quorv_test::TempDir() + "/received.txt";
  // The temporary stream is closed at the end of the statement, so the bytes are on disk before
  // gpsbabel starts.
  std::ofstream(recibido) << rx_.Received_Data();
  std::string gpx = quorv_test::TempDir() + "/received.gpx";
  std::string gpx_t = quorv_test::TempDir() + "/received_t.gpx";
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -w -i magellan -f '" + recibido + "' -o gpx -F '" + gpx + "'"), 0);
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -t -i magellan -f '" + recibido + "' -o gpx -F '" + gpx_t + "'"), 0);
  std::vector<PuntoGpx> w = Lee_Gpx(gpx, "wpt");
  // The waypoints were sent twice, alone and with the route, so the count is a lower bound; the
  // first three are compared.
  ASSERT_GE(w.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(w[i].lat, kWaypoints[i].lat, 1e-5);
    EXPECT_NEAR(w[i].lon, kWaypoints[i].lon, 1e-5);
    EXPECT_NE(w[i].resto.find(kWaypoints[i].nombre), std::string::npos);
  }
  // The route sentence names the route, then its waypoints; gpsbabel reads name and icon pairs after
  // the route number, so the route is checked on the line itself.
  EXPECT_NE(r[rte].find(",RUTA1,VELLA,PASCAS,MONACO*"), std::string::npos) << r[rte];
  gpx = gpx_t;
  std::vector<PuntoGpx> tp = Lee_Gpx(gpx, "trkpt");
  ASSERT_EQ(tp.size(), 3u);
  EXPECT_NEAR(tp[1].lat, 42.501, 1e-5);
  EXPECT_NE(tp[2].resto.find("2024-03-05T10:20:01"), std::string::npos);
}

TEST_F(MagellanLink, ACancelBetweenTrackPointsEndsTheUpload) {
  Prepara(false);
  TListaVolGPS tracks(2, 2, true);
  TVolGPS* track = new TVolGPS();
  tracks.Insert(track, -1);
  for (int i = 0; i < 3; ++i) {
    TPuntVol* p = new TPuntVol();
    TPuntoCoord c;
    c.Set_Position(TPuntoGrados(1.5, 42.5));
    p->posicion = c;
    track->Add_Point(p, -1, false);
  }
  std::atomic<int32_t> cancel{1};
  try {
    mag_.Upload_Tracks(&post_, tracks, port_, &cancel);
    ADD_FAILURE() << "no cancel";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // One sentence gets out although the flag was set from the start: the cancel is noticed after
  // that sentence, before the next point.
  EXPECT_EQ(rx_.Received().size(), 1u);
}

TEST_F(MagellanLink, DeletesSendTheirCommand) {
  Prepara(false);
  mag_.Delete_Tracks(port_);
  mag_.Delete_Waypoints(port_);
  mag_.Delete_Routes(port_);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<std::string> r = rx_.Received();
  ASSERT_EQ(r.size(), 3u);
  // The expected sentence is cut to the received length, so that its line end does not count as a
  // difference.
  EXPECT_EQ(r[0], Sentencia_Magellan("PMGNCMD,DELETE,TRACK").substr(0, r[0].size()));
  EXPECT_EQ(r[1], Sentencia_Magellan("PMGNCMD,DELETE,WAYPOINT").substr(0, r[1].size()));
  EXPECT_EQ(r[2], Sentencia_Magellan("PMGNCMD,DELETE,ROUTE").substr(0, r[2].size()));
}

TEST(MagellanSlots, AnswerAsTheirTable) {
  TProtocoloMagellan m;
  // Never opened: the answers checked here must not depend on a link.
  TPuertoCom port;
  EXPECT_STREQ(m.Name.c_str(), "Magellan");
  EXPECT_STREQ(m.Short_Name.c_str(), "MAG");
  EXPECT_EQ(m.Start_Char, '$');
  EXPECT_EQ(m.Read_Timeout, 500);
  bool const verdaderos[] = {m.Uses_Serial_Port(),       m.Capability_26(),        m.Can_Identify(),
                             m.Has_Real_Time(),          m.Can_Download_Tracks(),  m.Can_Upload_Tracks(),
                             m.Can_Upload_Waypoints(),   m.Can_Download_Waypoints(), m.Can_Delete_Tracks(),
                             m.Can_Delete_Waypoints(),   m.Can_Delete_Routes(),    m.Can_Upload_Routes(),
                             m.Can_Download_Routes(),    m.Needs_Fix_Test(),       m.Capability_45(),
                             m.Route_Upload_Flag()};
  for (bool v : verdaderos) EXPECT_TRUE(v);
  bool const falsos[] = {m.Capability_23(), m.Capability_36(), m.Can_Turn_Off(), m.Can_Send_Waypoint(),
                         m.Capability_41(), m.Admits_USB(),    m.Capability_54()};
  for (bool v : falsos) EXPECT_FALSE(v);
  TDatosGPSActual fix;
  EXPECT_FALSE(m.Envia_Punto(port, fix, 0));
  DString texto;
  EXPECT_FALSE(m.Get_Operation_Instructions(2, texto));
  EXPECT_FALSE(m.Get_Operation_Warning(2, texto));
  // Both start as true, so finding false shows that the call has written them.
  bool a = true, b = true;
  m.Get_NMEA_Flags(a, b);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(m.Forced_Baud_Rate(port, 2), -1);
  EXPECT_EQ(m.Get_Max_Read_Failures(), -1);
  std::vector<int32_t> v;
  int32_t defecto = 0;
  m.Get_Baud_Rates(v, defecto, texto);
  EXPECT_EQ(v, (std::vector<int32_t>{1200, 4800, 9600, 19200, 57600, 115200}));
  EXPECT_EQ(defecto, 4800);
  TBaliza w;
  // Unlike Envia_Punto, which answers false, sending a single waypoint throws.
  EXPECT_THROW(m.Send_Waypoint(port, w), TErrorPr);
}

// ---- Through the transfer worker ----

// Entry 0 on the fake receiver with the Magellan protocol of the engine's list.
void Entrada_Magellan(int com) {
  // The protocol list outlives a test, so the protocol is added just when the name is not found;
  // the second test to come here uses the one already there.
  if (Protocol_List().Find_By_Name("Magellan") < 0) Protocol_List().Add(new TProtocoloMagellan());
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  // A copy of the entry: fields not set below keep their values, and nothing takes effect until
  // Set_Port writes it back. The configuration is global and keeps the entry after the test.
  TConfigPuerto e = puertos.Get_Port(0);
  e.Port_Id = com - 1;
  e.Last_Detected_Port = com - 1;
  e.Protocol_Name = "Magellan";
  e.Speed = 4800;
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  puertos.Set_Port(0, e);
}

// The texts of the message boxes shown through the host. The worker reports errors this way, so
// they are also printed when a call fails.
std::vector<std::string> Cajas(quorv_test::DialogoHostDoble& host) {
  std::vector<std::string> r;
  for (auto const& c : host.Calls("box")) r.push_back(c.text);
  return r;
}

TEST(MagellanTransferThreads, IdentifyAndDownloadThroughTheWorker) {
  // These tests have no fixture class, so they switch the pauses off themselves.
  SinPausas sin_pausas;
  ReceptorMagellan rx(kCom + 40);
  rx.script["VERSION"] = {Sentencia_Magellan("PMGNVER,19,1.00,FAKE")};
  rx.script["WAYPOINT"] = Con_Fin(Gpsbabel_Magellan("-w"));
  ASSERT_TRUE(rx.Start());
  Entrada_Magellan(kCom + 40);
  quorv_test::DialogoHostDoble host;
  DString nombre, t2, t3, t4;
  ASSERT_TRUE(TCommGPS().Identify(nombre, t3, t2, t4)) << ::testing::PrintToString(Cajas(host));
  EXPECT_STREQ(nombre.c_str(), "1.00 FAKE");
  TBalizas lista;
  ASSERT_TRUE(TCommGPS().Download_Waypoints(lista)) << ::testing::PrintToString(Cajas(host));
  ASSERT_EQ(lista.Numero(), 3);
  EXPECT_STREQ(lista.Waypoint(2).nom.c_str(), "MONACO");
}

TEST(MagellanTransferThreads, ACancelDuringADownloadGivesTextEight) {
  SinPausas sin_pausas;
  ReceptorMagellan rx(kCom + 41);
  rx.script["VERSION"] = {Sentencia_Magellan("PMGNVER,19,1.00,FAKE")};
  // A receiver that sends one waypoint and then stays silent while the user gives up.
  rx.script["WAYPOINT"] = {Gpsbabel_Magellan("-w")[0]};
  ASSERT_TRUE(rx.Start());
  Entrada_Magellan(kCom + 41);
  quorv_test::DialogoHostDoble host;
  std::atomic<bool> pulsado{false};
  // Runs while the host pumps messages and presses Cancel once. It waits for a PMGNCSM
  // acknowledgement at the receiver, a sign that the exchange has begun, and for the dialogue to
  // exist, since the pointer can still be null.
  host.on_pump = [&] {
    bool llegada = false;
    for (std::string const& l : rx.Received()) llegada = llegada || l.rfind("$PMGNCSM", 0) == 0;
    if (llegada && !pulsado && host.dialogo != nullptr) {
      pulsado = true;
      host.dialogo->Cancel();
    }
  };
  TBalizas lista;
  // At this level a cancel comes back as false plus a box with the text; the protocol's exception
  // does not reach the caller.
  EXPECT_FALSE(TCommGPS().Download_Waypoints(lista));
  std::vector<std::string> cajas = Cajas(host);
  ASSERT_FALSE(cajas.empty());
  EXPECT_EQ(cajas.back(), TIdiomaDefGPS::Texto('M', 8).c_str());
}

}  // namespace
