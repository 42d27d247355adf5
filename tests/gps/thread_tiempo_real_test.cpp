// The real-time position reader against scripted protocols: what reaches the fleet control, the
// messages, the status sounds, the failure paths and stopping.

#include "engine/gps/conexion_gps.h"
#include "engine/gps/thread_tiempo_real.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/control_flota.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/rscombase.h"
#include "platform/message_beep.h"
#include "tests/gps/dispositivo_pty.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/protocolo_doble.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::EventoGPSDoble;
using quorv_test::MensajeGPS;
using quorv_test::ProtocoloDoble;

using Reloj = std::chrono::steady_clock;

// A reading protocol whose script gives one letter per reading (the last repeats): 'v' a position,
// 'n' a good reading without position, 'f' a retryable failure it returns, 'F' one it may not retry,
// 'e' a retryable TErrorPr it throws, 'E' a final one, 'r' a serial error, 'x' anything else thrown,
// 'w' a reading that waits for the cancel flag and then fails retryably.
class ProtocoloLector : public ProtocoloDoble {
 public:
  explicit ProtocoloLector(char const* name) : ProtocoloDoble(name) {}

  std::string script = "v";
  // Receiver seconds between readings.
  double paso_s = 1.0;
  std::string nombre_fix;
  int32_t max_fallos = -1;
  int32_t pausa_ms = 0;
  // The connection waits for the cancel flag and fails with this text.
  bool conexion_espera = false;

  bool ConectaP(TEventoGPS* post, TPuertoCom& port, DString& device_name, TCancelFlag cancel, int32_t& code,
                int32_t operation_code, DString* t[3], bool keep, TErrorPr& error) override {
    if (conexion_espera) {
      while (!Cancel_Set(cancel)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      error = TErrorPr(false, "connection cancelled", "");
      return false;
    }
    return ProtocoloDoble::ConectaP(post, port, device_name, cancel, code, operation_code, t, keep, error);
  }

  bool Pregunta_Datos_Actual(TListaDatosGPS& f, TPuertoCom&, TMonitorProc* progress, int32_t, TErrorPr& error,
                             int32_t) override {
    int32_t const i = fix_reads++;
    if (pausa_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pausa_ms));
    char const c = script[static_cast<size_t>(i) < script.size() ? i : script.size() - 1];
    switch (c) {
      case 'f': error = TErrorPr(true, "no reading", ""); return false;
      case 'F': error = TErrorPr(false, "No NMEA data", ""); return false;
      case 'e': TErrorPr::Throw_New(true, "thrown reading", "");
      case 'E': TErrorPr::Throw_New(false, "thrown final", "");
      case 'r': throw TXErrorRScom(4, "gone", 0);
      case 'x': throw 42;
      case 'w':
        while (progress->stop.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        error = TErrorPr(true, "stopped", "");
        return false;
      default: break;
    }
    TDatosGPSActual& d = f.Last();
    d.Position_Valid = c == 'v';
    d.Time = TTempsUTC(2024, 3, 5, 14, 7, 0);
    d.Time += paso_s * i;
    d.Position.Set_Raw(1000, 100000 + i * 100);
    d.Name = nombre_fix.c_str();
    return true;
  }
  bool Uses_Serial_Port() override { return serial; }
  int32_t Get_Max_Read_Failures() override { return max_fallos; }
};

ProtocoloLector& Lector(int32_t entry, int32_t port_id = 2) {
  static ProtocoloLector* p = [] {
    auto* n = new ProtocoloLector("DobleLector");
    Protocol_List().Add(n);
    return n;
  }();
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto e = puertos.Get_Port(entry);
  e.Port_Id = port_id;
  e.Last_Detected_Port = port_id;
  e.Protocol_Name = "DobleLector";
  e.Speed = -1;
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  puertos.Set_Port(entry, e);
  return *p;
}

// Records what a reader hands over.
class FlotaDoble : public TControlFlota {
 public:
  struct Entrega {
    int32_t source;
    int32_t status;
    bool valid;
    std::string source_name;
    int32_t lat;
    double seconds;
  };
  void Set_GPS_Fix(TDatosGPSActual const& fix) override {
    TControlFlota::Set_GPS_Fix(fix);
    std::lock_guard<std::mutex> l(m_);
    actuales_.push_back({-1, fix.Status, fix.Position_Valid, fix.Source_Name.c_str(), fix.Position.lat, 0});
  }
  bool New_Fix(int32_t source, TDatosGPSActual const& fix) override {
    TControlFlota::New_Fix(source, fix);
    std::lock_guard<std::mutex> l(m_);
    nuevos_.push_back({source, fix.Status, fix.Position_Valid, "", fix.Position.lat, fix.Time.Unix_Seconds()});
    return true;
  }
  std::vector<Entrega> Actuales() {
    std::lock_guard<std::mutex> l(m_);
    return actuales_;
  }
  std::vector<Entrega> Nuevos() {
    std::lock_guard<std::mutex> l(m_);
    return nuevos_;
  }

