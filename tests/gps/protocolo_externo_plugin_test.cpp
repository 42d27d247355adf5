// The plug-in protocol against the test GPS plug-in: construction and capabilities, sessions over a
// pty whose far end the test drives, transfers through the transfer worker, real-time readings and
// the records' layout on both sides of the library boundary.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo_externo.h"
#include "engine/gps/puerto_com.h"
#include "engine/gps/thread_comm.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/vol_gps.h"
#include "platform/library.h"
#include "tests/geo/peer.h"
#include "tests/gps/dialogo_host_doble.h"
#include "tests/gps/lector_registro.h"
#include "tests/gps/par_socat.h"
#include "tests/maps/plugin_fixture.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

using TSet = void (*)(char const*, char const*);
using TLog = int32_t (*)(char*, int32_t);
using TLayout = int32_t (*)(int64_t*, int32_t);

// One loaded copy of a test GPS plug-in variant and its test entries.
struct PlugInGps {
  // Points into the list that loaded the library, so this struct borrows the entry and frees
  // nothing.
  TFormatMapaPlugIn* record = nullptr;
  TSet set = nullptr;
  TLog log = nullptr;
  TLayout layout = nullptr;

  // Needs record set beforehand, because the three entries are looked up by exported name in that
  // record's library.
  void Bind() {
    set = reinterpret_cast<TSet>(plat::GetProcAddress(record->libreria, "QuorvPlugIn_GPS_Test_Set"));
    log = reinterpret_cast<TLog>(plat::GetProcAddress(record->libreria, "QuorvPlugIn_GPS_Test_Log"));
    layout = reinterpret_cast<TLayout>(plat::GetProcAddress(record->libreria, "QuorvPlugIn_GPS_Test_Layout"));
  }
  // Asks twice: the call without a buffer gives the length, the second fills a buffer one byte
  // longer. That extra byte starts as zero, so the result can be read as a C string.
  std::string Log() const {
    std::vector<char> b(static_cast<size_t>(log(nullptr, 0)) + 1);
    log(b.data(), static_cast<int32_t>(b.size()));
    return b.data();
  }
  // Counts plain substrings, moving on one character after each hit. A short key therefore also
  // counts inside longer names: "Close:" is found in "Save_Data_Close:" as well, so a test has to
  // choose a key that is distinct enough for its own log.
  int Count(std::string const& what) const {
    std::string l = Log();
    int n = 0;
    for (size_t p = l.find(what); p != std::string::npos; p = l.find(what, p + 1)) ++n;
    return n;
  }
};

// The "gps" variant in the engine's plug-in list (where protocols find their plug-in), the variant
// without the capability entry in a list of its own.
PlugInGps& Gps() {
  // Loaded once, on first use, and then shared by all the tests of the process. Settings and log
  // live on between tests, which is why the fixture resets them.
  static PlugInGps p = [] {
    PlugInGps r;
    DString error;
    int32_t i = TListaMapasPlugIn::Global().Load_PlugIn(quorv_test::Copia_PlugIn("gps", quorv_test::TempDir()), error);
    EXPECT_GE(i, 0) << error.c_str();
    r.record = &TListaMapasPlugIn::Global().plugins[i];
    r.Bind();
    return r;
  }();
  return p;
}

// Has a library copy, settings and log apart from those of Gps(), so a test must reset and
// configure it by itself. The list is never deleted, which keeps the record pointer valid until
// the process ends.
PlugInGps& Gps_Sin_Datos() {
  static TListaMapasPlugIn* lista = new TListaMapasPlugIn();
  static PlugInGps p = [] {
    PlugInGps r;
    DString error;
    int32_t i = lista->Load_PlugIn(quorv_test::Copia_PlugIn("gpsnodata", quorv_test::NewTempSubdir("nodata")), error);
    EXPECT_GE(i, 0) << error.c_str();
    r.record = &lista->plugins[i];
    r.Bind();
    return r;
  }();
  return p;
}

class ProtocoloPlugIn : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    // Clears the settings and the log left by the previous test. Without it, counts over the log
    // and scripted failures would carry over from one test to the next.
    Gps().set("reset", nullptr);
  }
  // The current datum is global and one transfer test changes it to European 1950; putting index 0
  // back keeps that from shifting the coordinates of later tests.
  void TearDown() override { *Coord_Settings().datum = 0; }
  void Set(char const* k, char const* v) { Gps().set(k, v); }
  std::string Log() { return Gps().Log(); }
};

// ---- Construction and capabilities ----

TEST_F(ProtocoloPlugIn, ConstructionFindsThePlugInOrRefusesToConnect) {
  // An entry reads "shown name|protocol id". Without the bar the text gives neither a name nor an
  // id, so "Test receiver" alone ends up as "Extern Source"; "Unknown|nobody" keeps its name but
  // finds no plug-in for the id.
  struct Caso {
    char const* entry;
    bool plugin;
    char const* name;
  } const casos[] = {
      {"Test receiver|testrcv", true, "Test receiver"},
      {"Second receiver|testrcv2", true, "Second receiver"},
      {"Test receiver", false, "Extern Source"},
      {"Unknown|nobody", false, "Unknown"},
      {"", false, "Extern Source"},
  };
  for (Caso const& c : casos) {
    Gps().set("reset", nullptr);
    // Every capability is switched on, so the false answers checked below can come only from the
    // protocol having no plug-in and not from the plug-in's own bytes.
    Set("caps", "111111111111");
    TProtocolo_Externo p(c.entry);
    EXPECT_EQ(p.Plugin != nullptr, c.plugin) << c.entry;
    EXPECT_STREQ(p.Name.c_str(), c.name) << c.entry;
    if (c.plugin) continue;
    std::vector<bool> todas = {p.Uses_Serial_Port(), p.Capability_26(), p.Can_Identify(), p.Has_Real_Time(),
                               p.Can_Download_Tracks(), p.Can_Upload_Tracks(), p.Can_Upload_Waypoints(),
                               p.Can_Download_Waypoints(), p.Can_Delete_Tracks(), p.Needs_Fix_Test(),
                               p.Capability_45(), p.Route_Upload_Flag()};
    for (size_t i = 0; i < todas.size(); ++i) EXPECT_FALSE(todas[i]) << c.entry << " " << i;
    TPuertoCom port;
    DString nombre;
    int32_t producto = 0;
    TErrorPr error;
    EXPECT_FALSE(p.ConectaP(nullptr, port, nombre, nullptr, producto, 0, nullptr, false, error));
    EXPECT_STREQ(error.Message.c_str(), "No GPS plug-in offers this protocol");
    EXPECT_EQ(port.Plugin_Connection, nullptr);
    // The log was emptied at the start of the round, so this covers the capability questions as
    // well as the connection attempt.
    EXPECT_EQ(Log(), "") << "no call reaches the library";
  }
}

