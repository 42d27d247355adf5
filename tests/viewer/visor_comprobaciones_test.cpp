// The moving map's automatic stops: the receiver after a long stop on battery, and a live-tracking
// sender that failed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/envio_puntos_qtp.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

double g_reloj = 1.8e9;
double Reloj_Prueba() { return g_reloj; }

class VisorBateria : public TVisor_QuorvGPSPocket {
 public:
  bool Battery_State(bool& red) override {
    red = en_red;
    return true;
  }
  void On_GPS_Disconnected() override { ++paradas; }
  void Update_Checks() override { ++checks; }
  bool en_red = false;
  int paradas = 0;
  int checks = 0;
};

int32_t Apunta(void* u, char const* texto, char const*, uint32_t, int32_t) {
  static_cast<std::vector<std::string>*>(u)->emplace_back(texto);
  return 1;
}

class Comprobaciones : public ::testing::Test {
 protected:
  void SetUp() override {
    Set_Reloj(&Reloj_Prueba);
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    documento->Set_MessageBox_Callback(&Apunta, &cajas);
  }
  void TearDown() override {
    TConfig::Global().DisconectGPSwhenStop = false;
    visor.Shutdown();
    delete documento;
    Set_Reloj(nullptr);
  }
  VisorBateria visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  std::vector<std::string> cajas;
};

// The receiver standing still for more than 180 s on battery is stopped and the user asked; never on
// external power, never for another mobile than the first, never with the setting off.
TEST_F(Comprobaciones, ALongStopOnBatteryStopsTheReceiver) {
  TDatosMovilMovingMap* propio = documento->flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  propio->parado = true;
  propio->ultimo_fix.Position_Valid = true;
  propio->ultimo_fix.Status = 1;
  propio->ultimo_fix.Time.Set_Unix_Seconds(g_reloj);
  struct Caso {
    bool ajuste;
    double parado;
    bool red;
    int32_t indice;
    bool para;
  };
  Caso const casos[] = {
      {true, 181.0, false, 0, true}, {true, 179.0, false, 0, false}, {true, 181.0, true, 0, false},
      {true, 181.0, false, 1, false}, {false, 181.0, false, 0, false},
  };
  for (Caso const& c : casos) {
    TConfig::Global().DisconectGPSwhenStop = c.ajuste;
    propio->tiempo_movimiento.Set_Unix_Seconds(g_reloj - c.parado);
    visor.en_red = c.red;
    int const antes = visor.paradas;
    visor.Check_GPS_Stop(c.indice);
    EXPECT_EQ(visor.paradas, antes + (c.para ? 1 : 0)) << c.parado << " " << c.red << " " << c.indice;
  }
}

// A failed sender is dropped under its lock, its text told once, live tracking switched off and the
// checks brought up to date.
TEST_F(Comprobaciones, AFailedSenderIsDroppedAndToldOnce) {
  TConfig::Global().GPRS_Sending_Enabled = true;
  auto* envio = new TThreadEnvioPuntosQTP();
  {
    TCriticalSectionLock bloqueo(&TThreadEnvioPuntosQTP::Instance_Section(), true);
    TThreadEnvioPuntosQTP::Set_Instance(envio);
  }
  // A sender that still works is left alone.
  visor.Check_Live_Tracking_Sender();
  EXPECT_EQ(TThreadEnvioPuntosQTP::Instance(), envio);
  EXPECT_TRUE(cajas.empty());
  envio->Fail("login refused");
  visor.Check_Live_Tracking_Sender();
  EXPECT_EQ(TThreadEnvioPuntosQTP::Instance(), nullptr);
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_NE(cajas[0].find("login refused"), std::string::npos) << cajas[0];
  EXPECT_FALSE(TConfig::Global().GPRS_Sending_Enabled.load());
  EXPECT_EQ(visor.checks, 1);
  visor.Check_Live_Tracking_Sender();
  EXPECT_EQ(cajas.size(), 1u);
}

}  // namespace
