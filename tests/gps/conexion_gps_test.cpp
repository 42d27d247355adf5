/*
 * Drives Connect_GPS_Protocol through fixed ports, protocols without a port and the automatic
 * search. A test fills a protocol list, writes entry 1 of the global settings, prepares the COM
 * names in the port folder and then checks the result, the port object and the status texts posted
 * to an event double. The settings are global and the links stay on disk, so both outlive a test,
 * and one that depends on them has to set them up first. Port ids count from 0 while COM names
 * count from 1: port 4 is COM5.
 */
#include "engine/gps/conexion_gps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo_sirf.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/gps/puerto_com.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/generador_sirf.h"
#include "tests/gps/par_socat.h"

namespace {

using quorv_test::EventoGPSDoble;
using quorv_test::ParSocat;

// Names the device after the scripted number of calls; 't' throws, 'r' fails retryable.
class ProtocoloPrueba : public TProtocolo {
 public:
  // The script is read one character per Identify call; an empty one makes every call succeed.
  ProtocoloPrueba(char const* name, bool serie, std::string guion = "")
      : TProtocolo(name, "TST"), serie_(serie), guion_(std::move(guion)) {}
  int32_t Forced_Baud_Rate(TPuertoCom&, int32_t) override { return -1; }
  bool Capability_45() override { return false; }
  bool Uses_Serial_Port() override { return serie_; }
  bool Identify(TEventoGPS*, DString& device_name, TPuertoCom& port, int32_t&, TCancelFlag, bool, DString*[3],
                int32_t, TErrorPr& error) override {
    // Counted before the script is consulted, so calls that throw or fail are included.
    int32_t i = llamadas++;
    puertos.push_back(port.Entry_Port_Id);
    // Calls past the end of the script act as 'n', which names the device and succeeds.
    char c = i < static_cast<int32_t>(guion_.size()) ? guion_[i] : 'n';
    if (c == 't') TErrorPr::Throw_New(true, "thrown", "");
    // This failure is reported through the return value and the error record, unlike 't', which
    // leaves by an exception.
    if (c == 'r') {
      error = TErrorPr(true, "no answer", "");
      return false;
    }
    device_name = "Test device";
    return true;
  }
  int32_t llamadas = 0;
  std::vector<int32_t> puertos;