TEST_F(ProtocoloPlugIn, EachCapabilityByteAnswersInItsSlotOnly) {
  using Slot = bool (TProtocolo_Externo::*)();
  // The number is the byte's offset in the capability record, counted from 4. Can_Upload_Tracks is
  // listed with -1, which matches no round of the loop, so it is expected to be false in every
  // one.
  struct Pregunta {
    int byte;
    Slot slot;
  };
  // Byte 9 (tracks can be uploaded) answers nowhere: there is no record to send tracks with.
  Pregunta const preguntas[] = {{4, &TProtocolo_Externo::Uses_Serial_Port},
                                {5, &TProtocolo_Externo::Can_Identify},
                                {6, &TProtocolo_Externo::Can_Download_Tracks},
                                {8, &TProtocolo_Externo::Can_Download_Waypoints},
                                {11, &TProtocolo_Externo::Can_Upload_Waypoints},
                                {12, &TProtocolo_Externo::Can_Delete_Tracks},
                                {15, &TProtocolo_Externo::Has_Real_Time},
                                {-1, &TProtocolo_Externo::Can_Upload_Tracks}};
  Slot const siempre_falsas[] = {
      &TProtocolo_Externo::Capability_23,         &TProtocolo_Externo::Can_Delete_Waypoints,
      &TProtocolo_Externo::Can_Delete_Routes,     &TProtocolo_Externo::Capability_36,
      &TProtocolo_Externo::Can_Turn_Off,          &TProtocolo_Externo::Can_Upload_Routes,
      &TProtocolo_Externo::Can_Download_Routes,   &TProtocolo_Externo::Can_Send_Waypoint,
      &TProtocolo_Externo::Capability_41,         &TProtocolo_Externo::Can_Read_Time,
      &TProtocolo_Externo::Admits_USB,            &TProtocolo_Externo::Capability_54};
  for (int byte = 4; byte <= 15; ++byte) {
    // The twelve characters stand for bytes 4 to 15, so byte 8 is character 4 and the string
    // becomes "000010000000". In the rounds for bytes without a slot, such as 7 or 10, all the
    // questions must answer false.
    std::string caps(12, '0');
    caps[static_cast<size_t>(byte - 4)] = '1';
    Set("caps", caps.c_str());
    // A new object is needed in each round, because a protocol keeps the bytes it read first and
    // would go on answering with those of byte 4.
    TProtocolo_Externo p("Test receiver|testrcv");
    for (Pregunta const& q : preguntas) EXPECT_EQ((p.*q.slot)(), q.byte == byte) << "byte " << byte << " slot of " << q.byte;
    for (Slot s : siempre_falsas) EXPECT_FALSE((p.*s)()) << byte;
    // These four hold whatever the bytes say. The construction test finds them false when there is
    // no plug-in, so they depend on one having been found.
    EXPECT_TRUE(p.Capability_26());
    EXPECT_TRUE(p.Needs_Fix_Test());
    EXPECT_TRUE(p.Capability_45());
    EXPECT_TRUE(p.Route_Upload_Flag());
    DString t;
    EXPECT_FALSE(p.Get_Operation_Instructions(1, t));
    EXPECT_FALSE(p.Get_Operation_Warning(1, t));
    TPuertoCom port;
    EXPECT_EQ(p.Forced_Baud_Rate(port, 0), -1);
    EXPECT_EQ(p.Get_Max_Read_Failures(), -1);
    EXPECT_EQ(p.Get_Buffer_Limit(), 32000);
  }
}

TEST_F(ProtocoloPlugIn, CapabilitiesAreReadOncePerObject) {
  // Sets bytes 4, 5 and 15: serial port, identify and real time. The first question reads the
  // whole record, so the answers after the change to all zeros still come from this string.
  Set("caps", "110000000001");
  TProtocolo_Externo p("Test receiver|testrcv");
  EXPECT_EQ(Gps().Count("GetProtocolData"), 0) << "read on the first question, not at construction";
  EXPECT_TRUE(p.Uses_Serial_Port());
  Set("caps", "000000000000");
  EXPECT_TRUE(p.Can_Identify());
  EXPECT_TRUE(p.Has_Real_Time());
  EXPECT_FALSE(p.Can_Delete_Tracks());
  // The size in the log is what the engine wrote into the record before the call. The next check,
  // on the bare name, makes sure that no call with another id or size took place.
  EXPECT_EQ(Gps().Count("GetProtocolData:testrcv:size=40"), 1);
  EXPECT_EQ(Gps().Count("GetProtocolData"), 1);

  // A plug-in without the capability entry leaves every byte false.
  Gps_Sin_Datos().set("reset", nullptr);
  Gps_Sin_Datos().set("caps", "111111111111");
  TProtocolo_Externo q("Test receiver|testrcv");
  // The constructor found the ordinary plug-in by its id. Swapping the record here still works
  // because no capability has been asked for yet, so the first question goes to the variant
  // without the entry.
  q.Plugin = Gps_Sin_Datos().record;
  EXPECT_FALSE(q.Uses_Serial_Port() || q.Can_Identify() || q.Has_Real_Time() || q.Can_Download_Tracks() ||
               q.Can_Download_Waypoints() || q.Can_Upload_Waypoints() || q.Can_Delete_Tracks());
  EXPECT_EQ(Gps_Sin_Datos().Count("GetProtocolData"), 0);
}

TEST_F(ProtocoloPlugIn, BaudRatesFromTheSpeedText) {
  // Parts that are empty, not a number, negative or zero are skipped: "4800,,x9,-5,0,19200" adds
  // just 4800 and 19200. With an empty or missing text, the default speed and the description keep
  // the caller's values.
  struct Caso {
    char const* speeds;  // null: none set
    std::vector<int32_t> esperadas;
    bool toca;
  } const casos[] = {
      {"4800,9600", {1200, 4800, 9600}, true},
      {"", {1200}, false},
      {nullptr, {1200}, false},
      {"4800,,x9,-5,0,19200", {1200, 4800, 19200}, true},
  };
  for (Caso const& c : casos) {
    Gps().set("reset", nullptr);
    if (c.speeds != nullptr) Set("speeds", c.speeds);
    Set("default", "9600");
    Set("speeds_text", "Device speeds");
    TProtocolo_Externo p("Test receiver|testrcv");
    // Starts with one rate already in the vector, to show that the plug-in's rates are appended
    // and do not replace what the caller had.
    std::vector<int32_t> v = {1200};
    // A value no row expects from the plug-in, so an untouched default can be told apart from one
    // that was written.
    int32_t defecto = -7;
    DString texto = "before";
    p.Get_Baud_Rates(v, defecto, texto);
    EXPECT_EQ(v, c.esperadas) << (c.speeds ? c.speeds : "null");
    EXPECT_EQ(defecto, c.toca ? 9600 : -7);
    EXPECT_STREQ(texto.c_str(), c.toca ? "Device speeds" : "before");
  }
}

// ---- Sessions ----

