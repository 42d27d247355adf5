// The device viewer's switch of the primary receiver, with a reader that runs on a protocol double.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/temps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/manoeuvre_tables.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/gps/entrada_nmea.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/par_socat.h"
#include "tests/gps/protocolo_doble.h"
#include "tests/navigation/hilos_ruta_prueba.h"
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/geo/vista_plano.h"
#include "tests/viewer/carreteras_andorra.h"

namespace {

using quorv_test::Fin;
using quorv_test::ParSocat;
using quorv_test::ProtocoloDoble;

class VisorChecks : public TVisor_QuorvGPSPocket {
 public:
  void Update_Checks() override { ++checks; }
  TElementoGPS* Open_Map(TStringNomFitx const& nombre, int32_t modo, bool en_thread, TMonitorProc* monitor,
                         char const* opciones) override {
    abiertos.push_back(nombre.nom_fitx_sinext().c_str());
    return TVisor_QuorvGPSPocket::Open_Map(nombre, modo, en_thread, monitor, opciones);
  }
  int checks = 0;
  std::vector<std::string> abiertos;
};

// An NMEA log's lines by second (the time field of every sentence that has one).
std::vector<std::string> Por_Segundos(std::string const& texto) {
  std::vector<std::string> segundos;
  std::istringstream l(texto);
  std::string linea, hora;
  while (std::getline(l, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    if (linea.empty()) continue;
    std::string const tipo = linea.substr(0, 6);
    if (tipo == "$GPGGA" || tipo == "$GPRMC") {
      std::string const h = linea.substr(7, 6);
      if (h != hora || segundos.empty()) segundos.emplace_back();
      hora = h;
    }
    if (!segundos.empty()) segundos.back() += linea + "\r\n";
  }
  return segundos;
}

bool Hasta(std::function<bool()> const& cond) {
  auto const fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < fin) {
    if (cond()) return true;
    std::this_thread::yield();
  }
  return cond();
}

// The application's loop: every waiting message handed to the viewer (an activation asked of the user
// interface is served).
void Bombea(quorv_test::EventoGPSDoble& cola, TVisor_QuorvGPSPocket& visor) {
  for (quorv_test::MensajeGPS const& m : cola.Take_All()) {
    if (m.message == kMensajeTiempoReal) visor.MsgTiempoReal(m.w_param, m.l_param);
    if (m.message == kMensajeLlamadaUI) Serve_UI_Call(m.l_param, true);
  }
}

// Without a primary source the switch starts one (no wait for a fix on the user-interface thread);
// with one running the same switch stops its mobiles; slot 39 reaches it with -1. The checks follow
// each switch.
TEST(VisorMovingMapSourceThreads, TheSwitchStartsThePrimaryReceiverOrStopsIt) {
  static ProtocoloDoble* doble = [] {
    auto* p = new ProtocoloDoble("DobleVisor");
    Protocol_List().Add(p);
    return p;
  }();
  doble->connect = Fin::kBien;
  doble->needs_fix = true;
  doble->fixes.assign(1, 'v');
  doble->fix_reads = 0;
  doble->Reset_Calls();
  TConfigPuerto const antes = TConfig::Global().Puertos.Get_Port(0);
  TConfigPuerto e = antes;
  e.Port_Id = 2;
  e.Last_Detected_Port = 2;
  e.Protocol_Name = "DobleVisor";
  e.Speed = -1;
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  TConfig::Global().Puertos.Set_Port(0, e);
  {
    VisorChecks visor;
    auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    auto* cola = new quorv_test::EventoGPSDoble();
    documento->evento = cola;

    visor.Set_MovingMap(-1);
    EXPECT_NE(documento->flota.Reader(0), nullptr);
    EXPECT_EQ(visor.checks, 1);
    ASSERT_TRUE(Hasta([&] {
      Bombea(*cola, visor);
      return documento->flota.Is_Active();
    }));

    visor.Set_MovingMap(-1);
    EXPECT_EQ(documento->flota.Reader(0), nullptr);
    EXPECT_FALSE(documento->flota.Is_Active());
    EXPECT_EQ(visor.checks, 2);

    visor.Restart_MovingMap();
    EXPECT_NE(documento->flota.Reader(0), nullptr);
    EXPECT_EQ(visor.checks, 3);
    documento->flota.Stop_Source(-1);
    Bombea(*cola, visor);
    visor.Shutdown();
    delete documento;
  }
  TConfig::Global().Puertos.Set_Port(0, antes);
}

// The whole road of a position on the sample map of Andorra: a receiver on a pseudo-terminal sends
// what gpsbabel writes from a drive through Andorra la Vella, the real reader feeds the fleet's own
// mobile, and the test plays the application's loop (the reader's messages into the viewer, the UI
// calls served, a paint into a 16-bit bitmap after each fix). The painted view keeps the vehicle on
// the stored anchor, and two frames of different fixes differ. The catalogue's street map of the
// town, finer than the loaded country map, is opened at the first fix and drawn first.
class VisorMovingMapPtyThreads : public quorv_test::MotorConVentana {
 protected:
  void TearDown() override {
    TConfig& c = TConfig::Global();
    c.Maps2 = "";
    c.Maps2.Resplit();
    c.CambioMapa_MovingMap = 1;
    Smooth_Camera_Pannings_Setting() = true;
    TConfig::Global().CenterMode_MovingMap = 2;
    // The fixes wrote the last position, from which the engine's start sets the night colours.
    TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    quorv_test::MotorConVentana::TearDown();
  }
};

TEST_F(VisorMovingMapPtyThreads, AnAndorraLogOnAPseudoTerminalMovesThePaintedMap) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  ASSERT_TRUE(quorv_test::HavePeer("socat")) << "peer tool missing: socat";
  TQuorvGPSEngineInterface motor;
  DString error;
  ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
  std::string const dir = quorv_test::NewTempSubdir("visor_pty_andorra");

