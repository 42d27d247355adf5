// The fleet control with its own reader on a pseudo-terminal: an NMEA stream that gpsbabel writes from
// a track the test makes, paced by the test; the own mobile, its recording track, the fleet fix and
// the application's messages; and a stop while the reader waits for the UI thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "tests/gps/entrada_nmea.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/par_socat.h"
#include "tests/gps/sentencias_nmea.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Con_Checksum;
using quorv_test::Entrada_NMEA;
using quorv_test::ParSocat;

constexpr int kPuntos = 8;

struct Punto {
  double segundos, lat, lon;
};

// A track of kPuntos points two seconds apart from now on, written by gpsbabel as NMEA.
std::string Flujo_Gpsbabel(std::string const& dir, std::vector<Punto>& puntos) {
  double const inicio = std::floor(Reloj_UTC_Ahora());
  std::ostringstream g;
  g.precision(10);
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><name>T</name><trkseg>\n";
  for (int i = 0; i < kPuntos; ++i) {
    Punto const p{inicio + 2.0 * i, 42.5063 + i * 0.0002, 1.5218 + i * 0.0001};
    puntos.push_back(p);
    TTempsUTC t;
    t.Set_Unix_Seconds(p.segundos);
    char hora[40];
    std::snprintf(hora, sizeof hora, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(t.year),
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.seconds));
    g << "<trkpt lat=\"" << p.lat << "\" lon=\"" << p.lon << "\"><ele>" << 1000 + i << "</ele><time>" << hora
      << "</time><fix>3d</fix><sat>8</sat><hdop>0.9</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  if (!quorv_test::WriteFileBytes(dir + "/flota.gpx", g.str())) return "";
  std::string const babel = dir + "/flota.nmea";
  if (quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/flota.gpx' -o nmea -F '" + babel + "'") != 0) return "";
  return quorv_test::ReadFileBytes(babel);
}

// The application window: counts 5202, frees its error records, and serves the UI calls when asked.
class Ventana {
 public:
  void Bombea(bool servir) {
    for (quorv_test::MensajeGPS const& m : evento.Take_All()) {
      if (m.message == kMensajeLlamadaUI) Serve_UI_Call(m.l_param, servir);
      if (m.message != kMensajeTiempoReal) continue;
      ++mensajes_5202;
      if (m.w_param == kTiempoRealError) delete reinterpret_cast<TErrorTiempoReal*>(m.l_param);
    }
  }
  quorv_test::EventoGPSDoble evento;
  int mensajes_5202 = 0;
};

// The lines of `flujo` written to the peer on a thread, each ended by CR LF, 15 ms apart as a
// receiver paces them; `escrito` holds once the last is written.
std::thread Escribe_Lineas(ParSocat& par, std::string const& flujo, std::atomic<bool>& escrito) {
  return std::thread([&par, &flujo, &escrito] {
    std::istringstream l(flujo);
    std::string s;
    while (std::getline(l, s)) {
      if (s.empty()) continue;
      if (s.back() != '\r') s += '\r';
      par.Escribe_Par(s + "\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    escrito.store(true);
  });
}

// Writes the lines to the peer while this thread pumps the window, until `listo` holds
// (or ten seconds pass).
bool Reproduce(ParSocat& par, std::string const& flujo, Ventana& ventana, bool servir, std::function<bool()> listo) {
  std::atomic<bool> escrito{false};
  std::thread receptor = Escribe_Lineas(par, flujo, escrito);
  auto const fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool hecho = false;
  while (std::chrono::steady_clock::now() < fin && !(hecho = escrito.load() && listo())) {
    ventana.Bombea(servir);
    std::this_thread::yield();
  }
  receptor.join();
  ventana.Bombea(servir);
  return hecho || listo();
}

class FleetPtyThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    carpeta_ = quorv_test::NewTempSubdir("flota_pty");
    TConfig::Global().Data = quorv_test::Nombre(carpeta_).c_str();
    TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  }
  void TearDown() override {
    Set_UI_Call_Bound_For_Tests(0);
    TConfig::Global().Data = "";
    TDatosMovilMovingMap::Refresh_Settings(TConfig::Global());
  }
  std::string carpeta_;
};

TEST_F(FleetPtyThreads, TheOwnMobileTakesEveryValidFixAndRecordsIntoTheDocumentsTrack) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  ASSERT_TRUE(quorv_test::HavePeer("socat")) << "peer tool missing: socat";
  std::vector<Punto> puntos;
  std::string const flujo = Flujo_Gpsbabel(carpeta_, puntos);
  ASSERT_FALSE(flujo.empty());
  constexpr int kCom = 14;
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  Entrada_NMEA(kCom);
  TDatos_QuorvGPS doc;
  doc.flota.Vacia();
  TDatosMovilMovingMap* propio = doc.flota.Own_Mobile();
  ASSERT_NE(propio, nullptr);
  // The file name the mobile's recording will take (numbered: asked later it would be the next one).
  TStringNomFitx nombre;
  propio->Track_File_Name(nombre);
  Ventana ventana;
  doc.flota.Start_Reader(0, &ventana.evento);
  auto ultimo_llegado = [&] {
    TPuntVol const p = propio->Last_Fix_Point();
    return std::fabs(p.tiempo - puntos.back().segundos) < 0.5;
  };
  EXPECT_TRUE(Reproduce(par, flujo, ventana, true, ultimo_llegado));
  doc.flota.Stop_Source(0);
  EXPECT_EQ(doc.flota.Reader(0), nullptr);
  par.Stop();

  EXPECT_GE(ventana.mensajes_5202, 1);
  // The recording track is the document's track of the mobile's file name.
  ASSERT_NE(propio->track, nullptr);
  EXPECT_NE(doc.Find_Track(propio->track), nullptr);
  EXPECT_STREQ(propio->track->nom.c_str(), nombre.c_str());
  // The fix history holds the fixes in order, each where the track put it.
  std::vector<TPuntVol> historia;
  {
    TThreadBlockElem bloqueo(propio->historia.get(), BlockElem_Lectura);
    for (int32_t i = 0; i < propio->historia->puntos.Count(); ++i) {
      if (propio->historia->puntos[i].tiempo > 1.0) historia.push_back(propio->historia->puntos[i]);
    }
  }
  ASSERT_GE(historia.size(), static_cast<size_t>(kPuntos - 1));
  for (size_t i = 0; i < historia.size(); ++i) {
    Punto const& esperado = puntos[puntos.size() - historia.size() + i];
    EXPECT_NEAR(historia[i].tiempo, esperado.segundos, 0.5) << i;
    TPuntoGrados g;
    ASSERT_TRUE(historia[i].posicion.Get_Grados(g));
    EXPECT_NEAR(g.lat, esperado.lat, 1e-5) << i;
    EXPECT_NEAR(g.lon, esperado.lon, 1e-5) << i;
  }
  // The fleet fix is the last one.
  TDatosGPSActual const fix = doc.flota.Get_GPS_Fix();
  TPuntoGrados g;
  ASSERT_TRUE(fix.Position.Get_Grados(g));
  EXPECT_NEAR(g.lat, puntos.back().lat, 1e-5);
  EXPECT_NEAR(g.lon, puntos.back().lon, 1e-5);
  EXPECT_NEAR(fix.Time.Unix_Seconds(), puntos.back().segundos, 0.5);
}