struct Conexion {
  // Gathers everything a connection attempt gives back. The session itself stays in the port, so
  // the caller's port must live as long as the session is needed.
  bool ok = false;
  DString device, serial, user, third;
  TErrorPr error;
};

Conexion Conecta(TProtocolo_Externo& p, TPuertoCom& port) {
  Conexion c;
  // The order of these pointers fixes the meaning of each text: serial number first, then user,
  // then the third one.
  DString* textos[3] = {&c.serial, &c.user, &c.third};
  int32_t producto = 0;
  c.ok = p.ConectaP(nullptr, port, c.device, nullptr, producto, 0, textos, false, c.error);
  return c;
}

TEST_F(ProtocoloPlugIn, TheSessionTalksToThePeerThroughThePortFunctions) {
  quorv_test::ParSocat par(6);
  ASSERT_TRUE(par.Start()) << "the peer socat is missing or made no pty pair (Debian package socat)";
  TPuertoCom port;
  TConfigPuerto entrada;
  entrada.Aux_In_Port = -2;
  entrada.Out_Port = -2;
  ASSERT_TRUE(port.Open(9600, 5, 9600, entrada));
  Set("request", "ID?\r\n");
  std::string pedido;
  // The plug-in sends its request and waits for the reply while the connection is being opened, so
  // the far end has to be served from another thread; on this thread the call below would block
  // with nobody to answer.
  std::thread peer([&] {
    // Five bytes are exactly "ID?\r\n", so the reply goes out once the whole request has arrived.
    pedido = par.Lee_Par(5, 3000);
    par.Escribe_Par("TESTRCV 1.0\r\n");
  });
  TProtocolo_Externo p("Test receiver|testrcv");
  Conexion c = Conecta(p, port);
  // The peer thread writes pedido, so it must be joined before the string is read. The join also
  // comes ahead of the ASSERT, because leaving the test with a joinable std::thread would
  // terminate the program.
  peer.join();
  ASSERT_TRUE(c.ok) << c.error.Message.c_str();
  EXPECT_EQ(pedido, "ID?\r\n");
  EXPECT_STREQ(c.device.c_str(), "Test receiver") << "without the identify byte the device is the shown name";
  std::string log = Log();
  EXPECT_NE(log.find("Open:testrcv:size=40:port=5:speed=9600:reserved=0"), std::string::npos) << log;
  // The 13 bytes read are the 11 characters of "TESTRCV 1.0" plus the carriage return and line
  // feed.
  EXPECT_NE(log.find("Line:write=1:read=13:answer=TESTRCV 1.0"), std::string::npos) << log;
  ASSERT_NE(port.Plugin_Connection, nullptr);
  // The session record points back to its port, which is how the read and write functions given to
  // the plug-in reach the right line.
  EXPECT_EQ(port.Plugin_Connection->port, &port);

  // Disconnect closes the session and the port no longer holds it.
  p.Disconnect(port);
  EXPECT_EQ(port.Plugin_Connection, nullptr);
  EXPECT_EQ(Gps().Count("Close:size=40"), 1);
  // Disconnecting a port that holds no session does nothing: the count of closes stays at one.
  p.Disconnect(port);
  EXPECT_EQ(Gps().Count("Close:"), 1);
}

TEST_F(ProtocoloPlugIn, ReadsOnAClosedPortFailAndSessionsCloseBeforeANewOne) {
  TProtocolo_Externo p("Test receiver|testrcv");
  Set("request", "ID?\r\n");
  {
    // The inner block ends the port's life before the last count, so that its destructor has run
    // by then.
    TPuertoCom port;
    // The port was never opened, yet the session is made. It is the plug-in's own request that
    // fails, with 0 for the write and -1 for the read.
    ASSERT_TRUE(Conecta(p, port).ok);
    EXPECT_NE(Log().find("Line:write=0:read=-1:answer="), std::string::npos) << Log();
    // A second connection closes the first session first.
    ASSERT_TRUE(Conecta(p, port).ok);
    std::string log = Log();
    size_t primera = log.find("Open:");
    size_t cierre = log.find("Close:");
    // Searching from one character past the first match finds the second opening; the two
    // comparisons below then prove the order open, close, open.
    size_t segunda = log.find("Open:", primera + 1);
    ASSERT_NE(segunda, std::string::npos);
    EXPECT_LT(primera, cierre);
    EXPECT_LT(cierre, segunda);
    // Closing the port ends the session it still holds.
    port.Close();
    EXPECT_EQ(port.Plugin_Connection, nullptr);
    // One close came from the second connection and one from closing the port.
    EXPECT_EQ(Gps().Count("Close:"), 2);
    // Leaves a session in the port on purpose, for the destructor to end.
    ASSERT_TRUE(Conecta(p, port).ok);
  }
  EXPECT_EQ(Gps().Count("Close:"), 3) << "a port destroyed with a session closes it";
}

TEST_F(ProtocoloPlugIn, OpenFailuresAndIdentification) {
  // Sets byte 5, the identify capability, so connecting goes on from Open to GetVersion and fills
  // the device, serial and user texts.
  Set("caps", "010000000000");
  // The version text is a set of key=value lines in which any key may be missing; its field then
  // stays empty. With "SN=9" even the device name is empty, because the shown name is used just
  // when the protocol cannot identify. A failing entry gives its text followed by the entry's name
  // in brackets.
  struct Caso {
    char const* version;
    char const* fail;
    bool ok;
    char const* device;
    char const* serial;
    char const* user;
    char const* error;
  } const casos[] = {
      {"version=2.3\r\nSN=123\r\nuser=joe", "", true, "2.3", "123", "joe", ""},
      {"version=2.3\r\nuser=joe", "", true, "2.3", "", "joe", ""},
      {"SN=9", "", true, "", "9", "", ""},
      {"version=2.3", "Open", false, "", "", "", "no device (Open)"},
      {"version=2.3", "GetVersion", false, "", "", "", "no device (GetVersion)"},
  };
  for (Caso const& c : casos) {
    Set("version", c.version);
    // Set in every row, since there is no reset in this loop: an empty value cancels a failure
    // asked for earlier.
    Set("fail", c.fail);
    Set("fail_text", "no device");
    TProtocolo_Externo p("Test receiver|testrcv");
    TPuertoCom port;
    Conexion r = Conecta(p, port);
    EXPECT_EQ(r.ok, c.ok) << c.version << " " << c.fail;
    EXPECT_STREQ(r.device.c_str(), c.device);
    EXPECT_STREQ(r.serial.c_str(), c.serial);
    EXPECT_STREQ(r.user.c_str(), c.user);
    EXPECT_STREQ(r.error.Message.c_str(), c.error);
    if (!c.ok) {
      EXPECT_FALSE(r.error.Retryable);
    }
    // A failed Open must leave no session behind. Nothing is checked here for a failed GetVersion,
    // which comes after a session was opened.
    if (std::string(c.fail) == "Open") {
      EXPECT_EQ(port.Plugin_Connection, nullptr);
    }
  }
}