 private:
  std::mutex m_;
  std::vector<Entrega> actuales_, nuevos_;
};

// Counts every call, so a test sees posts that a waiting message would have swallowed.
class EventoContador : public TEventoGPS {
 public:
  void Post(uint32_t m, WPARAM w, LPARAM l) override { Anota(m, w, l); }
  void Post_Once(uint32_t m, WPARAM w, LPARAM l) override { Anota(m, w, l); }
  std::vector<MensajeGPS> Todos() {
    std::lock_guard<std::mutex> l(m_);
    return todos_;
  }
  ~EventoContador() override {
    for (MensajeGPS const& m : todos_) {
      if (m.w_param == kTiempoRealError) delete reinterpret_cast<TErrorTiempoReal*>(m.l_param);
    }
  }

 private:
  void Anota(uint32_t m, WPARAM w, LPARAM l) {
    std::lock_guard<std::mutex> g(m_);
    todos_.push_back({m, w, l});
  }
  std::mutex m_;
  std::vector<MensajeGPS> todos_;
};

std::atomic<int32_t> g_pitidos{0};
std::mutex g_esperas_m;
std::vector<uint32_t> g_esperas;

void Espera_Prueba(TThreadTiempoReal&, uint32_t ms) {
  std::lock_guard<std::mutex> l(g_esperas_m);
  g_esperas.push_back(ms);
}

std::vector<uint32_t> Esperas() {
  std::lock_guard<std::mutex> l(g_esperas_m);
  return g_esperas;
}

bool Hasta(std::function<bool()> cond, int ms = 10000) {
  auto const fin = Reloj::now() + std::chrono::milliseconds(ms);
  while (Reloj::now() < fin) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return cond();
}

// Every sound requested since the last Borra_Sonidos, in order (a request replaces the queue).
std::mutex g_sonidos_m;
std::vector<std::string> g_sonidos;

void Anota_Sonido(TWavConTipo const& wav, bool) {
  std::lock_guard<std::mutex> l(g_sonidos_m);
  g_sonidos.push_back(wav.File.nom_fitx_ext());
}

std::vector<std::string> Sonidos() {
  std::lock_guard<std::mutex> l(g_sonidos_m);
  return g_sonidos;
}

void Borra_Sonidos() {
  TThreadPitidos::Global().Clear_Queue();
  std::lock_guard<std::mutex> l(g_sonidos_m);
  g_sonidos.clear();
}

std::vector<TErrorTiempoReal> Errores(std::vector<MensajeGPS> const& ms) {
  std::vector<TErrorTiempoReal> r;
  for (MensajeGPS const& m : ms) {
    if (m.message == kMensajeTiempoReal && m.w_param == kTiempoRealError) {
      // The receiver frees the record.
      auto* registro = reinterpret_cast<TErrorTiempoReal*>(m.l_param);
      r.push_back(*registro);
      delete registro;
    } else if (m.message == kMensajeLlamadaUI) {
      // A call the test does not serve: its share of the request goes.
      Serve_UI_Call(m.l_param, false);
    }
  }
  return r;
}

class ReaderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    lector_.script = "v";
    lector_.paso_s = 1.0;
    lector_.nombre_fix.clear();
    lector_.max_fallos = -1;
    lector_.pausa_ms = 0;
    lector_.conexion_espera = false;
    lector_.serial = false;
    lector_.connect = quorv_test::Fin::kBien;
    lector_.fix_reads = 0;
    TConfigComm v;
    v.Num_Idioma = -1;
    TConfig::Global().Set_Link_Settings(v);
    TThreadPitidos::Set_Hold_For_Tests(true);
    TThreadPitidos::Set_Request_Hook_For_Tests(Anota_Sonido);
    Borra_Sonidos();
    g_pitidos = 0;
    plat::Set_Beep_Handler([](uint32_t) { ++g_pitidos; });
    {
      std::lock_guard<std::mutex> l(g_esperas_m);
      g_esperas.clear();
    }
    TThreadTiempoReal::Set_Wait_For_Tests(Espera_Prueba);
  }
  void TearDown() override {
    TThreadTiempoReal::Set_Wait_For_Tests(nullptr);
    plat::Set_Beep_Handler(nullptr);
    TThreadPitidos::Set_Request_Hook_For_Tests(nullptr);
    TThreadPitidos::Set_Hold_For_Tests(false);
  }
  // Runs a reader of entry 0 until it ends on its own.
  void Hasta_Fin(TThreadTiempoReal& r) { ASSERT_TRUE(Hasta([&] { return r.Finished.load(); }, 20000)); }

  ProtocoloLector& lector_ = Lector(0);
};