 private:
  bool serie_;
  std::string guion_;
};

// Its connection throws, as a driver's failure escapes a protocol's own loop.
class ProtocoloQueLanza : public ProtocoloPrueba {
 public:
  ProtocoloQueLanza() : ProtocoloPrueba("Probe2", true) {}
  bool ConectaP(TEventoGPS*, TPuertoCom& port, DString&, TCancelFlag, int32_t&, int32_t, DString*[3], bool,
                TErrorPr&) override {
    // Recorded before the throw, so the test can still see which port was reached first.
    puertos.push_back(port.Entry_Port_Id);
    TErrorPr::Throw_New(true, "thrown", "");
  }
};

// Entry 1 of the engine's settings with that port and protocol name.
void Pon_Entrada(int32_t port_id, char const* protocolo, int32_t speed = -1) {
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  // This is a copy; the changes take effect with the Set_Port below.
  TConfigPuerto e = puertos.Get_Port(1);
  e.Port_Id = port_id;
  // Overwrites the port remembered by an earlier search, which would otherwise decide where the
  // next automatic search begins.
  e.Last_Detected_Port = port_id;
  e.Protocol_Name = protocolo;
  e.Speed = speed;
  e.Aux_In_Port = -2;
  e.Out_Port = -2;
  puertos.Set_Port(1, e);
}

// Every COM name of the search but COM5 a dangling link, so that no device of the machine is opened.
void Bloquea_Puertos() {
  std::string carpeta = quorv_test::Carpeta_Puertos();
  for (int n = 0; n <= 9; ++n) {
    // COM5 is left to ParSocat, which the tests start with the number 5.
    if (n == 5) continue;
    std::string enlace = carpeta + "/COM" + std::to_string(n);
    // create_symlink fails on an existing name, and an earlier call may have left its link. remove
    // takes away the link itself, even a dangling one.
    std::filesystem::remove(enlace);
    std::filesystem::create_symlink(carpeta + "/none" + std::to_string(n), enlace);
  }
}

struct Resultado {
  bool ok;
  TErrorPr error;
  DString device;
};

Resultado Conecta(TProtocolList& lista, TPuertoCom& port, EventoGPSDoble* evento, bool identify,
                  TCancelFlag cancel = nullptr) {
  Resultado r;
  int32_t producto = 0;
  // The 1 is the settings entry that Pon_Entrada writes; the two must agree.
  r.ok = Connect_GPS_Protocol(lista, evento, r.device, cancel, producto, 14, 1, port, identify, nullptr, r.error);
  return r;
}

std::vector<std::string> Textos_Estado(EventoGPSDoble& evento) {
  std::vector<std::string> textos;
  // Take_All empties the double, so a call returns the texts posted since the previous one. A
  // message of another kind fails the test.
  for (quorv_test::MensajeGPS const& m : evento.Take_All()) {
    EXPECT_EQ(m.message, kMensajeTextoEstado);
    textos.push_back(reinterpret_cast<char const*>(m.w_param));
  }
  return textos;
}

// Takes the shown COM number, one above the port id. The format comes from the same text table as
// the messages, so the comparison does not depend on the language in use.
std::string Com(int n) {
  DString t;
  t.Dsprintf(TIdiomaDefGPS::Formato('M', 12, "sd", "Searching GPS in %s%d"), "COM", n);
  return t.c_str();
}

TEST(ConnectGps, FixedPortOpensAtTheDefaultSpeed) {
  ParSocat par(5);
  ASSERT_TRUE(par.Start());
  TProtocolList lista;
  lista.Fill();
  // The speed stays at -1, which lets the protocol's default of 4800 apply; the next entry's 9600
  // replaces it.
  Pon_Entrada(4, "NMEA");
  TPuertoCom port;
  // Nothing is sent through the pair, so without identification an opened port is enough for
  // success.
  Resultado r = Conecta(lista, port, nullptr, false);
  ASSERT_TRUE(r.ok) << r.error.Message.c_str();
  EXPECT_TRUE(port.Is_Open());
  EXPECT_EQ(port.Baud_Rate, 4800);
  port.Close();

  Pon_Entrada(4, "NMEA", 9600);
  r = Conecta(lista, port, nullptr, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(port.Baud_Rate, 9600);
  port.Close();

  // MLR forces its speed over the entry's.
  Pon_Entrada(4, "MLR nmea mode", 9600);
  r = Conecta(lista, port, nullptr, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(port.Baud_Rate, 4800);
}

TEST(ConnectGps, FailuresOfAFixedPort) {
  Bloquea_Puertos();
  TProtocolList lista;
  lista.Fill();
  TPuertoCom port;

  Pon_Entrada(kPuertoUSB, "NMEA");
  Resultado r = Conecta(lista, port, nullptr, true);
  EXPECT_FALSE(r.ok);
  EXPECT_STREQ(r.error.Message.c_str(),
               "This protocol does not admit USB connections. Try a serial COM port connection.");
  // Trying again cannot help a protocol that refuses USB, whereas the port that fails to open
  // below is reported as retryable.
  EXPECT_FALSE(r.error.Retryable);

  // COM7's link leads nowhere.
  Pon_Entrada(6, "NMEA");
  r = Conecta(lista, port, nullptr, true);
  EXPECT_FALSE(r.ok);
  DString cabeza;
  cabeza.Dsprintf(TIdiomaDefGPS::Formato('M', 5, "d", "Error opening serial port COM%d"), 7);
  std::string mensaje = r.error.Message.c_str();
  // rfind with position 0 asks whether the message starts with the heading. The cause in brackets
  // is left open; just its closing bracket is checked.
  EXPECT_EQ(mensaje.rfind(std::string(cabeza.c_str()) + " (", 0), 0u) << mensaje;
  EXPECT_EQ(mensaje.back(), ')') << mensaje;
  EXPECT_TRUE(r.error.Retryable);
  EXPECT_FALSE(port.Is_Open());
}

TEST(ConnectGps, ProtocolWithoutSerialPortOpensNothing) {
  TProtocolList lista;
  auto* p = new ProtocoloPrueba("NoSerial", false);
  lista.Add(p);
  Pon_Entrada(6, "NoSerial");
  TPuertoCom port;
  Resultado r = Conecta(lista, port, nullptr, true);
  ASSERT_TRUE(r.ok) << r.error.Message.c_str();
  EXPECT_FALSE(port.Is_Open());
  // The port id is taken over from the entry although nothing is opened, and Identify still runs
  // and names the device.
  EXPECT_EQ(port.Entry_Port_Id, 6);
  EXPECT_STREQ(port.Device_Name.c_str(), "Test device");
}

TEST(ConnectGps, AutoDetectWalksThePortsAndRemembersTheOneFound) {
  TProtocolList lista;
  auto* p = new ProtocoloPrueba("Probe", true);
  lista.Add(p);
  Bloquea_Puertos();
  TPuertoCom port;
  EventoGPSDoble evento;

  // Nothing anywhere: every listed port once, then text 63.
  Pon_Entrada(kPuertoAutodetect, "Probe");
  // The event double is passed in so that the order of the walk can be read from its status texts.
  Resultado r = Conecta(lista, port, &evento, false);
  EXPECT_FALSE(r.ok);
  EXPECT_STREQ(r.error.Message.c_str(), TIdiomaDefGPS::Formato('M', 63, "", "GPS not found"));
  EXPECT_FALSE(r.error.Retryable);
  std::vector<std::string> esperados;
  // COM3 is not part of the walk.
  for (int n : {1, 2, 4, 5, 6, 7, 8, 9}) esperados.push_back(Com(n));
  EXPECT_EQ(Textos_Estado(evento), esperados);
  // Identify is not reached when no port opens.
  EXPECT_EQ(p->llamadas, 0);

  // A receiver on COM5 (port 4): found, remembered and saved.
  ParSocat par(5);
  ASSERT_TRUE(par.Start());
  r = Conecta(lista, port, &evento, false);
  ASSERT_TRUE(r.ok) << r.error.Message.c_str();
  EXPECT_TRUE(port.Is_Open());
  EXPECT_EQ(port.Entry_Port_Id, 4);
  EXPECT_STREQ(port.Device_Name.c_str(), "Test device");
  // The walk ends at the port found, so COM6 and those after it are not announced.
  EXPECT_EQ(Textos_Estado(evento), (std::vector<std::string>{Com(1), Com(2), Com(4), Com(5)}));
  // The found port is kept apart from Port_Id, which still asks for the automatic search.
  EXPECT_EQ(TConfig::Global().Puertos.Get_Port(1).Last_Detected_Port, 4);
  port.Close();

  // The second search starts at port 4; a record thrown there is swallowed and the walk goes on.
  auto* q = new ProtocoloQueLanza();
  lista.Add(q);
  // Pon_Entrada would reset the remembered port, so the entry is read back and just its protocol
  // changed.
  TConfigPuerto e = TConfig::Global().Puertos.Get_Port(1);
  e.Protocol_Name = "Probe2";
  TConfig::Global().Puertos.Set_Port(1, e);
  r = Conecta(lista, port, &evento, false);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(q->puertos.front(), 4);
  std::vector<std::string> resto;
  for (int n : {6, 7, 8, 9}) resto.push_back(Com(n));
  // The remembered port is tried without a status text, and the walk then goes on upwards from it:
  // COM1 to COM4 are not visited.
  EXPECT_EQ(Textos_Estado(evento), resto);

  // The cancel flag ends the search at the next port.
  e.Protocol_Name = "Probe";
  TConfig::Global().Puertos.Set_Port(1, e);
  // Already set before the call. The search still announces COM6, the first port after the
  // remembered one, and then ends with text 8 instead of the "not found" text 63.
  std::atomic<int32_t> stop{1};
  r = Conecta(lista, port, &evento, false, &stop);
  EXPECT_FALSE(r.ok);
  EXPECT_STREQ(r.error.Message.c_str(), TIdiomaDefGPS::Texto('M', 8).c_str());
  EXPECT_EQ(Textos_Estado(evento), std::vector<std::string>{Com(6)});
}

TEST(ConnectGps, AutoDetectFindsASirfReceiverAndStartsThereNextTime) {
  TProtocolList lista;
  lista.Add(new TProtocolo_Sirf);
  Bloquea_Puertos();
  Pon_Entrada(kPuertoAutodetect, "Sirf");
  ParSocat par(5);
  ASSERT_TRUE(par.Start());
  // Written by the test and read by the sending thread, hence atomic.
  std::atomic<bool> fin{false};
  // Has to be sending before the search reaches COM5, because the protocol recognises the receiver
  // by its data. The thread uses par and fin by reference, so it must be joined before they go out
  // of scope.
  std::thread receptor([&] {
    std::string paquete = quorv_test::Paquete_Sirf(quorv_test::Mensaje_Sirf_2(4789069, 181751, 4194688, 4, 5, 2350, 0));
    while (!fin) {
      par.Escribe_Par(paquete);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  TPuertoCom port;
  EventoGPSDoble evento;
  Resultado r = Conecta(lista, port, &evento, true);
  // EXPECT and not ASSERT while the thread runs: an ASSERT would return at once, and destroying a
  // joinable std::thread ends the whole program.
  EXPECT_TRUE(r.ok) << r.error.Message.c_str();
  EXPECT_EQ(port.Entry_Port_Id, 4);
  EXPECT_STREQ(r.device.c_str(), "Sirf");
  EXPECT_EQ(TConfig::Global().Puertos.Get_Port(1).Last_Detected_Port, 4);
  EXPECT_EQ(Textos_Estado(evento), (std::vector<std::string>{Com(1), Com(2), Com(4), Com(5)}));
  port.Close();

  // The remembered port first, identified without keep-trying: the device names itself again.
  r = Conecta(lista, port, &evento, true);
  EXPECT_TRUE(r.ok) << r.error.Message.c_str();
  EXPECT_EQ(port.Entry_Port_Id, 4);
  EXPECT_STREQ(port.Device_Name.c_str(), "Sirf");
  // An empty list shows that the receiver was found at the remembered port, before any walk began.
  EXPECT_TRUE(Textos_Estado(evento).empty());
  // Must come before the join, or the sending loop would not end.
  fin = true;
  receptor.join();
}

TEST(ConnectGps, AutoDetectedNmeaReceiverIsIdentifiedAtItsRememberedPort) {
  TProtocolList lista;
  lista.Add(new TProtocoloNMEA);
  Bloquea_Puertos();
  Pon_Entrada(kPuertoAutodetect, "NMEA");
  ParSocat par(5);
  ASSERT_TRUE(par.Start());
  std::atomic<bool> fin{false};
  // Paced with pauses longer than the ports' read interval, as a receiver's cycles are: a read of
  // the connection wait ends at a pause.
  std::thread receptor([&] {
    std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    while (!fin) {
      par.Escribe_Par(gga);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  });
  TPuertoCom port;
  EventoGPSDoble evento;
  Resultado r = Conecta(lista, port, &evento, true);
  // As in the Sirf test, a failure here must not return before the thread is joined.
  EXPECT_TRUE(r.ok) << r.error.Message.c_str();
  EXPECT_EQ(port.Entry_Port_Id, 4);
  EXPECT_EQ(TConfig::Global().Puertos.Get_Port(1).Last_Detected_Port, 4);
  port.Close();
  // Discards the texts of the first walk; otherwise the check for an empty list after the second
  // search would see them.
  Textos_Estado(evento);

  // Keep-trying is off at the remembered port: the sentences that came name the receiver.
  r = Conecta(lista, port, &evento, true);
  EXPECT_TRUE(r.ok) << r.error.Message.c_str();
  EXPECT_EQ(port.Entry_Port_Id, 4);
  // This protocol has no scripted name: the name must come from identifying the sentences
  // received.
  EXPECT_STREQ(port.Device_Name.c_str(), "NMEA");
  EXPECT_TRUE(Textos_Estado(evento).empty());
  fin = true;
  receptor.join();
}

}  // namespace