  // A drive north-east through Andorra la Vella, one fix a second from now on, some 40 m apart.
  constexpr int kPuntos = 6;
  double const inicio = std::floor(Reloj_UTC_Ahora());
  std::ostringstream g;
  g.precision(10);
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><name>T</name><trkseg>\n";
  for (int i = 0; i < kPuntos; ++i) {
    TTempsUTC t;
    t.Set_Unix_Seconds(inicio + i);
    char hora[40];
    std::snprintf(hora, sizeof hora, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(t.year),
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.seconds));
    g << "<trkpt lat=\"" << 42.5060 + 0.0003 * i << "\" lon=\"" << 1.5210 + 0.0003 * i << "\"><ele>1050</ele><time>"
      << hora << "</time><fix>3d</fix><sat>8</sat><hdop>0.9</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/andorra.gpx", g.str()));
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -i gpx -f '" + dir + "/andorra.gpx' -o nmea -F '" + dir + "/andorra.nmea'"), 0);
  std::vector<std::string> const segundos = Por_Segundos(quorv_test::ReadFileBytes(dir + "/andorra.nmea"));
  ASSERT_EQ(segundos.size(), static_cast<size_t>(kPuntos));

  constexpr int kCom = 17;
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  quorv_test::Entrada_NMEA(kCom);
  TConfigPuerto const antes = TConfig::Global().Puertos.Get_Port(0);

  // The catalogue: a street map of 2 m a pixel over the town, its picture no two rows alike.
  std::string const mapas = dir + "/maps";
  std::filesystem::create_directories(mapas);
  ASSERT_TRUE(quorv_test::WriteFileBytes(mapas + "/calles.bmp", mapa_test::Bmp(1000, 1000, [](int x, int y) {
    return static_cast<uint32_t>(((x * 37) ^ (y * 91) ^ (x * y)) & 0xFFFFFF);
  })));
  ASSERT_TRUE(quorv_test::WriteFileBytes(mapas + "/calles.map",
                                         mapa_test::Ozi_Utm("calles.bmp", 1000, 1000, 376500.0, 4707500.0, 2.0)));
  {
    TConfig& c = TConfig::Global();
    c.Maps2 = quorv_test::Nombre(mapas).c_str();
    c.Maps2.Resplit();
    c.Scan_forMaps_Interval = TDifTemps(86400.0);
    c.Scan_forMaps_NextTime = false;
    TTemps ahora;
    ahora.Set_Ahora();
    c.LastTime_Scan_forMaps = ahora;
    c.CambioMapa_MovingMap = 1;
    c.OffRoadOnRoadMode = 0;
  }
  {
    VisorChecks visor;
    auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    documento->indice->Load_Or_Scan(nullptr, true);
    ASSERT_EQ(documento->indice->Maps.Count(), 1);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    auto* cola = new quorv_test::EventoGPSDoble();
    documento->evento = cola;
    TMapa* mapa = nullptr;
    ASSERT_NO_FATAL_FAILURE(carreteras_andorra::Carga_Mapa(documento->maps, dir, mapa));
    visor.idc.SetProjection(mapa->Projection);

    constexpr int kAncho = 160;
    constexpr int kAlto = 120;
    // 2 m a pixel, the vehicle kept low in the view at once.
    visor.idc.view_width = kAncho;
    visor.idc.view_height = kAlto;
    visor.idc.CenterOn(geo_test::PuntoUTM(377500.0, 4706500.0), 0.5f);
    TConfig::Global().CenterMode_MovingMap = 2;
    Smooth_Camera_Pannings_Setting() = false;
    visor.movil_pixel_x = 70;
    visor.movil_pixel_y = 85;

    TImagenIG imagen;
    ASSERT_TRUE(imagen.CreaCompatibleSiCambia(kAncho, -kAlto, 16, 0));
    IDC app;
    app.view_width = kAncho;
    app.view_height = kAlto;
    app.BeginPaint(imagen);
    int const paso = kAncho + (kAncho & 1);
    auto const* px = static_cast<uint16_t const*>(imagen.GetBits());

    visor.Set_MovingMap(-1);
    ASSERT_NE(documento->flota.Reader(0), nullptr);
    std::vector<std::vector<uint16_t>> frames;
    for (int i = 0; i < kPuntos; ++i) {
      SCOPED_TRACE(i);
      par.Escribe_Par(segundos[static_cast<size_t>(i)]);
      TDatosMovilMovingMap* movil = nullptr;
      ASSERT_TRUE(Hasta([&] {
        Bombea(*cola, visor);
        movil = documento->flota.Get_Current_Mobile();
        return movil != nullptr && std::fabs(movil->Last_Fix_Point().tiempo - (inicio + i)) < 0.5;
      }));
      Bombea(*cola, visor);
      visor.RepintateI(&app, nullptr, false);
      TPuntVol const fix = movil->Last_Fix_Point();
      TPuntoGrados grados;
      ASSERT_TRUE(fix.posicion.Get_Grados(grados));
      EXPECT_NEAR(grados.lat, 42.5060 + 0.0003 * i, 1e-5);
      visor.idc.UpdateMatrices();
      TPointIG pixel;
      ASSERT_TRUE(visor.idc.CoordToPixel(fix.posicion, pixel));
      EXPECT_NEAR(pixel.x, visor.movil_pixel_x, 1);
      EXPECT_NEAR(pixel.y, visor.movil_pixel_y, 1);
      std::vector<uint16_t> frame;
      for (int y = 0; y < kAlto; ++y) frame.insert(frame.end(), px + y * paso, px + y * paso + kAncho);
      frames.push_back(std::move(frame));
    }
    app.Cerrar();
    // The map moved under the vehicle: the first and last frames are different pictures.
    ASSERT_EQ(frames.size(), static_cast<size_t>(kPuntos));
    size_t distintos = 0;
    for (size_t k = 0; k < frames.front().size(); ++k) distintos += frames.front()[k] != frames.back()[k];
    EXPECT_GT(distintos, frames.front().size() / 100);
    // The street map was opened once, at the first fix, and is drawn first.
    EXPECT_EQ(visor.abiertos, std::vector<std::string>({"calles"}));
    TMapa* primero = documento->maps.Get_First_Drawn_Map();
    ASSERT_NE(primero, nullptr);
    EXPECT_STREQ(primero->nom.nom_fitx_sinext().c_str(), "calles");

    documento->flota.Stop_Source(-1);
    Bombea(*cola, visor);
    visor.Shutdown();
    delete documento;
  }
  par.Stop();
  TConfig::Global().Puertos.Set_Port(0, antes);
  motor.Close(true);
}