TEST_F(ReaderThreads, ConnectingHandsStatusTwoThenEveryValidFixInOrderWithTheEntryIndex) {
  Lector(1);
  lector_.script = "vvnvv";
  lector_.max_fallos = -1;
  FlotaDoble flota;
  EventoGPSDoble evento;
  TThreadTiempoReal lector(1, &flota);
  lector.Start(&evento);
  ASSERT_TRUE(Hasta([&] { return flota.Nuevos().size() >= 6; }));
  lector.Stop();
  EXPECT_TRUE(lector.Finished.load());
  auto const actuales = flota.Actuales();
  ASSERT_FALSE(actuales.empty());
  EXPECT_EQ(actuales[0].status, 2);
  EXPECT_EQ(actuales[0].source_name, "DBL");
  EXPECT_EQ(actuales[1].status, 1);
  auto const nuevos = flota.Nuevos();
  // Readings 0, 1, 3, 4, 5 ... carry a position; reading 2 none.
  int32_t lat_previa = 0;
  for (size_t i = 0; i < nuevos.size(); ++i) {
    EXPECT_EQ(nuevos[i].source, 1);
    EXPECT_TRUE(nuevos[i].valid);
    EXPECT_GT(nuevos[i].lat, lat_previa);
    lat_previa = nuevos[i].lat;
  }
  EXPECT_EQ(nuevos[2].lat, 100000 + 300);
  auto const ms = evento.Take_All();
  ASSERT_FALSE(ms.empty());
  EXPECT_EQ(ms[0].message, kMensajeTiempoReal);
  EXPECT_EQ(ms[0].w_param, kTiempoRealDatos);
  // Post_Once: never two data messages waiting.
  int datos = 0;
  for (auto const& m : ms) datos += m.w_param == kTiempoRealDatos;
  EXPECT_EQ(datos, 1);
  EXPECT_EQ(Errores(ms).size(), 0u);
}

TEST_F(ReaderThreads, WithoutPositionAStatusMessageGoesAtMostOncePerOneAndAHalfReceiverSeconds) {
  lector_.script = "n";
  lector_.paso_s = 0.5;
  FlotaDoble flota;
  EventoContador evento;
  TThreadTiempoReal lector(0, &flota);
  lector.Start(&evento);
  ASSERT_TRUE(Hasta([&] { return lector_.fix_reads.load() >= 40; }));
  lector.Stop();
  int32_t const lecturas = lector_.fix_reads.load();
  int datos = 0;
  for (auto const& m : evento.Todos()) datos += m.w_param == kTiempoRealDatos;
  // One on connecting, then one per more than 1.5 s: every fourth reading of 0.5 s.
  EXPECT_LE(datos, 1 + (lecturas + 3) / 4);
  EXPECT_GE(datos, 1 + (lecturas - 4) / 4);
}

