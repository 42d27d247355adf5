/*
 * Checks the auto-detect protocol, which tries a list of candidate protocols on an open port until
 * one answers, and the Kenwood handling of waypoint sentences. ConectaP starts from the stored
 * index, leaves the position of the one that answered in the port's Candidate_Index and stores it;
 * later downloads go through that candidate. Simulated receivers answer over serial pairs, and
 * some tests read the order of attempts back from the posted status texts. The stored index is
 * static and shared by the tests, so each detection sets it first with Store_Index.
 */
#include "engine/gps/protocolo_global.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/nmea.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/gps/puerto_com.h"
#include "tests/gps/evento_gps_doble.h"
#include "engine/elements/baliza.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/thread_comm.h"
#include "tests/garmin_fake/dispositivo_garmin.h"
#include "tests/gps/dialogo_host_doble.h"
#include "tests/gps/generador_sirf.h"
#include "tests/gps/par_socat.h"
#include "tests/gps/receptor_magellan.h"
#include "tests/gps/receptor_mlr.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::ReceptorMLR;
using quorv_test::Sentencia_Nmea;

void Sin_Pausa(uint32_t) {}
// Replaces the upload sleep with an empty function while the object lives. The hook is global, so
// without the destructor it would stay in place for the tests that follow.
class SinPausas {
 public:
  SinPausas() { Set_Upload_Sleep_For_Tests(Sin_Pausa); }
  ~SinPausas() { Set_Upload_Sleep_For_Tests(nullptr); }
};

std::vector<std::string> Nombres(TProtocoloGlobal& g) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < g.Candidates.Count(); ++i) r.push_back(g.Candidates[i].Short_Name.c_str());
  return r;
}

TEST(AutoDetect, BuildCandidates) {
  // Operation 14 is the real-time connect: it gets NMEA and Sirf, and also Garmin on port 0 but
  // not on port 3. The other rows get the transfer list whatever the port, even operation 999 on
  // port -5.
  struct Caso {
    int32_t operacion, puerto;
    std::vector<std::string> nombres;
  } const casos[] = {
      {14, 0, {"NMEA", "Sirf", "GAR"}}, {14, 3, {"NMEA", "Sirf"}}, {4, 0, {"GAR", "MLR", "MAG"}},
      {7, 3, {"GAR", "MLR", "MAG"}},    {999, -5, {"GAR", "MLR", "MAG"}},
  };
  TProtocoloGlobal g;
  // A new object already holds the list of operation 14 on port 0, before any call to
  // Build_Candidates.
  EXPECT_EQ(Nombres(g), (std::vector<std::string>{"NMEA", "Sirf", "GAR"}));
  for (auto const& c : casos) {
    g.Build_Candidates(c.operacion, c.puerto);
    EXPECT_EQ(Nombres(g), c.nombres) << c.operacion << " " << c.puerto;
  }
}

TEST(AutoDetect, FixedAnswers) {
  TProtocoloGlobal g;
  // Both flags start at the opposite of the expected answer, so a call that wrote nothing would
  // fail. The same goes for d below.
  bool a = true, b = false;
  g.Get_NMEA_Flags(a, b);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  std::vector<int32_t> v;
  int32_t d = 9;
  DString t;
  g.Get_Baud_Rates(v, d, t);
  EXPECT_EQ(d, 0);
  EXPECT_STREQ(t.c_str(), TIdiomaDefGPS::Texto('M', 13).c_str());
  DString fuente;
  g.Get_Source_Name(fuente);
  EXPECT_STREQ(fuente.c_str(), "Auto");
  EXPECT_TRUE(g.Can_Download_Waypoints());
  EXPECT_TRUE(g.Can_Turn_Off());
  DString instrucciones;
  EXPECT_FALSE(g.Get_Operation_Instructions(4, instrucciones));
}

// The candidate an attempt's status text names.
std::string Candidato(std::string const& t) {
  // Compares the end of the text and gives an empty string when no candidate is named, which
  // callers skip. Status texts say "Garmin" and "Magellan" where the candidate list has the short
  // names GAR and MAG.
  for (char const* n : {"NMEA", "Sirf", "Garmin", "MLR", "Magellan"}) {
    if (t.size() >= std::strlen(n) && t.compare(t.size() - std::strlen(n), std::string::npos, n) == 0) return n;
  }
  return "";
}

