// The real-time reader with the NMEA protocol on a pseudo-terminal: a stream that gpsbabel writes,
// paced by a replayer, against gpsdecode's positions; and the receiver's failures on the line.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/gps/rscombase.h"
#include "engine/gps/thread_tiempo_real.h"
#include "platform/message_beep.h"
#include "tests/gps/dispositivo_pty.h"
#include "tests/gps/entrada_nmea.h"
#include "tests/gps/lector_registro.h"
#include "tests/gps/par_socat.h"
#include "tests/gps/sentencias_nmea.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Con_Checksum;
using quorv_test::FlotaRegistro;
using quorv_test::Hasta;
using quorv_test::ParSocat;
using quorv_test::Posicion;
using quorv_test::Ventana;
using Reloj = std::chrono::steady_clock;

// The engine's compact point keeps angles in units of 360/2^31 degree, truncated.
constexpr double kUnidad = 1.6763806343078613e-7;

std::atomic<int32_t> g_pitidos{0};

// Entry 0 on COM<com> with the NMEA protocol, and the link's line time-out.
void Entrada_NMEA(int com, int32_t timeout_ms) {
  quorv_test::Entrada_NMEA(com);
  TConfigComm v;
  v.Comm_NNEA_Timeout = timeout_ms;
  TConfig::Global().Set_Link_Settings(v);
}