// ---- Transfers through the worker ----

// The plug-in protocol on port entry 0 (no serial port: the capability byte 4 stays 0).
TProtocolo_Externo& Protocolo_En_Entrada() {
  static TProtocolo_Externo* p = [] {
    TProtocolList& lista = Protocol_List();
    int32_t i = lista.Find_By_Name("Test receiver");
    // A protocol of the same name but another class is not reused; a new one is added in that
    // case.
    if (i >= 0 && dynamic_cast<TProtocolo_Externo*>(&lista[i]) != nullptr) return static_cast<TProtocolo_Externo*>(&lista[i]);
    auto* nuevo = new TProtocolo_Externo("Test receiver|testrcv");
    lista.Add(nuevo);
    return nuevo;
  }();
  // Done at every call and not just at the first, so entry 0 is right again even if something
  // changed it in between.
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto e = puertos.Get_Port(0);
  e.Port_Id = 7;
  e.Protocol_Name = "Test receiver";
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  puertos.Set_Port(0, e);
  return *p;
}

class TransferenciaPlugIn : public ProtocoloPlugIn {
 protected:
  void SetUp() override {
    ProtocoloPlugIn::SetUp();
    // Characters 2, 4, 7 and 8 set bytes 6, 8, 11 and 12: download tracks, download waypoints,
    // upload waypoints and delete tracks. This must come before the shared protocol is asked
    // anything, because its first reading stays.
    Set("caps", "001010011000");
    protocolo_ = &Protocolo_En_Entrada();
  }
  TProtocolo_Externo* protocolo_ = nullptr;
  quorv_test::DialogoHostDoble host_;
};

// The message boxes are where the worker's errors become visible, so the tests read them for the
// failure text and print the first one when an operation fails unexpectedly.
std::vector<std::string> Cajas(quorv_test::DialogoHostDoble& host) {
  std::vector<std::string> r;
  for (auto const& c : host.Calls("box")) r.push_back(c.text);
  return r;
}

bool Alguna_Contiene(std::vector<std::string> const& v, std::string const& s) {
  for (std::string const& x : v) {
    if (x.find(s) != std::string::npos) return true;
  }
  return false;
}

TEST_F(TransferenciaPlugIn, TrackListChoiceAndPointsInTheCurrentDatum) {
  TListaDatums& datums = Datums_Engine();
  int const ed50 = datums.Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  *Coord_Settings().datum = ed50;
  // 2024-05-01 10:00:00 UTC, 90 minutes; and one without duration.
  Set("tracks", "11,1714557600,5400;22,1714561200,0");
  // Each point is longitude, latitude, altitude, second altitude and time. The last three are bad
  // in one value each: longitude 200, latitude 95 and a time that is no number.
  Set("points", "2.1,41.4,100,5,1714557600;2.102,41.401,-999,250,1714557660;2.105,41.403,-1500,-2000,1714557720;"
                "200,41,0,0,1714557780;2.106,95,0,0,1714557790;2.107,41.404,0,0,nan");
  // Counted from zero, so this picks the second track, and the download must then ask for its id,
  // 22.
  host_.choice = 1;
  TListaVolGPS tracks(4, 4, true);
  ASSERT_TRUE(TCommGPS().Download_Tracks(tracks, false)) << (Cajas(host_).empty() ? "" : Cajas(host_)[0]);
  ASSERT_EQ(host_.Calls("choose").size(), 1u);
  EXPECT_EQ(host_.Calls("choose")[0].text, "2024-05-01 10:00:00     01:30:00|2024-05-01 11:00:00|");
  EXPECT_NE(Log().find("Download_Data:item=22:size=32:kind=1:monitor=1"), std::string::npos) << Log();
  EXPECT_NE(Log().find("answers=111000"), std::string::npos) << "out of range and no-number items dropped";
  ASSERT_EQ(tracks.Count(), 1);
  TVolGPS& t = tracks[0];
  ASSERT_EQ(t.Num_Points(), 3);
  EXPECT_FLOAT_EQ(t.Point(0)->posicion.altitud, 100.0f);
  EXPECT_FLOAT_EQ(t.Point(1)->posicion.altitud, 250.0f) << "-999 takes the second altitude";
  // Neither -1500 nor -2000 is taken as an altitude, so the point is kept but marked as having
  // none.
  EXPECT_FLOAT_EQ(t.Point(2)->posicion.altitud, TPuntoCoord::kSinAltitud);
  EXPECT_DOUBLE_EQ(t.Point(1)->tiempo, 1714557660.0);

  // Peer: PROJ's cs2cs from WGS 84 to the engine's European 1950 parameters.
  TDatum const& d = datums.Datum(ed50);
  char args[256];
  // The peer gets the ellipsoid and shifts from the engine's own datum table, so the comparison
  // tests the conversion and not whether two tables agree. The doubled percent sign leaves "%.9f"
  // for cs2cs as its output format.
  std::snprintf(args, sizeof args, "-f %%.9f +proj=longlat +datum=WGS84 +to +proj=longlat +a=%.4f +rf=%.9f +towgs84=%.3f,%.3f,%.3f",
                d.a, d.inv_f, d.dx, d.dy, d.dz);
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPeer("cs2cs", args, "2.1 41.4\n2.102 41.401\n2.105 41.403\n", salida, "proj-bin"));
  std::istringstream lineas(salida);
  std::vector<TPuntoGrados> en_ed50;
  for (int i = 0; i < 3; ++i) {
    double lon = 0, lat = 0, h = 0;
    // The height is read just to bring the stream to the next line's longitude.
    lineas >> lon >> lat >> h;
    TPuntoGrados g;
    t.Point(i)->posicion.Get_Grados(g);
    // 2e-6 degrees is about 0.2 m on the ground in latitude, far below the size of the datum shift
    // being tested.
    EXPECT_NEAR(g.lon, lon, 2e-6) << i;
    EXPECT_NEAR(g.lat, lat, 2e-6) << i;
    en_ed50.push_back(g);
  }

  // Recalculated: the length is the sum of the steps (GeographicLib's GeodSolve on the points held).
  std::ostringstream inversa;
  // With the stream's default of six significant digits a latitude such as 41.4012 would be
  // rounded to steps of about 11 m, too coarse for track steps of a few hundred metres.
  inversa.precision(12);
  for (int i = 0; i + 1 < 3; ++i) {
    // GeodSolve takes latitude before longitude, the reverse of the order used for cs2cs above.
    inversa << en_ed50[i].lat << ' ' << en_ed50[i].lon << ' ' << en_ed50[i + 1].lat << ' ' << en_ed50[i + 1].lon << '\n';
  }
  ASSERT_TRUE(quorv_test::RunPeer("GeodSolve", "-i -p 6", inversa.str(), salida, "geographiclib-tools"));
  std::istringstream pasos(salida);
  double suma = 0;
  // Each output line holds two azimuths and the distance in metres; only the distance is added up.
  for (double azi1, azi2, s12; pasos >> azi1 >> azi2 >> s12;) suma += s12;
  // Guards the next check: with no output the sum and its tolerance would both be 0, and a track
  // of zero length would pass.
  EXPECT_GT(suma, 100.0);
  // The margin is half a percent, under 3 m on roughly 535 m. It leaves room for GeodSolve
  // measuring on WGS 84, its default, while the points are in European 1950.
  EXPECT_NEAR(t.largo_2d, suma, suma * 0.005);
}