// A target that keeps the attempts and sets the cancel when attempt `n` begins.
class CancelaEn : public TEventoGPS {
 public:
  explicit CancelaEn(size_t n) : n_(n) {}
  void Post(uint32_t message, WPARAM w_param, LPARAM) override {
    if (message != kMensajeTextoEstado) return;
    std::string c = Candidato(reinterpret_cast<char const*>(w_param));
    if (c.empty()) return;
    intentos.push_back(c);
    // ConectaP watches this flag through the pointer it is given. It is set while the n-th attempt
    // is being announced, so that attempt is still recorded but no other follows.
    if (intentos.size() >= n_) cancel = 1;
  }
  // Forwarded so that an attempt is counted whichever of the two calls announces it.
  void Post_Once(uint32_t message, WPARAM w_param, LPARAM l_param) override { Post(message, w_param, l_param); }
  std::atomic<int32_t> cancel{0};
  std::vector<std::string> intentos;

 private:
  size_t n_;
};

// The attempts of a detection, read from its status texts.
class SilentPort : public ::testing::Test {
 protected:
  std::vector<std::string> Intentos() {
    std::vector<std::string> r;
    for (auto const& m : post_.Take_All()) {
      if (m.message != kMensajeTextoEstado) continue;
      std::string c = Candidato(reinterpret_cast<char const*>(m.w_param));
      if (!c.empty()) r.push_back(c);
    }
    return r;
  }
  // A member, so the pauses stay off for the whole body of each test.
  SinPausas sin_pausas_;
  quorv_test::EventoGPSDoble post_;
};

TEST_F(SilentPort, KeepTryingClearTriesTheStoredCandidateTwiceThenTheRestAndFails) {
  ReceptorMLR rx(1);
  ASSERT_TRUE(rx.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, 0, 4800, TConfigPuerto()));
  // On port 0 the real-time list is NMEA, Sirf, GAR, so index 1 starts the detection at Sirf.
  TProtocoloGlobal::Store_Index(1);
  TProtocoloGlobal g;
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  EXPECT_FALSE(g.ConectaP(&post_, port, nombre, nullptr, codigo, 14, textos, false, error));
  EXPECT_TRUE(nombre.IsEmpty());
  EXPECT_FALSE(error.Message.IsEmpty());
  std::vector<std::string> intentos = Intentos();
  // The starting candidate gets two tries and the next one a single try. Without keep-trying the
  // detection stops at the end of the list and does not go back to NMEA.
  EXPECT_EQ(intentos, (std::vector<std::string>{"Sirf", "Sirf", "Garmin"}));
  // A failed detection leaves the index at the first candidate, not at the last one tried.
  EXPECT_EQ(port.Candidate_Index, 0);
}

TEST_F(SilentPort, KeepTryingSetCyclesUntilCancel) {
  ReceptorMLR rx(1);
  ASSERT_TRUE(rx.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, 0, 4800, TConfigPuerto()));
  TProtocoloGlobal::Store_Index(1);
  TProtocoloGlobal g;
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  // The target sets the cancel when the seventh attempt begins.
  CancelaEn post(7);
  EXPECT_FALSE(g.ConectaP(&post, port, nombre, &post.cancel, codigo, 14, textos, true, error));
  EXPECT_STREQ(error.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  std::vector<std::string> intentos = post.intentos;
  ASSERT_EQ(intentos.size(), 7u);
  // After Garmin, the end of the list, a new round begins at NMEA, and its first candidate again
  // gets two tries. The seventh name is left out of the comparison because the cancel falls as
  // that attempt begins.
  EXPECT_EQ(std::vector<std::string>(intentos.begin(), intentos.begin() + 6),
            (std::vector<std::string>{"Sirf", "Sirf", "Garmin", "NMEA", "NMEA", "Sirf"}));
}