TEST_F(ReaderThreads, StatusSoundsComeOnceEachInOrderAndOnlyWhenAskedAndUnnamed) {
  std::string const carpeta = quorv_test::TempDir() + "/symbols/sounds";
  std::filesystem::create_directories(carpeta);
  for (char const* n : {"conngps", "posokgps", "noposgps", "discgps"})
    quorv_test::WriteFileBytes(carpeta + "/" + n + "_en.wav", "RIFF");
  struct Caso {
    bool voz;
    char const* nombre;
    std::vector<std::string> esperados;
  } const casos[] = {
      {true, "", {"conngps_en.wav", "posokgps_en.wav", "noposgps_en.wav", "discgps_en.wav", "conngps_en.wav"}},
      {false, "", {}},
      {true, "vehicle 7", {}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TConfigComm v;
    v.Voice_Message_GPS_Connect = c.voz;
    TConfig::Global().Set_Link_Settings(v);
    Borra_Sonidos();
    lector_.fix_reads = 0;
    lector_.script = "nvnffvv";
    lector_.nombre_fix = c.nombre;
    FlotaDoble flota;
    EventoGPSDoble evento;
    TThreadTiempoReal lector(0, &flota);
    lector.Start(&evento);
    ASSERT_TRUE(Hasta([&] { return lector_.fix_reads.load() >= 10; }));
    lector.Stop();
    EXPECT_EQ(Sonidos(), c.esperados);
    (void)Errores(evento.Take_All());
  }
}

TEST_F(ReaderThreads, FailuresEndOrRetryAsTheirKindSays) {
  quorv_test::DispositivoPty silencioso(7);
  ASSERT_TRUE(silencioso.Start());
  struct Caso {
    char const* nombre;
    char const* script;
    bool serial;
    int32_t lecturas;       // readings made before the end
    char const* mensaje;    // the error posted last
    int32_t pitidos;
    uint32_t espera;        // every wait after a failure, 0 none
    bool sin_datos;         // the failure handed the store a fix of status 0
  } const casos[] = {
      {"default limit", "f", true, 20, "no reading", 18, 0, true},
      {"network protocol", "f", false, 200, "no reading", 18, 2000, true},
      {"thrown retryable", "eeeeef", true, 20, "no reading", 18, 0, true},
      {"thrown without port", "e", false, 200, "thrown reading", 198, 1000, true},
      {"final returned", "vvF", false, 3, "No NMEA data", 0, 0, true},
      {"final thrown", "vE", false, 2, "thrown final", 0, 0, true},
      {"serial error", "vr", false, 2, "", 0, 0, false},
      {"anything else", "vx", false, 2, "Undefined error 1 in TThreadTiempoReal::Run tr=5", 0, 0, false},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    ProtocoloLector& p = Lector(0, c.serial ? 6 : 2);
    p.script = c.script;
    p.serial = c.serial;
    p.fix_reads = 0;
    g_pitidos = 0;
    {
      std::lock_guard<std::mutex> l(g_esperas_m);
      g_esperas.clear();
    }
    FlotaDoble flota;
    EventoGPSDoble evento;
    TThreadTiempoReal lector(0, &flota);
    lector.Start(&evento);
    Hasta_Fin(lector);
    EXPECT_EQ(p.fix_reads.load(), c.lecturas);
    auto const errores = Errores(evento.Take_All());
    ASSERT_EQ(errores.size(), 1u);
    EXPECT_EQ(errores[0].Entry_Index, 0);
    EXPECT_EQ(errores[0].Kind, 1);
    if (std::string(c.nombre) == "serial error") {
      TXErrorRScom e(4, "gone", 0);
      DString t;
      e.Get_Text(t);
      EXPECT_STREQ(errores[0].Message.c_str(), t.c_str());
    } else {
      EXPECT_STREQ(errores[0].Message.c_str(), c.mensaje);
    }
    EXPECT_EQ(g_pitidos.load(), c.pitidos);
    for (uint32_t ms : Esperas()) EXPECT_EQ(ms, c.espera);
    if (c.espera == 0) {
      EXPECT_TRUE(Esperas().empty());
    }
    // A failed reading leaves a fix of status 0 with the store.
    EXPECT_EQ(flota.Actuales().back().status, c.sin_datos ? 0 : 1);
    // The ending disconnects and closes the port like every other ending.
    EXPECT_FALSE(lector.Port.Is_Open());
  }
}

TEST_F(ReaderThreads, AFailedConnectionPostsItsMessageAndEnds) {
  lector_.connect = quorv_test::Fin::kFalla;
  lector_.connect_error = "no device here";
  FlotaDoble flota;
  EventoGPSDoble evento;
  TThreadTiempoReal lector(0, &flota);
  lector.Start(&evento);
  Hasta_Fin(lector);
  auto const errores = Errores(evento.Take_All());
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_STREQ(errores[0].Message.c_str(), "no device here");
  EXPECT_EQ(lector_.fix_reads.load(), 0);
}

// Stopping and the shared fix.
class ReaderStopThreads : public ReaderThreads {};

TEST_F(ReaderStopThreads, StopReturnsWithinItsBoundWhileConnectingReadingAndAfterTheEnd) {
  struct Caso {
    char const* nombre;
    bool conexion_espera;
    char const* script;
    int32_t pausa_ms;
  } const casos[] = {
      {"connecting", true, "v", 0},
      {"reading", false, "v", 20},
      {"inside a reading", false, "vw", 0},
      {"after the end", false, "vF", 0},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    lector_.conexion_espera = c.conexion_espera;
    lector_.script = c.script;
    lector_.pausa_ms = c.pausa_ms;
    lector_.fix_reads = 0;
    FlotaDoble flota;
    EventoGPSDoble evento;
    TThreadTiempoReal lector(0, &flota);
    lector.Start(&evento);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto const t0 = Reloj::now();
    lector.Stop();
    // Stop polls every 100 ms; the reader answers its flag between readings and inside them.
    EXPECT_LT(Reloj::now() - t0, std::chrono::milliseconds(3000));
    EXPECT_TRUE(lector.Finished.load());
    // The cancellation the stop caused is no error of the source: nothing is posted for it. A reader
    // that had failed before the stop has told its own failure.
    auto const errores = Errores(evento.Take_All());
    EXPECT_EQ(errores.size(), std::string(c.nombre) == "after the end" ? 1u : 0u);
  }
}

TEST_F(ReaderStopThreads, RequestStopOnlyRaisesTheFlagAndAStoppedReaderStartsAgain) {
  lector_.script = "vw";
  FlotaDoble flota;
  EventoGPSDoble evento;
  TThreadTiempoReal lector(0, &flota);
  lector.Start(&evento);
  ASSERT_TRUE(Hasta([&] { return lector.Activity.load() == 2 && lector_.fix_reads.load() >= 2; }));
  lector.Request_Stop();
  EXPECT_TRUE(lector.Stop_Requested());
  // Run sets Finished itself once it has left the reading.
  ASSERT_TRUE(Hasta([&] { return lector.Finished.load(); }));
  lector_.script = "v";
  lector_.fix_reads = 0;
  size_t const antes = flota.Nuevos().size();
  lector.Start(&evento);
  EXPECT_FALSE(lector.Stop_Requested());
  ASSERT_TRUE(Hasta([&] { return flota.Nuevos().size() >= antes + 3; }));
  lector.Stop();
  (void)Errores(evento.Take_All());
}

TEST_F(ReaderStopThreads, TheFleetFixIsReadWholeWhileTheReaderWritesIt) {
  lector_.script = "vn";
  lector_.paso_s = 0.1;
  TControlFlota flota;
  EventoGPSDoble evento;
  TThreadTiempoReal lector(0, &flota);
  lector.Start(&evento);
  int32_t vistas = 0;
  auto const fin = Reloj::now() + std::chrono::milliseconds(300);
  while (Reloj::now() < fin) {
    TDatosGPSActual f = flota.Get_GPS_Fix();
    EXPECT_TRUE(f.Status >= 0 && f.Status <= 2);
    ++vistas;
  }
  lector.Stop();
  EXPECT_GT(vistas, 0);
  (void)Errores(evento.Take_All());
}

TEST_F(ReaderStopThreads, TheFleetControlStartsOneReaderPerKindAndStopsThem) {
  Lector(1);
  TControlFlota flota;
  EventoGPSDoble evento;
  EXPECT_FALSE(flota.Has_Source(-1));
  flota.Start_Reader(0, &evento);
  flota.Start_Reader(1, &evento);
  flota.Start_Reader(1, &evento);
  EXPECT_TRUE(flota.Has_Source(0));
  EXPECT_TRUE(flota.Has_Source(1));
  EXPECT_FALSE(flota.Has_Source(2));
  EXPECT_FALSE(flota.Has_Source(5));
  EXPECT_TRUE(flota.Has_Source(-1));
  EXPECT_EQ(flota.Tipo_Obj(), TipoObj_ControlFlota);
  ASSERT_TRUE(Hasta([&] { return flota.Last_Data_Time().year != 0; }));
  flota.Stop_Source(1);
  EXPECT_FALSE(flota.Has_Source(1));
  flota.Stop_Source(-1);
  EXPECT_FALSE(flota.Has_Source(0));
  EXPECT_EQ(flota.Get_GPS_Fix().Status, 0);
  // The own mobile took fixes and stays active until the mobiles are stopped.
  flota.Stop_Mobiles(-1, false);
  EXPECT_FALSE(flota.Has_Source(-1));
  (void)Errores(evento.Take_All());
}

TEST(FleetControl, NewFixJudgesValidityAndTheMobileRefusesAFixWithoutPosition) {
  TControlFlota flota;
  TDatosGPSActual f;
  f.Position_Valid = true;
  f.Status = 1;
  f.Time = TTempsUTC(2008, 1, 1, 0, 0, 0);
  EXPECT_TRUE(TControlFlota::Fix_Valid(f));
  f.Time = TTempsUTC(2007, 12, 31, 23, 59, 59);
  EXPECT_FALSE(TControlFlota::Fix_Valid(f));
  f.Time = TTempsUTC(2024, 1, 1, 0, 0, 0);
  f.Status = 0;
  EXPECT_FALSE(TControlFlota::Fix_Valid(f));
  f.Status = 2;
  f.Position_Valid = false;
  EXPECT_FALSE(TControlFlota::Fix_Valid(f));
  EXPECT_FALSE(flota.New_Fix(0, f));
  EXPECT_NE(flota.Last_Data_Time().year, 0);
}

TEST(FleetControl, StaticNavigationFollowsTheCurrentProfilesSetting) {
  TThreadTiempoReal lector(0, nullptr);
  for (int32_t v : {-1, 0, 1}) {
    TConfigComm ajustes;
    ajustes.UseStaticNavigation_p = v;
    TConfig::Global().Set_Link_Settings(ajustes);
    EXPECT_EQ(lector.Static_Navigation_Enabled(), v != 0) << v;
  }
  // The record takes the per-profile value of the settings, -1 by default.
  TConfig::Global().Refresh_Link_Settings();
  EXPECT_EQ(TConfig::Global().Link_Settings()->UseStaticNavigation_p, -1);
  TConfig::Global().Set_Link_Settings(TConfigComm());
}

TEST(SoundThread, StatusSoundsNeedTheirFileAndMuteQueuesNothing) {
  TThreadPitidos::Set_Hold_For_Tests(true);
  TThreadPitidos::Set_Request_Hook_For_Tests(Anota_Sonido);
  std::string const carpeta = quorv_test::TempDir() + "/symbols/sounds";
  std::filesystem::create_directories(carpeta);
  quorv_test::WriteFileBytes(carpeta + "/posokgps_es.wav", "RIFF");
  quorv_test::WriteFileBytes(carpeta + "/errorgps_en.wav", "RIFF");
  std::filesystem::remove(carpeta + "/posokgps_en.wav");
  std::filesystem::remove(carpeta + "/errorgps_es.wav");
  TThreadPitidos& s = TThreadPitidos::Global();
  struct Caso {
    int32_t idioma;
    bool mute;
    int32_t estado;
    char const* esperado;
  } const casos[] = {
      {1, false, 1, "posokgps_es.wav"}, {8, false, 1, "posokgps_es.wav"}, {0, false, 1, nullptr},
      {0, false, 5, "errorgps_en.wav"}, {1, false, 5, nullptr},           {0, true, 5, nullptr},
      {0, false, 6, nullptr},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.estado);
    TConfigComm v;
    v.Num_Idioma = c.idioma;
    v.Volumen_Mute = c.mute;
    TConfig::Global().Set_Link_Settings(v);
    Borra_Sonidos();
    s.Play_GPS_Status_Sound(c.estado);
    auto const cola = Sonidos();
    if (c.esperado == nullptr) {
      EXPECT_TRUE(cola.empty());
    } else {
      ASSERT_EQ(cola.size(), 1u);
      EXPECT_EQ(cola[0], c.esperado);
    }
    EXPECT_NE(s.Last_Status_Sound().year, 0);
  }
  TConfig::Global().Set_Link_Settings(TConfigComm());
  s.Clear_Queue();
  s.Play_Wav("a.wav", false, 1);
  s.Play_Wav("b.wav", true, 2);
  VectorP<TWavConTipo> cola(10, 10, true);
  s.Copy_Queue(cola);
  // The later request replaces the sound the thread had not taken.
  ASSERT_EQ(cola.Count(), 1);
  EXPECT_STREQ(cola[0].File.c_str(), "b.wav");
  EXPECT_EQ(cola[0].Kind, 2);
  EXPECT_TRUE(s.Repeat());
  s.Clear_Queue();
  TThreadPitidos::Set_Request_Hook_For_Tests(nullptr);
  TThreadPitidos::Set_Hold_For_Tests(false);
}

}  // namespace
