// Reconnecting the primary receiver while an end message of the stopped reader still waits in the
// queue: the message speaks only for its own reader, so the successor keeps running and the user sees
// no box; an error of the running reader still stops it and is shown.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/protocolo_doble.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Fin;
using quorv_test::MensajeGPS;
using quorv_test::ProtocoloDoble;

bool Hasta(std::function<bool()> const& cond) {
  auto const fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < fin) {
    if (cond()) return true;
    std::this_thread::yield();
  }
  return cond();
}

int32_t Anota_Caja(void* u, char const* texto, char const*, uint32_t, int32_t) {
  static_cast<std::vector<std::string>*>(u)->emplace_back(texto);
  return 1;
}

class VisorReconexionThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log lives longer than every reader: a reader writes to it from its own thread.
    std::remove(log_.c_str());
    registro_ = std::make_unique<TRegistraGPS>();
    static ProtocoloDoble* d = [] {
      auto* p = new ProtocoloDoble("DobleReconexion");
      Protocol_List().Add(p);
      return p;
    }();
    doble = d;
    doble->connect = Fin::kBien;
    doble->needs_fix = true;
    doble->fixes = "v";
    doble->fix_reads = 0;
    doble->Reset_Calls();
    puerto_antes_ = TConfig::Global().Puertos.Get_Port(0);
    TConfigPuerto e = puerto_antes_;
    e.Port_Id = 2;
    e.Last_Detected_Port = 2;
    e.Protocol_Name = "DobleReconexion";
    e.Speed = -1;
    e.Aux_In_Port = -2;
    e.Out_Port = -2;
    TConfig::Global().Puertos.Set_Port(0, e);
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    documento->Set_MessageBox_Callback(&Anota_Caja, &cajas);
    documento->evento = cola = new quorv_test::EventoGPSDoble();
  }
  void TearDown() override {
    documento->flota.Stop_Source(-1);
    Libera(cola->Take_All());
    visor.Shutdown();
    delete documento;
    TConfig::Global().Puertos.Set_Port(0, puerto_antes_);
    TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    registro_.reset();
  }
  // The application's loop over what waits: every message to the viewer, UI calls served.
  void Bombea(std::vector<MensajeGPS> const& mensajes) {
    for (MensajeGPS const& m : mensajes) {
      if (m.message == kMensajeTiempoReal) visor.MsgTiempoReal(m.w_param, m.l_param);
      if (m.message == kMensajeLlamadaUI) Serve_UI_Call(m.l_param, true);
    }
  }
  static void Libera(std::vector<MensajeGPS> const& mensajes) {
    for (MensajeGPS const& m : mensajes) {
      if (m.message == kMensajeTiempoReal && m.w_param == kTiempoRealError) delete reinterpret_cast<TErrorTiempoReal*>(m.l_param);
      if (m.message == kMensajeLlamadaUI) Serve_UI_Call(m.l_param, true);
    }
  }
  // The reader's fixes reach the fleet's own mobile, one more reading each time.
  bool Lee_Fixes() {
    int32_t const antes = doble->fix_reads.load();
    return Hasta([&] {
      Bombea(cola->Take_All());
      return documento->flota.Is_Active() && doble->fix_reads.load() > antes + 2;
    });
  }
  // The errors waiting in the queue, taken out of it and kept back; the rest handed to the viewer.
  void Separa_Errores(std::vector<MensajeGPS>& errores) {
    std::vector<MensajeGPS> resto;
    for (MensajeGPS const& m : cola->Take_All()) {
      (m.message == kMensajeTiempoReal && m.w_param == kTiempoRealError ? errores : resto).push_back(m);
    }
    Bombea(resto);
  }

  ProtocoloDoble* doble = nullptr;
  TVisor_QuorvGPSPocket visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  quorv_test::EventoGPSDoble* cola = nullptr;
  std::vector<std::string> cajas;
  TConfigPuerto puerto_antes_;
  std::string const log_ = quorv_test::TempDir() + "/quorvgps_log.txt";
  std::unique_ptr<TRegistraGPS> registro_;
};

// A stop the user asks for, on every path of the reader (while reading, failing and after a failure):
// no end message, no box, and the restarted reader goes on reading.
TEST_F(VisorReconexionThreads, AReconnectLeavesTheNewReaderReadingAndShowsNoBox) {
  visor.Set_MovingMap(-1);
  ASSERT_NE(documento->flota.Reader(0), nullptr);
  ASSERT_TRUE(Lee_Fixes());
  for (int vez = 0; vez < 3; ++vez) {
    SCOPED_TRACE(vez);
    uint64_t const antes = documento->flota.Reader(0)->Generation;
    ASSERT_TRUE(visor.Stop_Live_Sources());
    visor.Restart_MovingMap();
    ASSERT_NE(documento->flota.Reader(0), nullptr);
    EXPECT_NE(documento->flota.Reader(0)->Generation, antes);
    std::vector<MensajeGPS> errores;
    Separa_Errores(errores);
    EXPECT_TRUE(errores.empty());
    Libera(errores);
    ASSERT_TRUE(Lee_Fixes());
    EXPECT_NE(documento->flota.Reader(0), nullptr);
  }
  EXPECT_TRUE(cajas.empty()) << cajas.front();
}

// The reader failed on its own, but its error was still queued when the application reconnected:
// the late error is logged and ignored. The successor's own failure still stops it and is shown.
TEST_F(VisorReconexionThreads, ALateErrorOfTheReplacedReaderIsIgnoredAndTheCurrentOnesIsShown) {
  doble->fixes = "vvvx";
  visor.Set_MovingMap(-1);
  TThreadTiempoReal* primero = documento->flota.Reader(0);
  ASSERT_NE(primero, nullptr);
  std::vector<MensajeGPS> tardios;
  ASSERT_TRUE(Hasta([&] {
    Separa_Errores(tardios);
    return primero->Finished.load();
  }));
  Separa_Errores(tardios);
  ASSERT_EQ(tardios.size(), 1u);
  uint64_t const generacion = primero->Generation;
  EXPECT_EQ(reinterpret_cast<TErrorTiempoReal*>(tardios[0].l_param)->Reader_Generation, generacion);

  doble->Set_Fixes("v");
  ASSERT_TRUE(visor.Stop_Live_Sources());
  visor.Restart_MovingMap();
  ASSERT_NE(documento->flota.Reader(0), nullptr);
  ASSERT_NE(documento->flota.Reader(0)->Generation, generacion);
  Bombea(tardios);
  EXPECT_NE(documento->flota.Reader(0), nullptr);
  EXPECT_TRUE(cajas.empty()) << cajas.front();
  EXPECT_NE(quorv_test::ReadFileBytes(log_).find("end of a stopped GPS reader ignored: port gone"), std::string::npos);
  ASSERT_TRUE(Lee_Fixes());

  // The running reader fails: its own error stops the source and tells the user.
  doble->Set_Fixes("x");
  ASSERT_TRUE(Hasta([&] {
    Bombea(cola->Take_All());
    return documento->flota.Reader(0) == nullptr;
  }));
  EXPECT_EQ(documento->flota.Reader(0), nullptr);
  EXPECT_FALSE(documento->flota.Is_Active());
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0], "port gone");
}

}  // namespace