TEST(AutoDetect, AStoredIndexOutsideTheListStartsAtTheFirst) {
  SinPausas sin;
  ReceptorMLR rx(4);
  ASSERT_TRUE(rx.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, 3, 4800, TConfigPuerto()));
  // Port 3 has only two real-time candidates, so 5 is out of range and the detection starts at
  // index 0. With two tries for the first candidate and one for the second, that makes three
  // status texts.
  TProtocoloGlobal::Store_Index(5);
  TProtocoloGlobal g;
  quorv_test::EventoGPSDoble post;
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  EXPECT_FALSE(g.ConectaP(&post, port, nombre, nullptr, codigo, 14, textos, false, error));
  std::vector<std::string> t;
  for (auto const& m : post.Take_All()) {
    if (m.message == kMensajeTextoEstado) t.push_back(reinterpret_cast<char const*>(m.w_param));
  }
  ASSERT_EQ(t.size(), 3u);
  // Not keeping on: the port is named.
  EXPECT_NE(t[0].find("COM4 NMEA"), std::string::npos) << t[0];
  EXPECT_NE(t[2].find("Sirf"), std::string::npos) << t[2];
}

TEST(AutoDetect, MlrReceiverIsDetectedForTransfersAndStored) {
  SinPausas sin;
  ReceptorMLR rx(5);
  rx.identify = {Sentencia_Nmea("PMLR,IDGPS,x,MLR,V,SP24XC 2.70,VL1,21/01/02,E")};
  ASSERT_TRUE(rx.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, 4, 4800, TConfigPuerto()));
  TProtocoloGlobal::Store_Index(1);
  TProtocoloGlobal g;
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  // The event target and the cancel flag may both be null. Operation 7 uses the transfer list GAR,
  // MLR, MAG, so the stored index 1 is MLR.
  ASSERT_TRUE(g.ConectaP(nullptr, port, nombre, nullptr, codigo, 7, textos, false, error)) << error.Message.c_str();
  // The name is put together from some fields of the identify sentence above; the model field is
  // not among them.
  EXPECT_STREQ(nombre.c_str(), "MLR VL1 21/01/02");
  EXPECT_STREQ(g.Detected_Name.c_str(), "MLR");
  EXPECT_EQ(port.Candidate_Index, 1);
  EXPECT_EQ(TProtocoloGlobal::Stored_Index(), 1);
  DString fuente;
  g.Get_Source_Name(fuente);
  EXPECT_STREQ(fuente.c_str(), "MLR");
  // A real-time connect on the same port afterwards uses its own list.
  g.Build_Candidates(14, 4);
  // Candidate_Index is only a position in the current list: 1 was MLR for transfers and is Sirf
  // here. The list has to be rebuilt when the operation changes, or Current would pick from the
  // wrong one.
  EXPECT_EQ(g.Current(port)->Short_Name, DString("Sirf"));
}

TEST(AutoDetect, MagellanIsDetectedAndTheDownloadsReachIt) {
  SinPausas sin;
  quorv_test::ReceptorMagellan rx(6);
  rx.script["VERSION"] = {quorv_test::Sentencia_Magellan("PMGNVER,19,1.00,FAKE")};
  rx.script["WAYPOINT"] = {quorv_test::Sentencia_Magellan("PMGNWPL,4230.000,N,00130.000,E,0,M,HOME,,a"),
                           quorv_test::Sentencia_Magellan("PMGNCMD,END")};
  ASSERT_TRUE(rx.Start());
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, 5, 4800, TConfigPuerto()));
  // Index 2 of the transfer list is MAG, so the detection starts with the protocol this receiver
  // speaks.
  TProtocoloGlobal::Store_Index(2);
  TProtocoloGlobal g;
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  ASSERT_TRUE(g.ConectaP(nullptr, port, nombre, nullptr, codigo, 7, textos, false, error)) << error.Message.c_str();
  EXPECT_STREQ(g.Detected_Name.c_str(), "MAG");
  EXPECT_EQ(TProtocoloGlobal::Stored_Index(), 2);
  TBalizas lista;
  g.Download_Waypoints(nullptr, lista, port, nullptr);
  ASSERT_EQ(lista.Numero(), 1);
  EXPECT_STREQ(lista.Waypoint(0).nom.c_str(), "HOME");
  // Finding the request among the received lines shows that the download was passed on to the
  // detected protocol.
  bool pedido = false;
  for (auto const& l : rx.Received()) pedido |= l.rfind("$PMGNCMD,WAYPOINT", 0) == 0;
  EXPECT_TRUE(pedido);

  // A position goes out as NMEA whatever was detected.
  rx.Clear();
  TDatosGPSActual fix;
  fix.Position.Set_Position(TPuntoGrados(1.5, 42.5));
  fix.Position_Valid = true;
  EXPECT_TRUE(g.Envia_Punto(port, fix, 0));
  // The sentence still has to cross the serial pair and be read by the receiver after Envia_Punto
  // returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  auto r = rx.Received();
  int gga = 0;
  for (auto const& l : r) gga += l.rfind("$GPGGA,", 0) == 0;
  EXPECT_EQ(gga, 1) << r.size() << " " << (r.empty() ? "" : r.back());
}