// Fixes without a valid position, or of a year before 2008, reach the own mobile but make it no
// recording track.
TEST_F(FleetPtyThreads, FixesThatAreNotValidMakeNoRecordingTrack) {
  ASSERT_TRUE(quorv_test::HavePeer("socat")) << "peer tool missing: socat";
  constexpr int kCom = 15;
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  Entrada_NMEA(kCom);
  TDatos_QuorvGPS doc;
  doc.flota.Vacia();
  TDatosMovilMovingMap* propio = doc.flota.Own_Mobile();
  ASSERT_NE(propio, nullptr);
  std::string flujo;
  for (int i = 0; i < 6; ++i) {
    char cuerpo[120];
    // A good position of 2005, and one of now without a valid position.
    std::snprintf(cuerpo, sizeof cuerpo, "GPRMC,0800%02d,A,4230.378,N,00131.308,E,0.0,0.0,020305,,,A", i);
    flujo += Con_Checksum(cuerpo);
    std::snprintf(cuerpo, sizeof cuerpo, "GPGGA,0800%02d,4230.378,N,00131.308,E,1,08,0.9,1000.0,M,,M,,", i);
    flujo += Con_Checksum(cuerpo);
  }
  TTempsUTC ahora;
  ahora.Set_Ahora();
  for (int i = 0; i < 6; ++i) {
    char cuerpo[120];
    std::snprintf(cuerpo, sizeof cuerpo, "GPRMC,%02d%02d%02d,V,,,,,,,%02d%02d%02d,,,N", static_cast<int>(ahora.hour),
                  static_cast<int>(ahora.minute), (static_cast<int>(ahora.seconds) + i) % 60, static_cast<int>(ahora.day),
                  static_cast<int>(ahora.month), static_cast<int>(ahora.year % 100));
    flujo += Con_Checksum(cuerpo);
  }
  Ventana ventana;
  doc.flota.Start_Reader(0, &ventana.evento);
  EXPECT_TRUE(Reproduce(par, flujo, ventana, true, [&] { return !doc.flota.Last_Data_Time().Is_Null(); }));
  // Every line has reached the reader once the stream is written and the last one is read.
  std::string const marca = Con_Checksum("GPRMC,000000,V,,,,,,,010125,,,N");
  EXPECT_TRUE(Reproduce(par, marca, ventana, true, [&] { return doc.flota.Get_GPS_Fix().Time.year == 2025; }));
  doc.flota.Stop_Source(0);
  par.Stop();
  EXPECT_FALSE(doc.flota.Last_Data_Time().Is_Null());
  EXPECT_EQ(propio->track, nullptr);
}