// One fix of a drive: where and when.
struct Punto_Log {
  double lat;
  double lon;
  double t;
  // Degrees and metres a second; below 0 the receiver gives none.
  double rumbo = -1.0;
  double velocidad = -1.0;
};

// gpsbabel's NMEA of the points (a GPX track, one point a second), as the receiver would send it:
// the lines of each second together. Empty when gpsbabel failed.
std::vector<std::string> Log_Por_Segundos(std::string const& dir, std::string const& nombre,
                                          std::vector<Punto_Log> const& puntos) {
  std::ostringstream g;
  g.precision(10);
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><name>T</name><trkseg>\n";
  for (Punto_Log const& p : puntos) {
    TTempsUTC t;
    t.Set_Unix_Seconds(p.t);
    char hora[40];
    std::snprintf(hora, sizeof hora, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(t.year),
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.seconds));
    g << "<trkpt lat=\"" << p.lat << "\" lon=\"" << p.lon << "\"><ele>1050</ele><time>" << hora << "</time>";
    if (p.rumbo >= 0.0) g << "<course>" << p.rumbo << "</course>";
    if (p.velocidad >= 0.0) g << "<speed>" << p.velocidad << "</speed>";
    g << "<fix>3d</fix><sat>8</sat><hdop>0.9</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  std::string const gpx = dir + "/" + nombre + ".gpx";
  std::string const nmea = dir + "/" + nombre + ".nmea";
  if (!quorv_test::WriteFileBytes(gpx, g.str())) return {};
  if (quorv_test::RunCommand("gpsbabel -i gpx -f '" + gpx + "' -o nmea -F '" + nmea + "'") != 0) return {};
  return Por_Segundos(quorv_test::ReadFileBytes(nmea));
}

