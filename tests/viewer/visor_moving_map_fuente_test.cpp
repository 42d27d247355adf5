// The device viewer's switch of the primary receiver, with a reader that runs on a protocol double.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/gps/protocolo_doble.h"

namespace {

using quorv_test::Fin;
using quorv_test::ProtocoloDoble;

class VisorChecks : public TVisor_QuorvGPSPocket {
 public:
  void Update_Checks() override { ++checks; }
  int checks = 0;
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

}  // namespace