TEST_F(TransferenciaPlugIn, WaypointsArriveAndBadItemsAreDroppedWithoutEndingTheTransfer) {
  // Items are name, description, symbol, longitude, latitude and altitude. The second and third
  // are refused, the latter for its longitude of 190, which gives the answers 10011: the plug-in
  // goes on sending after a refusal.
  Set("waypoints", "Cim,The top,Summit,1.5,42.5,2900;SHORT;Far,x,y,190,10,0;LONG,,,1.6,42.6,-9999;Port,,Anchor,2.2,41.3,3");
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  ASSERT_TRUE(TCommGPS().Download_Waypoints(lista)) << (Cajas(host_).empty() ? "" : Cajas(host_)[0]);
  EXPECT_NE(Log().find("Download_Data:item=0:size=32:kind=2"), std::string::npos) << Log();
  EXPECT_NE(Log().find("answers=10011"), std::string::npos) << Log();
  ASSERT_EQ(lista.Numero(), 3);
  EXPECT_STREQ(lista.Waypoint(0).nom.c_str(), "Cim");
  EXPECT_STREQ(lista.Waypoint(0).descripcion.c_str(), "The top");
  EXPECT_STREQ(lista.Waypoint(0).simbolo.c_str(), "Summit");
  EXPECT_FLOAT_EQ(lista.Waypoint(0).posicion.altitud, 2900.0f);
  // The item marked LONG arrives with a name of x characters cut to exactly the bound, so an
  // overlong text costs its tail and not the waypoint.
  EXPECT_EQ(std::string(lista.Waypoint(1).nom.c_str()), std::string(QUORV_PLUGIN_GPS_TEXT_BOUND, 'x'))
      << "a text past the bound is cut";
  EXPECT_STREQ(lista.Waypoint(2).nom.c_str(), "Port");
  EXPECT_TRUE(lista.Modificado());
}

TEST_F(TransferenciaPlugIn, UploadSendsEachWaypointAndStopsAtAFailure) {
  TBalizas lista;
  lista.tipo_lista = TBalizas::kSinNombreDefecto;
  // The plug-in is given the bare list name: "/some/folder/Peaks.wpt" must reach Save_Data_Open as
  // "Peaks".
  lista.nom.Set_Nombre_Sistema(plat::InternalName("/some/folder/Peaks.wpt").c_str());
  // The first member of the record is its own size, which has to be filled in before the record is
  // handed over.
  TPlugInWaypoint a{static_cast<int32_t>(sizeof(TPlugInWaypoint)), 1.5, 42.5, 2900, "Cim", "The top", "Summit", {}};
  TPlugInWaypoint b{static_cast<int32_t>(sizeof(TPlugInWaypoint)), 2.25, 41.75, 12, "Port", "", "Anchor", {}};
  // Fills the list through the same callback that takes downloaded waypoints, so the upload below
  // also shows that values survive the way in and out unchanged.
  ASSERT_TRUE(Plugin_Waypoint_Callback(a, lista));
  ASSERT_TRUE(Plugin_Waypoint_Callback(b, lista));
  TBalizas* subir = &lista;
  ASSERT_TRUE(Run_Comm_Operation(nullptr, comm_op::kUploadWaypoints, subir, 0)) << (Cajas(host_).empty() ? "" : Cajas(host_)[0]);
  std::string log = Log();
  EXPECT_NE(log.find("Save_Data_Open:Peaks:size=32:kind=2"), std::string::npos) << log;
  // A waypoint travels together with a track point record of 72 bytes that is all zeros, since the
  // entry takes both kinds.
  EXPECT_NE(log.find("NewPoint:point=72:zero:wpt=" + std::to_string(sizeof(TPlugInWaypoint)) + ":Cim,The top,Summit,1.50000,42.50000,2900.0"), std::string::npos) << log;
  EXPECT_NE(log.find("NewPoint:point=72:zero:wpt=" + std::to_string(sizeof(TPlugInWaypoint)) + ":Port,,Anchor,2.25000,41.75000,12.0"), std::string::npos) << log;
  EXPECT_EQ(Gps().Count("Save_Data_Close:kind=2"), 1);

  // Empties the log, so the counts below belong to the failing upload alone. The reset also clears
  // the capabilities, hence the next line.
  Gps().set("reset", nullptr);
  Set("caps", "001010011000");
  Set("fail", "Save_Data_NewPoint");
  Set("fail_text", "memory full");
  EXPECT_FALSE(Run_Comm_Operation(nullptr, comm_op::kUploadWaypoints, subir, 0));
  // The list has two waypoints but just one call is logged: the first failure ends the upload, and
  // Save_Data_Close is not called after it.
  EXPECT_EQ(Gps().Count("NewPoint:"), 1);
  EXPECT_EQ(Gps().Count("Save_Data_Close"), 0);
  EXPECT_TRUE(Alguna_Contiene(Cajas(host_), "memory full (Save_Data_NewPoint)"));
}

TEST_F(TransferenciaPlugIn, DeleteAndFailuresCarryThePlugInsText) {
  ASSERT_TRUE(Run_Comm_Operation(nullptr, comm_op::kDeleteTracks, nullptr, 0)) << (Cajas(host_).empty() ? "" : Cajas(host_)[0]);
  // Deleting asks for no single track: the item is -1, with kind 1 for tracks.
  EXPECT_EQ(Gps().Count("Delete_Data:item=-1:kind=1"), 1);

  // Each row makes one entry fail during the operation that uses it. The last one fails while
  // connecting, before the deletion is reached, and its text must arrive by the same way.
  struct Caso {
    char const* entrada;
    int32_t code;
  } const casos[] = {{"Delete_Data", comm_op::kDeleteTracks}, {"Download_Data", comm_op::kDownloadWaypoints},
                     {"Save_Data_Open", comm_op::kUploadWaypoints}, {"Open", comm_op::kDeleteTracks}};
  for (Caso const& c : casos) {
    Gps().set("reset", nullptr);
    Set("caps", "001010011000");
    Set("fail", c.entrada);
    Set("fail_text", "device says no");
    // A new host for every row, so a box shown in an earlier round cannot satisfy this round's
    // check.
    quorv_test::DialogoHostDoble host;
    // The list is empty, yet the Save_Data_Open row must still fail: the upload opens the transfer
    // before it looks for waypoints to send.
    TBalizas lista;
    EXPECT_FALSE(Run_Comm_Operation(nullptr, c.code, &lista, 0)) << c.entrada;
    EXPECT_TRUE(Alguna_Contiene(Cajas(host), std::string("device says no (") + c.entrada + ")")) << c.entrada;
  }
}