std::atomic<double>& Hora_Log() {
  static std::atomic<double> t{0.0};
  return t;
}
double Reloj_Log() { return Hora_Log().load(); }

std::string Palabra_Cue(char const* fichero) {
  std::string s = fichero;
  size_t const barra = s.find_last_of("\\/");
  if (barra != std::string::npos) s = s.substr(barra + 1);
  size_t const punto = s.rfind('.');
  if (punto != std::string::npos) s = s.substr(0, punto);
  return s;
}

// A go-to on the Andorra network with the own receiver on a pseudo-terminal: the log leaves the route
// by 300 m; after the recalculation time one new route is adopted into the same route object, from
// where the vehicle is, and the log then follows its road; the cues queued on the way name the route's
// manoeuvres in order. The test drives the clock with the log's times.
TEST_F(VisorMovingMapPtyThreads, ARouteLeftOnAPseudoTerminalIsRecalculatedAndFollowedAgain) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  ASSERT_TRUE(quorv_test::HavePeer("socat")) << "peer tool missing: socat";
  TQuorvGPSEngineInterface motor;
  DString error;
  ASSERT_TRUE(quorv_test::Start_Engine(motor, ventana_, error)) << error.c_str();
  std::string const dir = quorv_test::NewTempSubdir("visor_pty_ruta");
  double t = std::floor(Reloj_UTC_Ahora());
  Hora_Log().store(t);
  Set_Reloj(&Reloj_Log);
  hilos_ruta::LogPrueba log{"visor_pty_ruta"};
  TThreadPitidos::Set_Hold_For_Tests(true);
  TThreadPitidos::Global().Clear_Queue();
  std::string const mascara = std::to_string(TAjustesPerfilRuta::Mascara().GetValor());
  std::string const algoritmo = std::to_string(TAjustesPerfilRuta::Algoritmo().GetValor());
  std::string const vehiculo = std::to_string(TAjustesPerfilRuta::Vehiculo().GetValor());
  struct Suelta {
    std::string mascara, algoritmo, vehiculo;
    std::shared_ptr<TAjustesMovil const> registro;
    ~Suelta() {
      TDatosMovilMovingMap::Set_Settings(*registro);
      TThreadPitidos::Global().Clear_Queue();
      TThreadPitidos::Set_Hold_For_Tests(false);
      TAjustesPerfilRuta::Mascara().SetValorStr(mascara.c_str(), false);
      TAjustesPerfilRuta::Algoritmo().SetValorStr(algoritmo.c_str(), false);
      TAjustesPerfilRuta::Vehiculo().SetValorStr(vehiculo.c_str(), false);
      TConfig::Global().OffRoadOnRoadMode = 0;
      TConfig::Global().MapsMaxNumber = 3;
      Set_Reloj(nullptr);
    }
  } suelta{mascara, algoritmo, vehiculo, TDatosMovilMovingMap::Settings()};
  // A car on the shortest routes, on-road, no map change.
  TAjustesPerfilRuta::Mascara().SetValorStr("7", false);
  TAjustesPerfilRuta::Algoritmo().SetValorStr("0", false);
  TAjustesPerfilRuta::Vehiculo().SetValorStr("2", false);
  TConfig& c = TConfig::Global();
  c.OffRoadOnRoadMode = 1;
  c.CambioMapa_MovingMap = 0;
  c.MapsMaxNumber = 0;
  c.Time_To_Recalc_OnRoad = 4;
  // The objects follow their routes by the on-road rules from now on, as after a change of the setting.
  TDatosMovilMovingMap::Refresh_Settings(c);

  constexpr int kCom = 18;
  ParSocat par(kCom);
  ASSERT_TRUE(par.Start());
  quorv_test::Entrada_NMEA(kCom);
  TConfigPuerto const antes = c.Puertos.Get_Port(0);
  {
    VisorChecks visor;
    auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    auto* cola = new quorv_test::EventoGPSDoble();
    documento->evento = cola;
    TMapa* mapa = nullptr;
    ASSERT_NO_FATAL_FAILURE(carreteras_andorra::Carga_Mapa(documento->maps, dir, mapa));
    visor.idc.SetProjection(mapa->Projection);
    ASSERT_EQ(visor.cjto_charts, &documento->maps);

    visor.Set_MovingMap(-1);
    ASSERT_NE(documento->flota.Reader(0), nullptr);
    TDatosMovilMovingMap* movil = nullptr;
    // Sends one second of the log and plays the application's loop until the fix is the mobile's;
    // a recalculation asked for is answered before the next second.
    auto envia = [&](std::string const& segundo, double cuando) {
      Hora_Log().store(cuando);
      par.Escribe_Par(segundo);
      bool llegado = Hasta([&] {
        Bombea(*cola, visor);
        movil = documento->flota.Get_Current_Mobile();
        return movil != nullptr && std::fabs(movil->Last_Fix_Point().tiempo - cuando) < 0.5;
      });
      Bombea(*cola, visor);
      if (visor.thread_routing != nullptr) {
        TThreadRouting* hilo = visor.thread_routing.get();
        hilos_ruta::Espera([&] { return hilo->Result_Ready() || (!hilo->Busy() && !hilo->Pending()); });
      }
      return llegado;
    };

    // Standing at the start, north of Andorra la Vella's centre, on a road.
    TPuntoGrados const salida(1.5322, 42.5098);
    std::vector<Punto_Log> inicio;
    for (int i = 1; i <= 3; ++i) inicio.push_back({salida.lat, salida.lon, t + i});
    std::vector<std::string> segundos = Log_Por_Segundos(dir, "inicio", inicio);
    ASSERT_EQ(segundos.size(), inicio.size());
    for (size_t i = 0; i < segundos.size(); ++i) ASSERT_TRUE(envia(segundos[i], inicio[i].t)) << i;
    t = inicio.back().t;
    ASSERT_NE(movil, nullptr);

    // Going to Encamp.
    TBaliza destino(nullptr);
    destino.nom = "Destination";
    destino.posicion.Set_Grados(TPuntoGrados(1.5800, 42.5340));
    ASSERT_TRUE(visor.Moving_Map_Goto_Waypoint(&destino, nullptr, false, 0));
    TRuta* ruta = movil->ruta;
    ASSERT_NE(ruta, nullptr);
    ASSERT_NE(ruta->On_Road(), nullptr);
    TPuntoCoord const salida_antes = ruta->Waypoint(0).posicion;

    // 300 m north of the start, one fix a second, until the new route is adopted.
    TPuntoGrados const fuera(salida.lon, salida.lat + 300.0 / 111120.0);
    std::vector<Punto_Log> lejos;
    for (int i = 1; i <= 20; ++i) lejos.push_back({fuera.lat, fuera.lon, t + i});
    segundos = Log_Por_Segundos(dir, "lejos", lejos);
    ASSERT_EQ(segundos.size(), lejos.size());
    bool adoptada = false;
    int fuera_hasta = 0;
    for (size_t i = 0; i < segundos.size() && !adoptada; ++i) {
      ASSERT_TRUE(envia(segundos[i], lejos[i].t)) << i;
      t = lejos[i].t;
      TThreadBlockElem lectura(movil, BlockElem_Lectura);
      adoptada = ruta->Recalculated;
      fuera_hasta = static_cast<int>(i) + 1;
    }
    ASSERT_TRUE(adoptada);
    // The first fix off the route starts the count; more than 4 s later the request goes.
    EXPECT_GE(fuera_hasta, 6);
    EXPECT_EQ(log.Veces("Activando ruta recalculada"), 1);
    EXPECT_EQ(movil->ruta, ruta);
    TPuntoCoord lejos_punto;
    lejos_punto.Set_Grados(fuera);
    {
      TThreadBlockElem objeto(movil, BlockElem_Lectura);
      TThreadBlockElem linea(ruta, BlockElem_Lectura);
      EXPECT_TRUE(movil->ruta_por_carretera);
      EXPECT_LT(ruta->Waypoint(0).posicion.Distance(lejos_punto, 1), 50.0);
      EXPECT_GT(ruta->Waypoint(0).posicion.Distance(salida_antes, 1), 50.0);
    }
    TThreadPitidos::Global().Clear_Queue();

    // Then along the new route's road, 15 m a second, heading along it, over its first six legs: round
    // the hook of a link, where the road 100 m on already runs back, and 70 m past a junction and back.
    std::vector<TPuntoCoord> camino;
    {
      TThreadBlockElem linea(ruta, BlockElem_Lectura);
      for (int32_t k = 0; k + 1 < ruta->Numero() && k < 6; ++k) {
        TPolilineaCoords const* forma = ruta->Waypoint(k).polilinea;
        ASSERT_NE(forma, nullptr) << k;
        for (int32_t j = 0; j < forma->puntos.Count(); ++j) {
          if (camino.empty() || !forma->puntos[j].Same_Position(camino.back())) camino.push_back(forma->puntos[j]);
        }
      }
    }
    std::vector<Punto_Log> carretera;
    TPuntoCoord aqui = camino.front();
    for (size_t k = 1; k < camino.size(); ++k) {
      double d = aqui.Distance(camino[k], 1);
      while (d >= 15.0) {
        TPuntoGrados a, b;
        aqui.Get_Grados(a);
        camino[k].Get_Grados(b);
        double const f = 15.0 / d;
        aqui.Set_Grados(TPuntoGrados(a.lon + f * (b.lon - a.lon), a.lat + f * (b.lat - a.lat)));
        TPuntoGrados g;
        aqui.Get_Grados(g);
        // Heading along the road, at 15 m/s.
        double const rumbo = camino[k - 1].Bearing_To(camino[k], 0) * 180.0 / 3.14159265358979;
        carretera.push_back({g.lat, g.lon, t + static_cast<double>(carretera.size() + 1), rumbo < 0.0 ? rumbo + 360.0 : rumbo, 15.0});
        d = aqui.Distance(camino[k], 1);
      }
    }
    ASSERT_GT(carretera.size(), 20u);
    segundos = Log_Por_Segundos(dir, "carretera", carretera);
    ASSERT_EQ(segundos.size(), carretera.size());
    std::vector<std::vector<std::string>> oidos;
    std::vector<float> donde;
    int fuera_de_ruta = 0;
    for (size_t i = 0; i < segundos.size(); ++i) {
      ASSERT_TRUE(envia(segundos[i], carretera[i].t)) << i;
      VectorP<TWavConTipo> sonidos(0, 4, true);
      TThreadPitidos::Global().Copy_Queue(sonidos);
      TThreadBlockElem lectura(movil, BlockElem_Lectura);
      if (i > 3 && movil->Off_Route_Count() > 0) ++fuera_de_ruta;
      if (sonidos.Count() == 0) continue;
      std::vector<std::string> palabras;
      for (int32_t z = 0; z < sonidos.Count(); ++z) palabras.push_back(Palabra_Cue(sonidos[z].File.c_str()));
      oidos.push_back(palabras);
      donde.push_back(movil->distancia_ruta);
      TThreadPitidos::Global().Clear_Queue();
    }
    EXPECT_EQ(fuera_de_ruta, 0) << "on the new route all along";
    EXPECT_EQ(log.Veces("Activando ruta recalculada"), 1);
    {
      TThreadBlockElem objeto(movil, BlockElem_Lectura);
      EXPECT_GT(movil->posicion_ruta, 1.0f);
    }
    // Each cue leads with the words of a manoeuvre of the route that is still ahead, later than the
    // one before.
    ASSERT_FALSE(oidos.empty()) << "a manoeuvre was announced";
    int32_t previa = 0;
    for (size_t k = 0; k < oidos.size(); ++k) {
      std::string texto;
      for (auto const& p : oidos[k]) texto += p + " ";
      SCOPED_TRACE(texto);
      std::vector<std::string> resto = oidos[k];
      if (!resto.empty() && resto[0] == "after") {
        size_t const n = resto.size() > 2 && resto[2] == "Meters" ? 3 : 2;
        resto.erase(resto.begin(), resto.begin() + static_cast<long>(std::min(n, resto.size())));
      }
      TThreadBlockElem linea(ruta, BlockElem_Lectura);
      int32_t hallada = -1;
      for (int32_t j = std::max(previa, 1); j < ruta->Numero() && hallada < 0; ++j) {
        Vector<DString> lista(0, 4);
        if (!Manoeuvre_Words(Manoeuvre_Code(ruta->Waypoint(j)), lista) || lista.Count() == 0) continue;
        if (ruta->Length_Between(0, j) + 30.0f < donde[k]) continue;
        bool igual = static_cast<int32_t>(resto.size()) >= lista.Count();
        for (int32_t z = 0; igual && z < lista.Count(); ++z) igual = resto[static_cast<size_t>(z)] == Palabra_Cue(lista[z].c_str());
        if (igual) hallada = j;
      }
      EXPECT_GE(hallada, previa) << "a manoeuvre of the route ahead, in order";
      if (hallada >= 0) previa = hallada;
    }

    documento->flota.Stop_Source(-1);
    Bombea(*cola, visor);
    visor.Stop_Threads();
    visor.Shutdown();
    delete documento;
  }
  par.Stop();
  c.Puertos.Set_Port(0, antes);
  c.CambioMapa_MovingMap = 1;
  motor.Close(true);
}

}  // namespace