std::string Flujo_Gpsbabel(std::string const& dir) {
  std::ostringstream g;
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><name>T</name><trkseg>\n";
  for (int i = 0; i < 8; ++i) {
    char t[40];
    std::snprintf(t, sizeof t, "2025-03-02T08:00:%02dZ", 2 * i);
    g << "<trkpt lat=\"" << 42.5063 + i * 0.0007 << "\" lon=\"" << 1.5218 + i * 0.0004 << "\"><ele>" << 1000 + i
      << "</ele><time>" << t << "</time><fix>3d</fix><sat>8</sat><hdop>0.9</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  if (!quorv_test::WriteFileBytes(dir + "/lector.gpx", g.str())) return "";
  std::string const babel = dir + "/lector_babel.nmea";
  if (quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/lector.gpx' -o nmea -F '" + babel + "'") != 0) return "";
  std::string flujo;
  std::istringstream lineas(quorv_test::ReadFileBytes(babel));
  std::string linea;
  int rmc = 0;
  while (std::getline(lineas, linea)) {
    if (linea.empty() || linea[0] != '$') continue;
    if (linea.back() != '\r') linea += '\r';
    flujo += linea + "\n";
    if (linea.rfind("$GPRMC", 0) != 0) continue;
    flujo += Con_Checksum("GPGSV,1,1,03,03,45,111,40,04,15,270,35,06,61,010,44");
    flujo += Con_Checksum("GPGSA,A,3,03,04,06,,,,,,,,,,1.8,0.9,1.5");
    // A stretch without position after the third point: quality 0 for three seconds.
    if (++rmc == 3) {
      for (int s = 0; s < 3; ++s) {
        char cuerpo[80];
        std::snprintf(cuerpo, sizeof cuerpo, "GPGGA,080004.%02d,,,,,0,00,99.0,,M,,M,,", 25 * (s + 1));
        flujo += Con_Checksum(cuerpo);
      }
    }
  }
  return flujo;
}

// Writes the lines to the peer, paced as a receiver sends them.
void Reproduce(ParSocat& par, std::string const& flujo, int pausa_ms) {
  std::istringstream l(flujo);
  std::string s;
  while (std::getline(l, s)) {
    par.Escribe_Par(s + "\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(pausa_ms));
  }
}

class NmeaReaderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pitidos = 0;
    plat::Set_Beep_Handler([](uint32_t) { ++g_pitidos; });
  }
  void TearDown() override {
    plat::Set_Beep_Handler(nullptr);
    TConfig::Global().Set_Link_Settings(TConfigComm());
  }
};

TEST_F(NmeaReaderThreads, EveryValidFixOfAGpsbabelStreamReachesTheFleetAsGpsdecodeReadsIt) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  ASSERT_TRUE(quorv_test::HavePeer("gpsdecode")) << "peer tool missing: gpsdecode";
  std::string const dir = quorv_test::TempDir();
  std::string const flujo = Flujo_Gpsbabel(dir);
  ASSERT_FALSE(flujo.empty());
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/lector.nmea", flujo));
  constexpr int kCom = 12;
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  Entrada_NMEA(kCom, 2000);
  FlotaRegistro flota;
  Ventana ventana;
  TThreadTiempoReal lector(0, &flota);
  // The receiver talks before the reader connects, and goes on.
  std::atomic<bool> fin{false};
  std::thread receptor([&] {
    Reproduce(par, Con_Checksum("GPGSV,1,1,01,03,45,111,40") + Con_Checksum("GPGSV,1,1,01,03,45,111,40"), 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Reproduce(par, flujo, 20);
    fin = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  lector.Start(&ventana);
  receptor.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  lector.Stop();
  par.Stop();
  EXPECT_TRUE(ventana.Errores().empty());
  auto const estados = flota.Estados();
  ASSERT_FALSE(estados.empty());
  EXPECT_EQ(estados[0], 2);
  EXPECT_EQ(flota.Primer_Nombre(), "NMEA");
  EXPECT_GE(ventana.Datos(), 2);

  std::string const salida = dir + "/lector_tpv.csv";
  ASSERT_EQ(quorv_test::RunCommand("gpsdecode < '" + dir +
                                   "/lector.nmea' | /usr/bin/python3 -c 'import json,sys,datetime\n"
                                   "for l in sys.stdin:\n"
                                   "  o=json.loads(l)\n"
                                   "  if o.get(\"class\")!=\"TPV\" or \"lat\" not in o or \"time\" not in o: continue\n"
                                   "  if o.get(\"mode\",0)<2: continue\n"
                                   "  t=datetime.datetime.strptime(o[\"time\"][:19],\"%Y-%m-%dT%H:%M:%S\")"
                                   ".replace(tzinfo=datetime.timezone.utc).timestamp()\n"
                                   "  print(\"%.3f,%.9f,%.9f\" % (t,o[\"lat\"],o[\"lon\"]))' > '" +
                                   salida + "'"),
            0);
  std::vector<Posicion> tpv;
  std::istringstream filas(quorv_test::ReadFileBytes(salida));
  std::string fila;
  while (std::getline(filas, fila)) {
    Posicion p{0, 0, 0, 0, "", -1, ""};
    ASSERT_EQ(std::sscanf(fila.c_str(), "%lf,%lf,%lf", &p.segundos, &p.lat, &p.lon), 3) << fila;
    tpv.push_back(p);
  }
  ASSERT_GE(tpv.size(), 8u);
  auto const nuevos = flota.Nuevos();
  ASSERT_FALSE(nuevos.empty());
  // In order, all with the entry index.
  for (size_t i = 0; i < nuevos.size(); ++i) {
    EXPECT_EQ(nuevos[i].source, 0);
    if (i > 0) {
      EXPECT_GE(nuevos[i].segundos, nuevos[i - 1].segundos);
    }
  }
  // Every gpsdecode position, by time, is among ours.
  for (Posicion const& t : tpv) {
    SCOPED_TRACE(t.segundos);
    bool hallada = false;
    for (Posicion const& n : nuevos) {
      if (std::fabs(std::floor(n.segundos) - t.segundos) > 1e-3) continue;
      hallada = true;
      EXPECT_NEAR(n.lat, t.lat, kUnidad + 1e-9);
      EXPECT_NEAR(n.lon, t.lon, kUnidad + 1e-9);
    }
    EXPECT_TRUE(hallada);
  }
}

TEST_F(NmeaReaderThreads, FailuresOnTheLine) {
  struct Caso {
    char const* nombre;
    int com;
  } const casos[] = {{"silent receiver", 9}, {"binary noise", 10}, {"peer gone", 11}};
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    g_pitidos = 0;
    ParSocat par(c.com);
    ASSERT_TRUE(par.Start());
    Entrada_NMEA(c.com, 2000);
    FlotaRegistro flota;
    Ventana ventana;
    TThreadTiempoReal lector(0, &flota);
    // One position a second of receiver time, each with its own time so that each ends a cycle.
    auto Gga = [](int i) {
      char cuerpo[100];
      std::snprintf(cuerpo, sizeof cuerpo, "GPRMC,08%02d%02d.00,A,4230.378,N,00131.308,E,0.0,0.0,020325,,", i / 60 % 60,
                    i % 60);
      char gga[100];
      std::snprintf(gga, sizeof gga, "GPGGA,08%02d%02d.00,4230.378,N,00131.308,E,1,08,0.9,1000.0,M,,M,,", i / 60 % 60,
                    i % 60);
      return Con_Checksum(cuerpo) + Con_Checksum(gga);
    };
    std::thread receptor([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (int i = 0; i < 100 && flota.Nuevos().size() < 3; ++i) {
        // A burst a second, as receivers send: the pause between bursts ends each read of the line.
        Reproduce(par, Gga(i), 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
    lector.Start(&ventana);
    receptor.join();
    ASSERT_GE(flota.Nuevos().size(), 3u) << (ventana.Errores().empty() ? "" : ventana.Errores()[0].Message.c_str()) << " estados=" << flota.Estados().size() << " act=" << lector.Activity.load() << " datos=" << ventana.Datos();
    std::string const nombre = c.nombre;
    if (nombre == "silent receiver") {
      // A short line time-out once connected, so that the readings fail soon.
      TConfigComm v;
      v.Comm_NNEA_Timeout = 150;
      TConfig::Global().Set_Link_Settings(v);
      // Readings fail retryably; from the third each one posts and beeps, and the reader goes on.
      int const antes = ventana.Datos();
      ASSERT_TRUE(Hasta([&] { return g_pitidos.load() >= 3; }, 10000));
      EXPECT_GE(ventana.Datos() - antes, g_pitidos.load() > 0 ? 3 : 0);
      EXPECT_FALSE(lector.Finished.load());
      EXPECT_TRUE(ventana.Errores().empty());
      EXPECT_EQ(flota.Estados().back(), 0);
      lector.Stop();
    } else if (nombre == "binary noise") {
      std::string ruido;
      for (int i = 0; i < 150; ++i) ruido += static_cast<char>(0x80 + (i * 37) % 120);
      par.Escribe_Par(ruido);
      ASSERT_TRUE(Hasta([&] { return lector.Finished.load(); }, 10000));
      auto const errores = ventana.Errores();
      ASSERT_EQ(errores.size(), 1u);
      EXPECT_EQ(errores[0].Entry_Index, 0);
      EXPECT_EQ(errores[0].Kind, 1);
      EXPECT_STREQ(errores[0].Message.c_str(),
                   "Error: Receiving no-nmea bytes. Perhaps the GPS is using an other protocol.");
      EXPECT_FALSE(lector.Port.Is_Open());
    } else {
      par.Stop();
      ASSERT_TRUE(Hasta([&] { return lector.Finished.load(); }, 15000));
      auto const errores = ventana.Errores();
      ASSERT_EQ(errores.size(), 1u);
      EXPECT_GT(errores[0].Message.strlen(), 0);
      EXPECT_FALSE(lector.Port.Is_Open());
    }
    par.Stop();
  }
}

// Stopping while the automatic search walks silent ports.
class NmeaReaderSearchThreads : public NmeaReaderThreads {};

TEST_F(NmeaReaderSearchThreads, StopDuringTheSearchOverSilentPortsReturnsAndPostsNothing) {
  quorv_test::Bloquea_Puertos_Salvo({3, 4});
  quorv_test::DispositivoPty uno(3), dos(4);
  ASSERT_TRUE(uno.Start());
  ASSERT_TRUE(dos.Start());
  Entrada_NMEA(3, 2000);
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto e = puertos.Get_Port(0);
  e.Port_Id = -101;
  e.Last_Detected_Port = 2;
  puertos.Set_Port(0, e);
  FlotaRegistro flota;
  Ventana ventana;
  TThreadTiempoReal lector(0, &flota);
  lector.Start(&ventana);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  auto const t0 = Reloj::now();
  lector.Stop();
  // The longest wait that cannot be cut short is a port's reopen (about 4 s).
  EXPECT_LT(Reloj::now() - t0, std::chrono::milliseconds(6000));
  EXPECT_TRUE(lector.Finished.load());
  // The search was cut short by the stop: no failure of the source to tell.
  EXPECT_TRUE(ventana.Errores().empty());
  EXPECT_TRUE(flota.Nuevos().empty());
  // Stopping a reader that has ended returns at once.
  auto const t1 = Reloj::now();
  lector.Stop();
  EXPECT_LT(Reloj::now() - t1, std::chrono::milliseconds(50));
}

}  // namespace