// ---- Real time ----

class TiempoRealPlugIn : public ProtocoloPlugIn {
 protected:
  void SetUp() override {
    ProtocoloPlugIn::SetUp();
    // Made here, after the base has loaded the plug-in: a protocol finds its plug-in when it is made,
    // and a test run in a process of its own has loaded none before.
    protocolo_ = std::make_unique<TProtocolo_Externo>("Test receiver|testrcv");
    // The port is not opened: the scripted readings need a session but no serial line.
    ASSERT_TRUE(Conecta(*protocolo_, port_).ok);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when SetUp ended early, so the pointer is tested before use.
    if (protocolo_) protocolo_->Disconnect(port_);
    ProtocoloPlugIn::TearDown();
  }
  std::unique_ptr<TProtocolo_Externo> protocolo_;
  TPuertoCom port_;
};

char const kGGA[] = "$GPGGA,101530.00,4124.0000,N,00206.0000,E,1,08,0.9,120.0,M,49.0,M,,*6B";
// The two GSV sentences are parts 1 and 2 of one satellite report, so finding the second in the
// result shows that the report was kept to its end.
char const kGSV1[] = "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75";
char const kGSV2[] = "$GPGSV,2,2,08,15,40,083,46,16,17,308,41,18,07,344,39,19,22,228,45*7C";

TEST_F(TiempoRealPlugIn, ReadingsFromTheSentencesThePlugInGives) {
  TConfigComm ajustes = *TConfig::Global().Link_Settings();
  // With the check off, the sentences are accepted whatever checksum they carry.
  ajustes.Use_Checksum_NMEA = false;
  TConfig::Global().Set_Link_Settings(ajustes);
  // Undoes the changed link settings when the test ends, also when an ASSERT leaves it early.
  struct Restaura {
    ~Restaura() { TConfig::Global().Refresh_Link_Settings(); }
  } restaura;
  // The script holds one answer per call, separated by bars: 2 for nothing yet, 1 with a sentence,
  // 0 with an error text. One reading may use up several answers: in the second row it goes on
  // through two satellite sentences until the position arrives.
  struct Caso {
    std::string answers;
    bool ok;
    char const* error;
  } const casos[] = {
      {std::string("2|2|1:") + kGGA, true, ""},
      {std::string("1:") + kGSV1 + "|1:" + kGSV2 + "|1:" + kGGA, true, ""},
      {"1:", false, "nmea-string = NULL. (QuorvPlugIn_GPS_GetRealTimeData only works with nmea string...)"},
      {"0:receiver lost", false, "receiver lost"},
      {"7", false, "Unexpected answer of QuorvPlugIn_GPS_GetRealTimeData"},
  };
  for (Caso const& c : casos) {
    Set("realtime", c.answers.c_str());
    TListaDatosGPS fijos;
    TErrorPr error;
    TMonitorProc monitor;
    EXPECT_EQ(protocolo_->Pregunta_Datos_Actual(fijos, port_, &monitor, 0, error, 0), c.ok) << c.answers;
    EXPECT_STREQ(error.Message.c_str(), c.error) << c.answers;
    // Failed rows stop here, because Last() needs a reading in the list.
    if (!c.ok) continue;
    TDatosGPSActual& f = fijos.Last();
    EXPECT_TRUE(f.Position_Valid) << c.answers;
    TPuntoGrados g;
    f.Position.Get_Grados(g);
    EXPECT_NEAR(g.lat, 41.4, 1e-6);
    EXPECT_NEAR(g.lon, 2.1, 1e-6);
    if (c.answers.find("GSV") != std::string::npos) {
      EXPECT_NE(std::string(f.GSV_Text.c_str()).find("GPGSV,2,2"), std::string::npos) << "the satellites are kept";
    }
  }
  // Exceptions thrown by the plug-in stay inside the engine.
  Set("throw", "GetRealTimeData");
  TListaDatosGPS fijos;
  TErrorPr error;
  EXPECT_FALSE(protocolo_->Pregunta_Datos_Actual(fijos, port_, nullptr, 0, error, 0));
  EXPECT_STREQ(error.Message.c_str(), "Exception in QuorvPlugIn_GPS_GetRealTimeData");
}

class TiempoRealPlugInThreads : public TiempoRealPlugIn {};

