// The Garmin device operations against the fake receiver on a socat pty.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo_garmin.h"
#include "engine/gps/puerto_com.h"
#include "engine/gps/registros_garmin.h"
#include "engine/gps/thread_comm.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "tests/garmin_fake/dispositivo_garmin.h"
#include "tests/gps/dialogo_host_doble.h"
#include "tests/gps/lector_registro.h"
#include "tests/gps/par_socat.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

namespace quorv_test {

constexpr int kComFalso = 14;
constexpr double kT0 = 1700000000.0;

DString T(int n) { return TIdiomaDefGPS::Texto('M', n); }

// Records what the operations post and serves their interface-thread calls at once.
class DestinoGrabador : public TEventoGPS {
 public:
  void Post(uint32_t message, WPARAM w, LPARAM l) override {
    if (message == kMensajeLlamadaUI) {
      ++llamadas;
      Serve_UI_Call(l, servir);
      return;
    }
    std::lock_guard<std::mutex> lock(m);
    mensajes.push_back({message, w, l});
  }
  void Post_Once(uint32_t message, WPARAM w, LPARAM l) override { Post(message, w, l); }
  int Cuenta(uint32_t message, WPARAM w) {
    std::lock_guard<std::mutex> lock(m);
    int n = 0;
    for (auto const& x : mensajes) n += x.message == message && x.w == w ? 1 : 0;
    return n;
  }
  struct M {
    uint32_t message;
    WPARAM w;
    LPARAM l;
  };
  std::mutex m;
  std::vector<M> mensajes;
  std::atomic<int> llamadas{0};
  bool servir = true;
};

std::atomic<int> preguntas{0};
bool Responde_Si(bool& active_log) {
  ++preguntas;
  active_log = false;
  return true;
}
bool Responde_No(bool&) {
  ++preguntas;
  return false;
}

ConfigFalso Con_Tags(ConfigFalso c, std::vector<std::pair<char, uint16_t>> tags) {
  c.tags = std::move(tags);
  return c;
}

// The reference devices with the link protocol replaced.
ConfigFalso Con_Link(ConfigFalso c, uint16_t link) {
  for (auto& t : c.tags) {
    if (t.first == 'L') t.second = link;
  }
  return c;
}

WptFalso W(char const* n, double lat, double lon, float alt) { return {n, lat, lon, alt}; }

TrackFalso Track(char const* name, int n, double t0, double lat0) {
  TrackFalso t;
  t.name = name;
  for (int i = 0; i < n; ++i) t.pts.push_back({lat0 + i * 0.001, 1.5 + i * 0.0005, 1000.0f + i, t0 + i * 10.0, false});
  return t;
}

class GarminFalsoThreads : public ::testing::Test {
 protected:
  // The shipped language lines, so that the messages compared (a cancel, an error, a NAK) differ.
  void SetUp() override {
    idioma_ = std::make_unique<quorv_test::IdiomaGlobal>();
    ASSERT_TRUE(quorv_test::WriteFileBytes(
        quorv_test::TempDir() + "/idioma.def",
        quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def")));
    DString error;
    ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
    ASSERT_STRNE(T(1).c_str(), T(8).c_str());
  }
  void Arranca(ConfigFalso c) {
    socat_ = std::make_unique<ParSocat>(kComFalso);
    ASSERT_TRUE(socat_->Start()) << "socat is needed for the fake Garmin receiver";
    fake = std::make_unique<DispositivoGarmin>(std::move(c));
    ASSERT_TRUE(fake->Start(socat_->Enlace_Par()));
    ASSERT_TRUE(port.Open(9600, kComFalso - 1, 9600, TConfigPuerto()));
  }
  void TearDown() override {
    Set_Track_Name_Question(nullptr);
    port.Close();
    if (fake) fake->Stop();
    if (socat_) socat_->Stop();
  }
  bool Identifica(DString& nombre, DString& serie, DString& detalles, TErrorPr& e) {
    DString t2;
    DString* textos[3] = {&serie, &t2, &detalles};
    int32_t codigo = 0;
    return proto.Identify(nullptr, nombre, port, codigo, nullptr, false, textos, comm_op::kIdentify, e);
  }
  void Identifica_Bien() {
    DString n, s, d;
    TErrorPr e;
    ASSERT_TRUE(Identifica(n, s, d, e)) << e.Message.c_str() << " " << e.Detail.c_str();
  }
  int Enviados(uint16_t id) {
    int n = 0;
    for (auto const& r : fake->Received()) n += r.id == id ? 1 : 0;
    return n;
  }
  // An operation that ends before the device's answer (a download cancelled after its command, a
  // command that awaits nothing) leaves that answer on the line, or in the socat relay after the next
  // exchange's purge: it is taken off here and the device is left to finish, so the next exchange
  // does not read it, or the device's answer to its first packet, as its own.
  void Quita_Dejado(uint16_t primero) {
    TPaqueteRx p;
    TErrorPr e;
    ASSERT_TRUE(TProtocoloGarmin::Recibe(port, p, e, 15000)) << e.Detail.c_str();
    EXPECT_EQ(p.Id, primero);
    ASSERT_TRUE(fake->Wait_Idle(15000)) << "the device is still in the download it was left in";
  }
  template <typename F>
  TErrorPr Falla(F f) {
    try {
      f();
    } catch (TErrorPr const& e) {
      return e;
    }
    ADD_FAILURE() << "no error";
    return TErrorPr();
  }

  // Put back when the fixture goes, after the last TearDown (tests call it to change devices).
  std::unique_ptr<quorv_test::IdiomaGlobal> idioma_;
  std::unique_ptr<ParSocat> socat_;
  std::unique_ptr<DispositivoGarmin> fake;
  TPuertoCom port;
  TProtocoloGarmin proto;
  DestinoGrabador destino;
};

TEST(GarminSlots, SpeedsAndCapabilities) {
  TProtocoloGarmin g;
  TPuertoCom port;
  EXPECT_EQ(g.Forced_Baud_Rate(port, comm_op::kIdentify), 9600);
  std::vector<int32_t> velocidades;
  int32_t defecto = 0;
  DString texto;
  g.Get_Baud_Rates(velocidades, defecto, texto);
  EXPECT_EQ(velocidades, std::vector<int32_t>{9600});
  EXPECT_EQ(defecto, 9600);
  EXPECT_EQ(g.Get_Max_Read_Failures(), -1);
  bool const si[] = {g.Uses_Serial_Port(), g.Capability_26(), g.Can_Identify(), g.Has_Real_Time(),
                     g.Can_Download_Tracks(), g.Can_Upload_Tracks(), g.Can_Upload_Waypoints(),
                     g.Can_Download_Waypoints(), g.Can_Turn_Off(), g.Can_Upload_Routes(), g.Can_Download_Routes(),
                     g.Can_Send_Waypoint(), g.Can_Read_Time(), g.Needs_Fix_Test(), g.Capability_45(),
                     g.Route_Upload_Flag()};
  for (size_t i = 0; i < std::size(si); ++i) EXPECT_TRUE(si[i]) << i;
  DString t;
  bool const no[] = {g.Capability_23(), g.Can_Delete_Tracks(), g.Can_Delete_Waypoints(), g.Can_Delete_Routes(),
                     g.Capability_36(), g.Capability_41(), g.Get_Operation_Instructions(1, t),
                     g.Get_Operation_Warning(1, t), g.Admits_USB(), g.Capability_54()};
  for (size_t i = 0; i < std::size(no); ++i) EXPECT_FALSE(no[i]) << i;
  EXPECT_FALSE(g.Pvt_Started);
  EXPECT_EQ(g.Caps.Waypoint_Type, 100);
}

TEST_F(GarminFalsoThreads, IdentifyCases) {
  struct Caso {
    char const* nombre;
    ConfigFalso config;
    bool ok;
    char const* mensaje;  // the error's message start when it fails
    char const* serie;
  };
  ConfigFalso sin_array = Device_D108();
  sin_array.protocol_array = false;
  ConfigFalso sin_array_sin_serie = sin_array;
  sin_array_sin_serie.unit_id = false;
  ConfigFalso p96 = Device_D108();
  p96.product_id = 96;
  std::vector<Caso> casos = {
      {"D108 device", Device_D108(), true, "", "3456789012"},
      {"no array, a serial", sin_array, false, "No caps found for Garmin 255,", ""},
      {"no array, no serial", sin_array_sin_serie, true, "", "NA"},
      {"product 96", p96, true, "", "NA"},
  };
  for (auto& k : casos) {
    SCOPED_TRACE(k.nombre);
    TearDown();
    Arranca(k.config);
    DString n, s, d;
    TErrorPr e;
    proto.Pvt_Started = true;
    bool const ok = Identifica(n, s, d, e);
    EXPECT_FALSE(proto.Pvt_Started);
    ASSERT_EQ(ok, k.ok) << e.Message.c_str();
    if (!ok) {
      EXPECT_STREQ(e.Message.c_str(), k.mensaje);
      EXPECT_FALSE(e.Retryable);
      EXPECT_TRUE(n.IsEmpty());
      continue;
    }
    EXPECT_STREQ(s.c_str(), k.serie);
    EXPECT_EQ(proto.Product_Id, k.config.product_id);
    std::string const esperado = "id=" + std::to_string(k.config.product_id) + "  " + k.config.description;
    EXPECT_STREQ(n.c_str(), esperado.c_str());
    if (k.config.protocol_array) {
      EXPECT_NE(std::string(d.c_str()).find("L001 A010 A100 D108 A200 D201 D108 A301 D310 D301"), std::string::npos)
          << d.c_str();
      EXPECT_EQ(proto.Caps.Waypoint_Type, 108);
      EXPECT_EQ(proto.Caps.Track_Header_Type, 310);
      EXPECT_EQ(proto.Caps.Pvt_Protocol, 800);
    } else {
      EXPECT_EQ(proto.Caps.Waypoint_Type, 100);
      EXPECT_EQ(proto.Caps.Route_Header_Type, 201);
      EXPECT_EQ(proto.Caps.Track_Point_Type, 300);
      EXPECT_EQ(proto.Caps.Date_Time_Type, 600);
      EXPECT_EQ(proto.Caps.Link_Protocol, 1);
    }
  }
}

TEST_F(GarminFalsoThreads, IdentifyFaults) {
  // An echoing line.
  Arranca(Device_D108());
  fake->echo = true;
  DString n, s, d;
  TErrorPr e;
  EXPECT_FALSE(Identifica(n, s, d, e));
  EXPECT_STREQ(e.Message.c_str(), T(19).c_str());
  EXPECT_TRUE(e.Retryable);

  // A stray packet first: the transfer is aborted and the product asked again.
  TearDown();
  ConfigFalso c = Device_D108();
  c.ext_product = {"SW v3.20", "Ext extra"};
  Arranca(c);
  fake->stray_identify = 1;
  ASSERT_TRUE(Identifica(n, s, d, e)) << e.Message.c_str() << e.Detail.c_str();
  bool abort = false;
  for (auto const& r : fake->Received()) abort = abort || (r.id == garmin_pid::Command_Data && r.data[0] == 0);
  EXPECT_TRUE(abort);
  EXPECT_GE(Enviados(garmin_pid::Product_Rqst), 2);
  EXPECT_NE(std::string(d.c_str()).find("SW v3.20\r\nExt extra\r\n"), std::string::npos) << d.c_str();

  // A device that answers Product_Rqst with anything but its ACK gives up with no response.
  fake->ignore_rqst = true;
  EXPECT_FALSE(Identifica(n, s, d, e));
  EXPECT_TRUE(e.No_Response);
}

TEST_F(GarminFalsoThreads, DownloadTracksSplitAndLaps) {
  Arranca(Device_D108());
  Identifica_Bien();
  fake->tracks = {Track("Morning", 7, kT0, 42.5), Track("Evening", 4, kT0 + 3600, 42.6)};
  struct Caso {
    bool split;
    bool rapido;
    int tracks;
  } const casos[] = {{false, true, 1}, {true, true, 2}, {false, false, 1}, {true, false, 2}};
  for (auto const& k : casos) {
    SCOPED_TRACE(std::to_string(k.split) + " fast " + std::to_string(k.rapido));
    TConfigComm ajustes = *TConfig::Global().Link_Settings();
    ajustes.Comm_Fast_Garmin = k.rapido;
    TConfig::Global().Set_Link_Settings(ajustes);
    TListaVolGPS lista(4, 4, true);
    lista.Insert(new TVolGPS());
    proto.Download_Tracks(&destino, lista, port, nullptr, k.split, nullptr);
    ASSERT_EQ(lista.Count(), k.tracks);
    if (k.split) {
      EXPECT_STREQ(lista[0].nom.c_str(), "Morning");
      EXPECT_EQ(lista[0].puntos.Count(), 7);
      EXPECT_STREQ(lista[1].nom.c_str(), "Evening");
      EXPECT_EQ(lista[1].puntos.Count(), 4);
    } else {
      EXPECT_EQ(lista[0].puntos.Count(), 11);
    }
    double lon, lat;
    lista[0].puntos[1].posicion.Get_Position(lon, lat);
    EXPECT_NEAR(lat, 42.501, 1e-6);
    EXPECT_NEAR(lon, 1.5005, 1e-6);
    EXPECT_NEAR(lista[0].puntos[1].tiempo, kT0 + 10, 1e-3);
    EXPECT_FALSE(lista[0].sin_tiempos);
  }
  TConfigComm ajustes = *TConfig::Global().Link_Settings();
  ajustes.Comm_Fast_Garmin = true;
  TConfig::Global().Set_Link_Settings(ajustes);
  EXPECT_GT(destino.Cuenta(kMensajeRangoProgreso, 13), 0);
  EXPECT_GT(destino.Cuenta(kMensajePasoProgreso, 3), 0);

  // Points before 1990 flag the track.
  fake->tracks = {Track("Old", 3, 600000000.0, 42.5)};
  TListaVolGPS viejo(4, 4, true);
  proto.Download_Tracks(&destino, viejo, port, nullptr, false, nullptr);
  ASSERT_EQ(viejo.Count(), 1);
  EXPECT_TRUE(viejo[0].sin_tiempos);

  // Laps of A906 split the tracks at their start and add their energy.
  TearDown();
  ConfigFalso c = Device_D108();
  c.tags.push_back({'A', 906});
  c.tags.push_back({'D', 1011});
  Arranca(c);
  Identifica_Bien();
  ASSERT_TRUE(proto.Caps.Has_Laps());
  fake->tracks = {Track("Run", 10, kT0, 42.5)};
  fake->laps = {{kT0, 100}, {kT0 + 50, 20}};
  TListaVolGPS vueltas(4, 4, true);
  proto.Download_Tracks(&destino, vueltas, port, nullptr, false, nullptr);
  ASSERT_EQ(vueltas.Count(), 1);
  EXPECT_EQ(vueltas[0].puntos.Count(), 11);  // the copy that opens the second lap's segment
  EXPECT_NEAR(vueltas[0].energia_resumen, 120 * 4186.0, 1.0);
}

TEST_F(GarminFalsoThreads, DownloadTracksBadPackets) {
  Arranca(Device_D108());
  Identifica_Bien();
  fake->tracks = {Track("T", 3, kT0, 42.5)};
  // Two bad packets are survived, the third ends the download.
  fake->bad_frames = 2;
  TListaVolGPS lista(4, 4, true);
  proto.Download_Tracks(&destino, lista, port, nullptr, false, nullptr);
  EXPECT_EQ(lista[0].puntos.Count(), 3);
  fake->bad_frames = 3;
  TListaVolGPS otra(4, 4, true);
  TErrorPr e = Falla([&] { proto.Download_Tracks(&destino, otra, port, nullptr, false, nullptr); });
  EXPECT_STREQ(e.Message.c_str(), T(1).c_str());
}

TEST_F(GarminFalsoThreads, UploadTracks) {
  Arranca(Device_D110());
  Identifica_Bien();
  Set_Track_Name_Question(&Responde_Si);
  TListaVolGPS lista(4, 4, true);
  auto* t = new TVolGPS();
  t->nom = "/data/Walk.trk";
  for (int i = 0; i < 12; ++i) {
    auto* p = new TPuntVol();
    Garmin_Position_From_Degrees(42.5 + i * 0.001, 1.5, p->posicion);
    p->posicion.altitud = 900.0f + i;
    p->tiempo = kT0 + i;
    p->flags = i == 0 ? static_cast<uint8_t>(0xFF & ~TPuntVol::kUnido) : 0xFF;
    t->Add_Point(p, -1, false);
  }
  lista.Insert(t);
  preguntas = 0;
  proto.Upload_Tracks(&destino, lista, port, nullptr);
  EXPECT_EQ(preguntas.load(), 1);
  EXPECT_STREQ(lista[0].nom.c_str(), "/data/Walk.trk");  // the header's name only
  ASSERT_EQ(fake->tracks.size(), 1u);
  EXPECT_EQ(fake->tracks[0].name, "Walk");
  EXPECT_EQ(fake->tracks[0].pts.size(), 12u);
  EXPECT_NEAR(fake->tracks[0].pts[11].lat, 42.511, 1e-6);
  EXPECT_EQ(fake->Xfer_Complete_Value(), 6);
  bool records = false;
  for (auto const& r : fake->Received()) records = records || (r.id == garmin_pid::Records && r.data[0] == 13);
  EXPECT_TRUE(records);
  EXPECT_EQ(destino.Cuenta(kMensajeRangoProgreso, 13), 1);
  EXPECT_EQ(destino.Cuenta(kMensajePasoProgreso, 2), 3);  // points 0, 5 and 10

  // Declined: nothing is sent, and the upload ends as cancelled.
  Set_Track_Name_Question(&Responde_No);
  fake->Clear_Received();
  TErrorPr e = Falla([&] { proto.Upload_Tracks(&destino, lista, port, nullptr); });
  EXPECT_STREQ(e.Message.c_str(), T(8).c_str());
  EXPECT_FALSE(e.Retryable);
  EXPECT_TRUE(fake->Received().empty());
  // Nobody takes the question: the same.
  destino.servir = false;
  Set_UI_Call_Bound_For_Tests(200);
  e = Falla([&] { proto.Upload_Tracks(&destino, lista, port, nullptr); });
  Set_UI_Call_Bound_For_Tests(0);
  EXPECT_STREQ(e.Message.c_str(), T(8).c_str());
  destino.servir = true;

  // The cancel flag.
  Set_Track_Name_Question(&Responde_Si);
  std::atomic<int32_t> cancel{1};
  e = Falla([&] { proto.Upload_Tracks(&destino, lista, port, &cancel); });
  EXPECT_STREQ(e.Message.c_str(), T(8).c_str());

  // A device announcing courses is not asked; one without a header type gets no header.
  proto.Caps.Courses = 1;
  preguntas = 0;
  fake->Clear_Received();
  proto.Upload_Tracks(&destino, lista, port, nullptr);
  EXPECT_EQ(preguntas.load(), 0);
  proto.Caps.Courses = 0;
  proto.Caps.Track_Header_Type = -1;
  fake->Clear_Received();
  proto.Upload_Tracks(&destino, lista, port, nullptr);
  EXPECT_EQ(preguntas.load(), 0);
  EXPECT_EQ(Enviados(garmin_pid::Trk_Hdr), 0);
  EXPECT_EQ(Enviados(garmin_pid::Trk_Data), 12);

  // A refused Xfer_Cmplt is only logged: the points are on the device.
  fake->refuse_id = garmin_pid::Xfer_Cmplt;
  fake->refuse_count = 1;
  proto.Upload_Tracks(&destino, lista, port, nullptr);
  EXPECT_EQ(fake->refuse_count.load(), 0);

  // A point that is never acknowledged ends the upload, naming it.
  fake->refuse_id = garmin_pid::Trk_Data;
  fake->refuse_count = 10;
  e = Falla([&] { proto.Upload_Tracks(&destino, lista, port, nullptr); });
  EXPECT_NE(std::string(e.Detail.c_str()).find("track point 0"), std::string::npos) << e.Detail.c_str();
}

TEST_F(GarminFalsoThreads, UploadWaypointsAndRoutes) {
  struct Caso {
    char const* nombre;
    ConfigFalso config;
    uint16_t wpt_id;
    uint16_t rte_id;
    int links;
  };
  std::vector<Caso> casos = {
      {"L001 A200", Device_D108(), 35, 30, 0},
      {"L002 A201", Con_Link(Device_D110(), 2), 43, 39, 3},
  };
  for (auto& k : casos) {
    SCOPED_TRACE(k.nombre);
    TearDown();
    Arranca(k.config);
    Identifica_Bien();
    TBalizas balizas;
    for (int i = 0; i < 3; ++i) {
      auto* b = new TBaliza();
      b->nom = ("WP" + std::to_string(i)).c_str();
      Garmin_Position_From_Degrees(42.0 + i, 1.0 + i, b->posicion);
      b->posicion.altitud = 100.0f * i;
      balizas.Insert_Waypoint(b, -1, false);
    }
    fake->refuse_id = k.wpt_id;
    fake->refuse_count = 2;
    fake->Clear_Received();
    proto.Upload_Waypoints(&destino, balizas, port, nullptr);
    EXPECT_EQ(Enviados(k.wpt_id), 5);  // the refused one sent three times
    ASSERT_EQ(fake->waypoints.size(), 3u);
    EXPECT_EQ(fake->waypoints[2].name, "WP2");
    EXPECT_NEAR(fake->waypoints[2].lat, 44.0, 1e-6);
    EXPECT_EQ(fake->Xfer_Complete_Value(), 6);

    // Routes: one link after every waypoint under A201, the last included.
    TRuta ruta(nullptr);
    ruta.nom = "TOUR";
    for (int i = 0; i < 3; ++i) {
      auto* b = new TBaliza();
      b->nom = (std::string("R") + std::to_string(i)).c_str();
      Garmin_Position_From_Degrees(41.0, 2.0 + i, b->posicion);
      ruta.Insert_Waypoint(b, -1, false);
    }
    fake->Clear_Received();
    proto.Upload_Routes(&destino, ruta, port, nullptr);
    EXPECT_EQ(Enviados(k.rte_id), 3);
    EXPECT_EQ(Enviados(garmin_pid::Rte_Link_Data), k.links);
    ASSERT_EQ(fake->routes.size(), 1u);
    EXPECT_EQ(fake->routes[0].name, "TOUR");
    ASSERT_EQ(fake->routes[0].wpts.size(), 3u);
    EXPECT_EQ(fake->routes[0].wpts[1].name, "R1");
    EXPECT_EQ(fake->Xfer_Complete_Value(), 6);

    // The downloads take the same ids back.
    TBalizas bajadas;
    proto.Download_Waypoints(&destino, bajadas, port, nullptr);
    ASSERT_EQ(bajadas.Numero(), 3);
    EXPECT_STREQ(bajadas.Waypoint(1).nom.c_str(), "WP1");
    VectorP<TBalizasBase> rutas(4, 4, true);
    proto.Download_Routes(&destino, rutas, port, nullptr);
    ASSERT_EQ(rutas.Count(), 1);
    ASSERT_EQ(rutas[0].Numero(), 3);
    EXPECT_STREQ(rutas[0].nom.c_str(), "TOUR");
    EXPECT_STREQ(rutas[0].Waypoint(2).nom.c_str(), "R2");
  }

  // Link protocol 3 has no waypoint ids.
  proto.Caps.Link_Protocol = 3;
  TBalizas una;
  una.Insert_Waypoint(new TBaliza(), -1, false);
  TErrorPr e = Falla([&] { proto.Upload_Waypoints(&destino, una, port, nullptr); });
  EXPECT_STREQ(e.Message.c_str(), "Error en L0XX en Pid_Wpt_Data()");
  TRuta r(nullptr);
  e = Falla([&] { proto.Upload_Routes(&destino, r, port, nullptr); });
  EXPECT_STREQ(e.Message.c_str(), "Error en L0XX en Pid_Rte_Wpt_Data()");
}

TEST_F(GarminFalsoThreads, DownloadFaults) {
  Arranca(Device_D108());
  Identifica_Bien();
  // An empty device: Records 0 ends the download at once.
  TBalizas vacias;
  proto.Download_Waypoints(&destino, vacias, port, nullptr);
  EXPECT_EQ(vacias.Numero(), 0);
  // The cancel flag.
  std::atomic<int32_t> cancel{1};
  fake->waypoints = {W("A", 1, 1, 0)};
  TErrorPr e = Falla([&] { proto.Download_Waypoints(&destino, vacias, port, &cancel); });
  EXPECT_STREQ(e.Message.c_str(), T(8).c_str());
  Quita_Dejado(garmin_pid::Records);
  // A NAK from the device.
  fake->nak_download = 1;
  e = Falla([&] { proto.Download_Waypoints(&destino, vacias, port, nullptr); });
  EXPECT_STREQ(e.Message.c_str(), T(67).c_str());
  ASSERT_TRUE(fake->Wait_Idle(15000)) << "the device is still in the download it was left in";
  // Waypoints announced as route waypoints are an unexpected id.
  proto.Caps.Link_Protocol = 2;
  e = Falla([&] { proto.Download_Waypoints(&destino, vacias, port, nullptr); });
  EXPECT_EQ(std::string(e.Detail.c_str()).rfind("Error en un paquete, Bajar Balizas Pid=35 ", 0), 0u) << e.Detail.c_str();
}

TEST_F(GarminFalsoThreads, DownloadRoutesNaksAndIds) {
  Arranca(Device_D110());
  Identifica_Bien();
  fake->routes = {{"ONE", {W("A1", 42, 1, 10), W("A2", 42.1, 1.1, 20)}}, {"TWO", {W("B1", 41, 2, 0)}}};
  // Two NAKs: the previous packet is acknowledged again and the download goes on; links are dropped.
  fake->nak_download = 2;
  VectorP<TBalizasBase> rutas(4, 4, true);
  proto.Download_Routes(&destino, rutas, port, nullptr);
  ASSERT_EQ(rutas.Count(), 2);
  EXPECT_EQ(rutas[0].Numero(), 2);
  EXPECT_EQ(rutas[1].Numero(), 1);
  EXPECT_STREQ(rutas[1].Waypoint(0).nom.c_str(), "B1");
  EXPECT_GT(destino.Cuenta(kMensajePasoProgreso, 2), 0);
  // Three end it.
  fake->nak_download = 3;
  VectorP<TBalizasBase> otras(4, 4, true);
  TErrorPr e = Falla([&] { proto.Download_Routes(&destino, otras, port, nullptr); });
  EXPECT_STREQ(e.Message.c_str(), T(1).c_str());
  ASSERT_TRUE(fake->Wait_Idle(15000)) << "the device is still in the download it was left in";
  // An id that is not a route's.
  proto.Caps.Link_Protocol = 2;
  e = Falla([&] { proto.Download_Routes(&destino, otras, port, nullptr); });
  EXPECT_EQ(std::string(e.Detail.c_str()).rfind("Error en un paquete, Bajar Rutas Pid=30 ", 0), 0u) << e.Detail.c_str();
  ASSERT_TRUE(fake->Wait_Idle(15000)) << "the device is still in the download it was left in";
  // The cancel flag.
  std::atomic<int32_t> cancel{1};
  e = Falla([&] { proto.Download_Routes(&destino, otras, port, &cancel); });
  EXPECT_STREQ(e.Message.c_str(), T(8).c_str());
  Quita_Dejado(garmin_pid::Records);
  // A waypoint upload cancelled may be tried again; a route upload not.
  TBalizas dos;
  dos.Insert_Waypoint(new TBaliza(), -1, false);
  proto.Caps.Link_Protocol = 1;
  e = Falla([&] { proto.Upload_Waypoints(&destino, dos, port, &cancel); });
  EXPECT_STREQ(e.Message.c_str(), T(8).c_str());
  EXPECT_TRUE(e.Retryable);
  TRuta ruta(nullptr);
  ruta.Insert_Waypoint(new TBaliza(), -1, false);
  e = Falla([&] { proto.Upload_Routes(&destino, ruta, port, &cancel); });
  EXPECT_FALSE(e.Retryable);
}

TEST_F(GarminFalsoThreads, PositionPvtAndPlain) {
  Arranca(Device_D108());
  Identifica_Bien();
  TListaDatosGPS fijos;
  TMonitorProc monitor;
  TErrorPr e;
  ASSERT_TRUE(proto.Pregunta_Datos_Actual(fijos, port, &monitor, 1, e, 0));
  TDatosGPSActual& f = fijos[fijos.Count() - 1];
  EXPECT_STREQ(f.Source_Name.c_str(), "PVT");
  EXPECT_TRUE(f.Position_Valid);
  double lon, lat;
  f.Position.Get_Position(lon, lat);
  EXPECT_NEAR(lat, 42.5, 1e-6);
  EXPECT_GT(f.Satellites, 0);
  ASSERT_TRUE(proto.Pregunta_Datos_Actual(fijos, port, &monitor, 1, e, 0));
  EXPECT_EQ(fake->Pvt_Starts(), 1);
  // A stray packet restarts the stream once; more than four fail.
  fake->stray_pvt = 1;
  ASSERT_TRUE(proto.Pregunta_Datos_Actual(fijos, port, &monitor, 1, e, 0));
  // The reading may end on a record of the running stream before the device has served the start.
  EXPECT_TRUE(fake->Wait_Pvt_Starts(2, 15000));
  EXPECT_EQ(fake->Pvt_Starts(), 2);
  fake->stray_pvt = 6;
  TErrorPr f5 = Falla([&] { proto.Pregunta_Datos_Actual(fijos, port, &monitor, 1, e, 0); });
  EXPECT_STREQ(f5.Detail.c_str(), "Error, no se recibe paquete PVT (1) Pid=27 datos.len=2");
  // Identify clears the started flag: the next reading starts the stream again. The device was
  // switched off and on meanwhile: a stream still running could answer the start's single try first.
  fake->Stop_Pvt();
  fake->stray_pvt = 0;
  int const antes = fake->Pvt_Starts();
  Identifica_Bien();
  ASSERT_TRUE(proto.Pregunta_Datos_Actual(fijos, port, &monitor, 1, e, 0));
  EXPECT_EQ(fake->Pvt_Starts(), antes + 1);
  // The monitor's stop word.
  monitor.stop = 1;
  TErrorPr c = Falla([&] { proto.Pregunta_Datos_Actual(fijos, port, &monitor, 1, e, 0); });
  EXPECT_STREQ(c.Message.c_str(), T(8).c_str());
  monitor.stop = 0;

  // Without A800: position, then time. A device of its own, since the stream above keeps running.
  TearDown();
  Arranca(Con_Tags(Device_D108(), {{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}, {'A', 600}, {'D', 600}, {'A', 700},
                                   {'D', 700}}));
  Identifica_Bien();
  ASSERT_LT(proto.Caps.Pvt_Protocol, 800);
  fake->clock = kT0 + 77;
  TListaDatosGPS otros;
  ASSERT_TRUE(proto.Pregunta_Datos_Actual(otros, port, &monitor, 1, e, 0));
  TDatosGPSActual& g = otros[otros.Count() - 1];
  EXPECT_TRUE(g.Position_Valid);
  EXPECT_EQ(g.Satellites, -1);
  g.Position.Get_Position(lon, lat);
  EXPECT_NEAR(lat, 42.5, 1e-6);
  EXPECT_NEAR(g.Time.To_Temps64().segundos, kT0 + 77, 1.0);
}

TEST_F(GarminFalsoThreads, PositionWithoutFix) {
  ConfigFalso c = Con_Tags(Device_D108(), {{'L', 1}, {'A', 10}, {'A', 100}, {'D', 108}, {'A', 700}, {'D', 700}});
  c.lat = 0.0;
  c.lon = 0.0;
  Arranca(c);
  Identifica_Bien();
  TListaDatosGPS fijos;
  TErrorPr e;
  TErrorPr f = Falla([&] { proto.Pregunta_Datos_Actual(fijos, port, nullptr, 1, e, 0); });
  EXPECT_STREQ(f.Message.c_str(), T(1).c_str());
  EXPECT_STREQ(f.Detail.c_str(), "Latitud 0!");
}

TEST_F(GarminFalsoThreads, LostAcknowledgementAndLock) {
  Arranca(Device_D108());
  Identifica_Bien();
  TBalizas balizas;
  for (int i = 0; i < 2; ++i) {
    auto* b = new TBaliza();
    b->nom = ("L" + std::to_string(i)).c_str();
    Garmin_Position_From_Degrees(40.0, 3.0 + i, b->posicion);
    balizas.Insert_Waypoint(b, -1, false);
  }
  // The first waypoint's answer is lost: it is sent again and the upload completes.
  fake->lose_ack_id = garmin_pid::Wpt_Data_L001;
  fake->lose_ack = 1;
  fake->Clear_Received();
  proto.Upload_Waypoints(&destino, balizas, port, nullptr);
  EXPECT_EQ(Enviados(garmin_pid::Wpt_Data_L001), 3);
  ASSERT_EQ(fake->waypoints.size(), 2u);
  EXPECT_EQ(fake->waypoints[1].name, "L1");
  EXPECT_EQ(destino.Cuenta(kMensajeRangoProgreso, 2), 1);
  EXPECT_EQ(destino.Cuenta(kMensajePasoProgreso, 2), 2);

  // An operation waits for the connection that holds the protocol.
  std::atomic<bool> tomado{false};
  std::thread otro([&] {
    TCriticalSectionLock lock(&proto.Seccion, true);
    tomado = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  });
  while (!tomado) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto const inicio = std::chrono::steady_clock::now();
  proto.Turn_Off_Device(port);
  auto const espera = std::chrono::steady_clock::now() - inicio;
  otro.join();
  EXPECT_GE(espera, std::chrono::milliseconds(300));
}

TEST_F(GarminFalsoThreads, TurnOffAndClock) {
  Arranca(Device_D108());
  Identifica_Bien();
  proto.Turn_Off_Device(port);
  Quita_Dejado(garmin_pid::Ack_Byte);
  EXPECT_TRUE(fake->Switched_Off());
  TBaliza hora;
  hora.tiempo = kT0 + 1234;
  proto.Send_Waypoint(port, hora);
  EXPECT_NEAR(fake->clock, kT0 + 1234, 1.0);
  fake->silent = true;
  fake->Clear_Received();
  TErrorPr e = Falla([&] { proto.Send_Waypoint(port, hora); });
  EXPECT_STREQ(e.Message.c_str(), T(1).c_str());
  EXPECT_NE(std::string(e.Detail.c_str()).find("No hay respuesta al enviar baliza"), std::string::npos);
}

// ---- The fake as the device of port entry 0: what the real-time reader and the fix wait open ----

class GarminEntradaThreads : public ::testing::Test {
 protected:
  void Arranca(ConfigFalso c) {
    socat_ = std::make_unique<ParSocat>(kComFalso);
    ASSERT_TRUE(socat_->Start()) << "socat is needed for the fake Garmin receiver";
    fake = std::make_unique<DispositivoGarmin>(std::move(c));
    ASSERT_TRUE(fake->Start(socat_->Enlace_Par()));
    // Other suites of this program may have filled the list with their doubles first.
    if (Protocol_List().Find_By_Name("Garmin") < 0) Protocol_List().Add(new TProtocoloGarmin());
    TConfigPuertos& puertos = TConfig::Global().Puertos;
    anterior_ = puertos.Get_Port(0);
    TConfigPuerto e = anterior_;
    e.Port_Id = kComFalso - 1;
    e.Last_Detected_Port = kComFalso - 1;
    e.Protocol_Name = "Garmin";
    e.Speed = 9600;
    e.Aux_In_Port = -2;
    e.Out_Port = -2;
    puertos.Set_Port(0, e);
    puesta_ = true;
  }
  void TearDown() override {
    if (puesta_) TConfig::Global().Puertos.Set_Port(0, anterior_);
    if (fake) fake->Stop();
    if (socat_) socat_->Stop();
  }
  // Put back when the fixture goes, after the last TearDown (tests call it to change devices).
  std::unique_ptr<quorv_test::IdiomaGlobal> idioma_;
  std::unique_ptr<ParSocat> socat_;
  std::unique_ptr<DispositivoGarmin> fake;
  TConfigPuerto anterior_;
  bool puesta_ = false;
};

TEST_F(GarminEntradaThreads, TheReaderDeliversThePvtFixes) {
  constexpr double kPaso = 1e-4;
  // The engine's compact point keeps angles in units of 360/2^31 degree, truncated.
  constexpr double kUnidad = 1.6763806343078613e-7;
  ConfigFalso c = Device_D108();
  c.pvt_step = kPaso;
  Arranca(c);
  FlotaRegistro flota;
  Ventana ventana;
  TThreadTiempoReal lector(0, &flota);
  ASSERT_TRUE(lector.Start(&ventana));
  auto Error = [&] { return ventana.Errores().empty() ? std::string() : ventana.Errores()[0].Message.c_str(); };
  ASSERT_TRUE(Hasta([&] { return flota.Nuevos().size() >= 5; }, 20000)) << Error();
  size_t const seguidos = flota.Nuevos().size();
  int const arranques = fake->Pvt_Starts();
  // Stray packets in place of the stream: a failed reading, which restarts the stream, and the
  // reader goes on.
  fake->stray_pvt = 6;
  ASSERT_TRUE(Hasta([&] { return flota.Nuevos().size() >= seguidos + 3; }, 20000)) << Error();
  std::vector<int32_t> const estados = flota.Estados();
  EXPECT_FALSE(lector.Finished.load());
  lector.Stop();
  EXPECT_TRUE(ventana.Errores().empty()) << Error();
  EXPECT_FALSE(lector.Port.Is_Open());
  EXPECT_EQ(arranques, 1) << "one start serves every reading";
  EXPECT_GT(fake->Pvt_Starts(), arranques);

  ASSERT_FALSE(estados.empty());
  EXPECT_EQ(estados[0], 2);
  EXPECT_EQ(flota.Primer_Nombre(), "GAR");
  auto const cero = std::find(estados.begin(), estados.end(), 0);
  ASSERT_NE(cero, estados.end()) << "the failed reading";
  EXPECT_NE(std::find(cero, estados.end(), 1), estados.end()) << "good readings after it";

  // Each record the device sent, decoded: its time says which one it was.
  std::vector<Posicion> const nuevos = flota.Nuevos();
  for (size_t i = 0; i < nuevos.size(); ++i) {
    SCOPED_TRACE(i);
    Posicion const& n = nuevos[i];
    EXPECT_EQ(n.source, 0);
    double const k = n.segundos - kT0;
    EXPECT_NEAR(k, std::round(k), 1e-3);
    EXPECT_NEAR(n.lat, 42.5 + std::round(k) * kPaso, kUnidad + 1e-9);
    EXPECT_NEAR(n.lon, 1.5, kUnidad + 1e-9);
    EXPECT_EQ(n.satellites, 6);
    EXPECT_FALSE(n.gsv.empty());
    // In order; none lost while the stream ran undisturbed.
    if (i > 0 && i < seguidos) {
      EXPECT_NEAR(n.segundos, nuevos[i - 1].segundos + 1.0, 1e-3);
    }
    if (i > 0) {
      EXPECT_GT(n.segundos, nuevos[i - 1].segundos);
    }
  }
}

std::vector<std::string> Textos_Progreso(DialogoHostDoble& host) {
  std::vector<std::string> r;
  for (auto const& c : host.Calls("refresh")) {
    if (r.empty() || r.back() != c.text) r.push_back(c.text);
  }
  return r;
}

// Garmin's readings fail by throwing: one such failure is shown, and the wait goes on to the fix.
TEST_F(GarminEntradaThreads, AFailedReadingDoesNotEndTheFixWait) {
  Arranca(Device_D108());
  fake->stray_pvt = 6;
  DialogoHostDoble host;
  EXPECT_TRUE(TCommGPS().Wait_GPS_Fix(0));
  std::vector<std::string> const textos = Textos_Progreso(host);
  auto const espera = std::find(textos.begin(), textos.end(), std::string(T(50).c_str()));
  ASSERT_NE(espera, textos.end());
  EXPECT_NE(std::find(espera, textos.end(), std::string(T(1).c_str())), textos.end())
      << "the failed reading's text is shown";
  EXPECT_TRUE(host.Calls("box").empty());
  EXPECT_GT(fake->Pvt_Starts(), 1) << "the failed reading started the stream again";
}

}  // namespace quorv_test