// A peer that repeats its bytes on a socat pair until stopped.
class Repetidor {
 public:
  // par is held by reference and must outlive this object. The bytes are repeated because the peer
  // does not know when the right candidate is listening; each attempt needs fresh data.
  Repetidor(quorv_test::ParSocat& par, std::string bytes)
      : hilo_([&par, bytes, this] {
          while (!fin_) {
            par.Escribe_Par(bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        }) {}
  ~Repetidor() {
    fin_ = true;
    hilo_.join();
  }

 private:
  // Declared before hilo_ so that it is initialised before the thread starts reading it. With the
  // order swapped, the loop could test a flag that does not exist yet.
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

struct Detectado {
  bool ok;
  std::string nombre;
  int32_t indice;
};

// Runs one real-time detection against a peer that keeps sending the given bytes on COM number
// com. On success the stored index must follow the port's Candidate_Index; on failure it must
// still be almacenado. Locals are destroyed in reverse order, so the repeating thread is joined
// before the pair it writes to goes away.
Detectado Detecta(int com, std::string const& bytes, int32_t almacenado) {
  quorv_test::ParSocat par(com);
  EXPECT_TRUE(par.Start()) << "peer tool missing: socat";
  Repetidor rep(par, bytes);
  TPuertoCom port;
  EXPECT_TRUE(port.Open(4800, com - 1, 4800, TConfigPuerto()));
  TProtocoloGlobal::Store_Index(almacenado);
  TProtocoloGlobal g;
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  bool ok = g.ConectaP(nullptr, port, nombre, nullptr, codigo, 14, textos, false, error);
  DString fuente;
  g.Get_Source_Name(fuente);
  EXPECT_EQ(TProtocoloGlobal::Stored_Index(), ok ? port.Candidate_Index : almacenado);
  return {ok, fuente.c_str(), port.Candidate_Index};
}

TEST(AutoDetect, GpsbabelNmeaIsDetectedAsNmea) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  std::string salida = quorv_test::TempDir() + "/auto_nmea.txt";
  // gpsbabel writes the sentences, so the detection is tried on NMEA that the engine did not
  // produce.
  ASSERT_EQ(quorv_test::RunCommand("gpsbabel -t -i gpx -f '" + std::string(QUORV_FIXTURES_DIR) +
                                   "/gps/magellan.gpx' -o nmea -F '" + salida + "'"),
            0);
  std::string bytes;
  for (auto const& l : quorv_test::Lineas_Fichero(salida)) bytes += l;
  ASSERT_FALSE(bytes.empty());
  Detectado d = Detecta(13, bytes, 0);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.nombre, "NMEA");
  EXPECT_EQ(d.indice, 0);
}

TEST(AutoDetect, SirfBinaryIsDetectedAsSirf) {
  std::string bytes = quorv_test::Paquete_Sirf(quorv_test::Mensaje_Sirf_2(4789069, 181751, 4194688, 4, 5, 2350, 36000000));
  // Index 0 puts NMEA first, so it has to turn down the binary stream before Sirf, index 1, gets
  // its turn.
  Detectado d = Detecta(14, bytes + bytes, 0);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.nombre, "Sirf");
  EXPECT_EQ(d.indice, 1);
}

TEST(AutoDetectThreads, TheGarminFakeOnPortZeroIsDetectedAsGarmin) {
  quorv_test::ParSocat par(1);
  ASSERT_TRUE(par.Start()) << "socat is needed for the fake Garmin receiver";
  quorv_test::DispositivoGarmin fake{quorv_test::ConfigFalso()};
  ASSERT_TRUE(fake.Start(par.Enlace_Par()));
  TPuertoCom port;
  ASSERT_TRUE(port.Open(4800, 0, 4800, TConfigPuerto()));
  // Port 0 has Garmin in its real-time list, at index 2, so the detection starts there.
  TProtocoloGlobal::Store_Index(2);
  TProtocoloGlobal g;
  DString nombre;
  int32_t codigo = 0;
  TErrorPr error;
  DString* textos[3] = {nullptr, nullptr, nullptr};
  ASSERT_TRUE(g.ConectaP(nullptr, port, nombre, nullptr, codigo, 14, textos, false, error)) << error.Message.c_str();
  DString fuente;
  g.Get_Source_Name(fuente);
  EXPECT_STREQ(fuente.c_str(), "GAR");
  EXPECT_EQ(port.Candidate_Index, 2);
  EXPECT_EQ(TProtocoloGlobal::Stored_Index(), 2);
  port.Close();
  fake.Stop();
}