TEST_F(TiempoRealPlugInThreads, APlugInWithNothingToSayIsLeftAtTheStop) {
  // With an empty script the plug-in has nothing to give at any call, so the reading can end only
  // through the monitor.
  Set("realtime", "");
  TListaDatosGPS fijos;
  TErrorPr error;
  TMonitorProc monitor;
  // Atomic because the stopping thread writes it and this one reads it.
  std::atomic<int64_t> parada_ms{0};
  auto inicio = std::chrono::steady_clock::now();
  std::thread parador([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The time is taken before the cancel, so the measured delay includes the cancel itself.
    parada_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    monitor.Cancelar();
  });
  // Blocks this thread until the other one cancels, about 400 ms after the start.
  bool ok = protocolo_->Pregunta_Datos_Actual(fijos, port_, &monitor, 0, error, 0);
  int64_t fin_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  parador.join();
  EXPECT_FALSE(ok);
  EXPECT_LT(fin_ms - parada_ms.load(), 200);
  EXPECT_STREQ(error.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  int llamadas = Gps().Count("GetRealTimeData");
  EXPECT_GE(llamadas, 2);
  // Eight calls in about 400 ms mean more than 50 ms between them on average; a loop without a
  // pause would make far more.
  EXPECT_LE(llamadas, 8) << "asked again after a pause, not in a busy loop";
}

// ---- Real time through the reader ----

// The reader's failed readings, as its error stood when it waited after each.
std::mutex g_fallos_mutex;
std::vector<std::string> g_fallos;
// Called by the reader on its own thread. It does not sleep, so failed readings follow each other
// quickly in these tests.
void Anota_Fallo(TThreadTiempoReal& lector, uint32_t) {
  std::lock_guard<std::mutex> l(g_fallos_mutex);
  g_fallos.push_back(lector.Last_Error.c_str());
}
// Returns a copy made under the lock, so the caller can compare it while the reader may still be
// adding.
std::vector<std::string> Fallos() {
  std::lock_guard<std::mutex> l(g_fallos_mutex);
  return g_fallos;
}

class LectorPlugInThreads : public ProtocoloPlugIn {
 protected:
  void SetUp() override {
    ProtocoloPlugIn::SetUp();
    // The transfer tests' capabilities: the protocol on entry 0 reads them once for all.
    Set("caps", "001010011000");
    Protocolo_En_Entrada();
    TConfigComm ajustes = *TConfig::Global().Link_Settings();
    ajustes.Use_Checksum_NMEA = false;
    TConfig::Global().Set_Link_Settings(ajustes);
    {
      std::lock_guard<std::mutex> l(g_fallos_mutex);
      g_fallos.clear();
    }
    TThreadTiempoReal::Set_Wait_For_Tests(Anota_Fallo);
  }
  void TearDown() override {
    // The hook is global to the reader class; taking it out keeps it from recording for readers
    // started by other tests.
    TThreadTiempoReal::Set_Wait_For_Tests(nullptr);
    TConfig::Global().Refresh_Link_Settings();
    ProtocoloPlugIn::TearDown();
  }
};

TEST_F(LectorPlugInThreads, TheReaderTakesThePlugInsReadingsAndLeavesItAtTheStop) {
  // Failures lists the errors expected before the good reading: in the last two rows the reader
  // must survive one failed reading and go on to the next.
  struct Caso {
    std::string answers;
    std::vector<std::string> failures;
  } const casos[] = {
      {std::string("2|2|1:") + kGGA, {}},
      // One good reading: the satellites go with the position.
      {std::string("1:") + kGSV1 + "|1:" + kGSV2 + "|1:" + kGGA, {}},
      {std::string("1:|1:") + kGGA, {"nmea-string = NULL. (QuorvPlugIn_GPS_GetRealTimeData only works with nmea string...)"}},
      {std::string("0:receiver lost|1:") + kGGA, {"receiver lost"}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.answers);
    {
      std::lock_guard<std::mutex> l(g_fallos_mutex);
      g_fallos.clear();
    }
    // After the script the plug-in answers 2 (nothing yet) for ever.
    Set("realtime", c.answers.c_str());
    quorv_test::FlotaRegistro flota;
    quorv_test::Ventana ventana;
    TThreadTiempoReal lector(0, &flota);
    ASSERT_TRUE(lector.Start(&ventana));
    // Returns as soon as a position has arrived; the limit counts just when none comes.
    ASSERT_TRUE(quorv_test::Hasta([&] { return !flota.Nuevos().empty(); }, 10000));
    // Still in its reading, asking again and again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The reader has already begun its second reading, which cannot complete; this makes sure the
    // stop below interrupts a reading in progress.
    EXPECT_FALSE(lector.Finished.load());
    auto const parada = std::chrono::steady_clock::now();
    lector.Request_Stop();
    ASSERT_TRUE(quorv_test::Hasta([&] { return lector.Finished.load(); }, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - parada, std::chrono::milliseconds(200));
    lector.Stop();

    EXPECT_TRUE(ventana.Errores().empty());
    std::vector<quorv_test::Posicion> const nuevos = flota.Nuevos();
    // The satellite sentences must not count as positions of their own: three sentences still give
    // one new entry.
    ASSERT_EQ(nuevos.size(), 1u);
    EXPECT_NEAR(nuevos[0].lat, 41.4, 1e-6);
    EXPECT_NEAR(nuevos[0].lon, 2.1, 1e-6);
    EXPECT_EQ(nuevos[0].satellites, 8);
    if (c.answers.find("GSV") != std::string::npos) {
      EXPECT_NE(nuevos[0].gsv.find("GPGSV,2,2"), std::string::npos) << "the satellites are kept";
    }
    // The reading that the stop ends fails too, with the stop's text.
    std::vector<std::string> fallos = c.failures;
    fallos.push_back(TIdiomaDefGPS::Texto('M', 8).c_str());
    EXPECT_EQ(Fallos(), fallos);
    std::vector<int32_t> const estados = flota.Estados();
    // The fleet is told state 0 once for each failed reading, including the one ended by the stop.
    EXPECT_EQ(std::count(estados.begin(), estados.end(), 0), static_cast<long>(fallos.size()));
    EXPECT_GE(Gps().Count("GetRealTimeData"), 4);
  }
}

TEST_F(LectorPlugInThreads, APlugInThatAlwaysFailsEndsTheReaderWithItsText) {
  Set("fail", "GetRealTimeData");
  Set("fail_text", "receiver lost");
  quorv_test::FlotaRegistro flota;
  quorv_test::Ventana ventana;
  TThreadTiempoReal lector(0, &flota);
  ASSERT_TRUE(lector.Start(&ventana));
  // Nobody asks the reader to stop here; it has to give up by itself.
  ASSERT_TRUE(quorv_test::Hasta([&] { return lector.Finished.load(); }, 30000));
  std::vector<TErrorTiempoReal> const errores = ventana.Errores();
  // The window gets one error when the reader ends, although 200 readings failed; the single
  // failures are seen just by the hook.
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_STREQ(errores[0].Message.c_str(), "receiver lost (GetRealTimeData)");
  EXPECT_TRUE(flota.Nuevos().empty());
  // A protocol without serial port is given 200 readings.
  EXPECT_EQ(Gps().Count("GetRealTimeData"), 200);
  EXPECT_EQ(Fallos().size(), 200u);
}

// ---- Exceptions and records ----

TEST_F(ProtocoloPlugIn, ExceptionsOfThePlugInNeverLeaveTheEngine) {
  // Byte 5, identify, is on, so the false answer below comes from the exception and not from the
  // setting.
  Set("caps", "011010010101");
  Set("throw", "GetProtocolData,Open");
  {
    TProtocolo_Externo p("Test receiver|testrcv");
    EXPECT_FALSE(p.Can_Identify()) << "a throwing capability entry leaves every byte false";
    TPuertoCom port;
    Conexion c = Conecta(p, port);
    EXPECT_FALSE(c.ok);
    EXPECT_STREQ(c.error.Message.c_str(), "Exception in QuorvPlugIn_GPS_Open");
  }
  struct Caso {
    char const* entrada;
    std::string texto;
  } const casos[] = {{"GetVersion", "Exception in QuorvPlugIn_GPS_GetVersion"},
                     {"Download_Data", "Exception in QuorvPlugIn_GPS_Download_Data"},
                     {"Delete_Data", "Exception in QuorvPlugIn_GPS_Delete_Data"},
                     {"Save_Data_Open", "Exception in QuorvPlugIn_GPS_Save_Data_Open"},
                     {"Close", ""}};
  // The reset also clears the capabilities, so Conecta does not identify by itself and the
  // GetVersion row can still connect; Identify is then called directly.
  for (Caso const& c : casos) {
    Gps().set("reset", nullptr);
    Set("throw", c.entrada);
    TProtocolo_Externo p("Test receiver|testrcv");
    TPuertoCom port;
    Conexion r = Conecta(p, port);
    ASSERT_TRUE(r.ok);
    std::string texto;
    // Runs the operations one after another and keeps the text of the one that fails. Identify
    // reports through its return value and its error argument, while the other three throw a
    // TErrorPr, so the first of those to fail skips the rest.
    try {
      DString n;
      int32_t producto = 0;
      TErrorPr e;
      if (!p.Identify(nullptr, n, port, producto, nullptr, false, nullptr, 0, e)) texto = e.Message.c_str();
      TBalizas lista;
      p.Download_Waypoints(nullptr, lista, port, nullptr);
      p.Delete_Tracks(port);
      p.Upload_Waypoints(nullptr, lista, port, nullptr);
    } catch (TErrorPr const& e) {
      texto = e.Message.c_str();
    }
    // In the Close row the exception is raised here. It must neither escape nor leave a text, and
    // the port must forget the session all the same.
    p.Disconnect(port);
    EXPECT_EQ(texto, c.texto) << c.entrada;
    EXPECT_EQ(port.Plugin_Connection, nullptr) << c.entrada;
  }
}

TEST_F(ProtocoloPlugIn, TrackListItemsThatAreNoNumbersAreDropped) {
  TProtocolo_Externo p("Test receiver|testrcv");
  TPuertoCom port;
  ASSERT_TRUE(Conecta(p, port).ok);
  // A start or a duration that is no number drops the item. A negative duration does not: track 7
  // stays and is listed with its start time alone.
  Set("tracks", "5,nan,0;6,1714557600,nan;7,1714557600,-3");
  TVectorTracksDisp lista;
  p.Get_Track_List(nullptr, lista);
  ASSERT_EQ(lista.Count(), 1);
  EXPECT_EQ(lista[0].Id, 7);
  EXPECT_STREQ(lista[0].Text.c_str(), "2024-05-01 10:00:00");
  // A failing list leaves the list as it is.
  Set("fail", "GetTrackList");
  p.Get_Track_List(nullptr, lista);
  EXPECT_EQ(lista.Count(), 1);
}

TEST_F(ProtocoloPlugIn, AMissingEntryFailsWithItsNotPresentText) {
  // A reference to the live table of the plug-in shared by all tests, so clearing an entry here
  // takes effect at once in the protocol.
  TFormatMapaPlugIn::Entradas& e = Gps().record->entradas;
  TFormatMapaPlugIn::Entradas const guardadas = e;
  // Puts the table back when the test ends, also after a failed ASSERT; otherwise every later test
  // would run without the cleared entries.
  struct Restaura {
    TFormatMapaPlugIn::Entradas& e;
    TFormatMapaPlugIn::Entradas g;
    ~Restaura() { e = g; }
  } restaura{e, guardadas};
  TProtocolo_Externo p("Test receiver|testrcv");
  TPuertoCom port;
  e.GPS_Open = nullptr;
  Conexion c = Conecta(p, port);
  EXPECT_FALSE(c.ok);
  EXPECT_STREQ(c.error.Message.c_str(), "QuorvPlugIn_GPS_Open not present");
  // Open has to be back before a session can be made; the next two entries are cleared with the
  // session already open, so their operations fail and not the connection.
  e = guardadas;
  ASSERT_TRUE(Conecta(p, port).ok);
  e.GPS_Delete_Data = nullptr;
  e.GPS_Download_Data = nullptr;
  std::string texto;
  try {
    p.Delete_Tracks(port);
  } catch (TErrorPr const& error) {
    texto = error.Message.c_str();
  }
  EXPECT_EQ(texto, "QuorvPlugIn_GPS_Delete_Data not present");
  VectorP<TBalizasBase> rutas(2, 2, true);
  try {
    p.Download_Routes(nullptr, rutas, port, nullptr);
  } catch (TErrorPr const& error) {
    texto = error.Message.c_str();
  }
  EXPECT_EQ(texto, "QuorvPlugIn_GPS_Download_Data not present");
  e = guardadas;
  // Routes are asked of the plug-in with kind 3; what it sends is not taken.
  p.Download_Routes(nullptr, rutas, port, nullptr);
  EXPECT_EQ(Gps().Count("Download_Data:item=0:size=32:kind=3"), 1);
  EXPECT_EQ(rutas.Count(), 0);
  // The operations the plug-ins have no entry for fail with the base's text.
  TListaVolGPS tracks(1, 1, true);
  for (auto const& operacion : std::vector<std::function<void()>>{
           [&] { p.Upload_Tracks(nullptr, tracks, port, nullptr); },
           [&] { p.Turn_Off_Device(port); },
           [&] { p.Send_Waypoint(port, TBaliza(nullptr)); }}) {
    // Cleared for each operation, so one that throws nothing is caught and does not pass with the
    // text of the one before.
    texto.clear();
    try {
      operacion();
    } catch (TErrorPr const& error) {
      texto = error.Message.c_str();
    }
    EXPECT_EQ(texto, "NOP");
  }
  p.Disconnect(port);
}

TEST(PlugInGpsRecords, ThePlugInAgreesWithTheEngineOnEveryOffset) {
  // The comparison goes by position, so this order has to match the one in which the plug-in's
  // layout entry writes its values. A value added on one side must be added at the same place on
  // the other.
  int64_t const engine[] = {
      sizeof(TPlugInGPSCapabilities), offsetof(TPlugInGPSCapabilities, opens_serial_port),
      offsetof(TPlugInGPSCapabilities, real_time), offsetof(TPlugInGPSCapabilities, speeds),
      offsetof(TPlugInGPSCapabilities, default_speed), offsetof(TPlugInGPSCapabilities, speeds_text),
      sizeof(TPlugInGPSConnection), offsetof(TPlugInGPSConnection, port), offsetof(TPlugInGPSConnection, port_id),
      offsetof(TPlugInGPSConnection, speed), offsetof(TPlugInGPSConnection, write),
      offsetof(TPlugInGPSConnection, read), sizeof(TPlugInGPSTransfer), offsetof(TPlugInGPSTransfer, user),
      offsetof(TPlugInGPSTransfer, item), offsetof(TPlugInGPSTransfer, kind), sizeof(TPlugInGPSTrackPoint),
      offsetof(TPlugInGPSTrackPoint, longitude), offsetof(TPlugInGPSTrackPoint, altitude2),
      offsetof(TPlugInGPSTrackPoint, time), sizeof(TPlugInGPSTrack), offsetof(TPlugInGPSTrack, number),
      offsetof(TPlugInGPSTrack, start_time), offsetof(TPlugInGPSTrack, duration), sizeof(TPlugInWaypoint),
      offsetof(TPlugInWaypoint, longitude), offsetof(TPlugInWaypoint, name), offsetof(TPlugInWaypoint, symbol)};
  // Without a buffer the entry gives the number of values. Comparing it first keeps the loop below
  // within both arrays.
  int32_t const n = Gps().layout(nullptr, 0);
  ASSERT_EQ(n, static_cast<int32_t>(std::size(engine)));
  std::vector<int64_t> plugin(static_cast<size_t>(n));
  Gps().layout(plugin.data(), n);
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(plugin[static_cast<size_t>(i)], engine[i]) << "value " << i;
  // The layout the GPS link relies on in this build.
  EXPECT_EQ(sizeof(TPlugInGPSTrackPoint), 72u);
  // The same 40 that the session tests expect in the log as the size passed to Open and Close.
  EXPECT_EQ(sizeof(TPlugInGPSConnection), 40u);
}

}  // namespace