// A reader waiting for the UI thread to activate a mobile is not waited on by Stop_Source, which runs
// on that UI thread: the stop returns long before the bound and the mobile has no track yet.
TEST_F(FleetPtyThreads, StoppingWhileTheReaderWaitsForTheUiThreadReturnsAtOnce) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  ASSERT_TRUE(quorv_test::HavePeer("socat")) << "peer tool missing: socat";
  std::vector<Punto> puntos;
  std::string const flujo = Flujo_Gpsbabel(carpeta_, puntos);
  ASSERT_FALSE(flujo.empty());
  constexpr int kCom = 16;
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  Entrada_NMEA(kCom);
  Set_UI_Call_Bound_For_Tests(120000);
  TDatos_QuorvGPS doc;
  doc.flota.Vacia();
  TDatosMovilMovingMap* propio = doc.flota.Own_Mobile();
  ASSERT_NE(propio, nullptr);
  Ventana ventana;
  doc.flota.Start_Reader(0, &ventana.evento);
  // The request for the activation is posted and never served.
  bool pedido = false;
  std::atomic<bool> escrito{false};
  std::thread receptor = Escribe_Lineas(par, flujo, escrito);
  std::vector<quorv_test::MensajeGPS> guardados;
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pedido && std::chrono::steady_clock::now() < limite) {
    for (quorv_test::MensajeGPS const& m : ventana.evento.Take_All()) {
      if (m.message == kMensajeLlamadaUI) {
        pedido = true;
        guardados.push_back(m);
      } else if (m.message == kMensajeTiempoReal && m.w_param == kTiempoRealError) {
        delete reinterpret_cast<TErrorTiempoReal*>(m.l_param);
      }
    }
    std::this_thread::yield();
  }
  ASSERT_TRUE(pedido);
  auto const inicio = std::chrono::steady_clock::now();
  doc.flota.Stop_Source(0);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
  EXPECT_EQ(doc.flota.Reader(0), nullptr);
  receptor.join();
  par.Stop();
  // Served after the reader gave up, the request runs nothing.
  for (quorv_test::MensajeGPS const& m : guardados) Serve_UI_Call(m.l_param, true);
  ventana.Bombea(true);
  EXPECT_EQ(propio->track, nullptr);
  EXPECT_TRUE(propio->Has_Data()) << "the fix itself was taken";
}

}  // namespace