TEST(AutoDetectThreads, AnAutoDetectEntryDownloadsTheMlrWaypointsThroughTheWorker) {
  SinPausas sin;
  ReceptorMLR rx(16);
  rx.identify = {Sentencia_Nmea("PMLR,IDGPS,x,MLR,V,SP24XC 2.70,VL1,21/01/02,E")};
  rx.packets = quorv_test::Paquete_Inicio('W') +
               quorv_test::Paquete_Datos(1, 'W', {quorv_test::Registro_Waypoint("HOME", 42.5, 1.5, 10)}) +
               quorv_test::Paquete_Fin('W');
  ASSERT_TRUE(rx.Start());
  // The port settings below refer to the protocol by name, so the shared list needs an entry
  // called Auto-Detect. The check keeps a repeated run from adding a second one.
  if (Protocol_List().Find_By_Name("Auto-Detect") < 0) Protocol_List().Add(new TProtocoloGlobal());
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  // The port table is global. The old entry is put back right after the download and before the
  // first ASSERT, because a failed ASSERT returns at once and would leave the changed port to
  // later tests.
  TConfigPuerto antes = puertos.Get_Port(0);
  TConfigPuerto e = antes;
  // Id 15 is COM16, the port of the simulated receiver.
  e.Port_Id = 15;
  e.Last_Detected_Port = 15;
  e.Protocol_Name = "Auto-Detect";
  e.Speed = 38400;
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  puertos.Set_Port(0, e);
  TProtocoloGlobal::Store_Index(1);
  quorv_test::DialogoHostDoble host;
  TBalizas lista;
  bool ok = TCommGPS().Download_Waypoints(lista);
  puertos.Set_Port(0, antes);
  ASSERT_TRUE(ok);
  ASSERT_EQ(lista.Numero(), 1);
  EXPECT_STREQ(lista.Waypoint(0).nom.c_str(), "HOME");
  bool binario = false;
  for (auto const& c : rx.Commands()) binario |= c.line == "$PMLR,24,02,0301,039B";
  EXPECT_TRUE(binario);
}

// ---- Kenwood ----

TEST(Kenwood, AWplInTheRealTimeStreamIsAFixOnlyForKenwood) {
  TProtocolo_Kenwood_Nmea kenwood;
  TProtocoloNMEA nmea;
  std::string wpl = Sentencia_Nmea("GPWPL,4230.0000,N,00130.0000,E,ALPHA");
  auto ajustes = TConfig::Global().Link_Settings();
  TConfigPuerto entrada;
  // The casts give both pointers one type, which the braced list needs. Both protocols go through
  // the same dispatch function and differ in the Estado they bring: the same sentence is a fix
  // with one and gives 0 with the other.
  for (TProtocolo_Terminal* p : {static_cast<TProtocolo_Terminal*>(&kenwood), static_cast<TProtocolo_Terminal*>(&nmea)}) {
    // A new fix for each protocol, so the status set by Kenwood cannot carry over to the NMEA
    // check.
    TDatosGPSActual fix;
    int32_t sin_posicion = 0;
    TErrorPr error;
    int32_t r = Dispatch_Terminal_Sentence(p->Estado, wpl.c_str(), fix, sin_posicion, entrada, error, *ajustes);
    if (p == &kenwood) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(fix.Status, 1);
      EXPECT_STREQ(fix.Name.c_str(), "ALPHA");
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_NE(fix.Status, 1);
    }
  }
  // Again set to the opposite of what is expected. The answers are the reverse of those the
  // auto-detect protocol gives in FixedAnswers.
  bool a = false, b = true;
  kenwood.Get_NMEA_Flags(a, b);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  EXPECT_FALSE(kenwood.Can_Upload_Waypoints());
  EXPECT_TRUE(nmea.Can_Upload_Waypoints());
}

}  // namespace
