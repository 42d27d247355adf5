// The device viewer's switch of the primary receiver, with a reader that runs on a protocol double.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/config.h"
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
#include "tests/support/mapa_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/geo/vista_plano.h"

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
  // The log's lines by second (the time field of every sentence that has one).
  std::vector<std::string> segundos;
  {
    std::istringstream l(quorv_test::ReadFileBytes(dir + "/andorra.nmea"));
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
  }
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
    // The sample map's vector data over a grey image of the country (UTM 31, 100 m a pixel).
    ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/andorra.bmp", mapa_test::Bmp(400, 350, [](int, int) { return 0x808080u; })));
    ASSERT_TRUE(quorv_test::WriteFileBytes(
        dir + "/andorra.map", mapa_test::Ozi_Utm((dir + "/andorra.bmp").c_str(), 400, 350, 365000.0, 4728000.0, 100.0)));
    auto* mapa = new TMapa(&documento->maps);
    ASSERT_TRUE(mapa->TMapa::LeeEx(quorv_test::Nombre(dir + "/andorra.map"), error, nullptr, false, nullptr)) << error.c_str();
    mapa->flags |= TElementoGPS::kFlagVisible;
    auto* vect = new TMapaVectorialFast(mapa);
    std::string const vmap = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    ASSERT_TRUE(vect->Open_Map_File(TStringNomFitx(vmap.c_str()), error, nullptr, nullptr, false)) << error.c_str();
    mapa->Vector_Map = vect;
    mapa->Kind = 0x1;
    ASSERT_TRUE(documento->maps.Add_Map(mapa, 1, error, nullptr, nullptr, nullptr)) << error.c_str();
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

}  // namespace
