// The document's position sources as the viewer switches them, and the document's end while a reader
// is running.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/thread_comm.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "tests/gps/protocolo_doble.h"

namespace {

using quorv_test::Fin;
using quorv_test::ProtocoloDoble;

// The protocol of port entry 0 while a test runs: a double that needs no serial port.
class EntradaDoble {
 public:
  EntradaDoble() : antes_(TConfig::Global().Puertos.Get_Port(0)) {
    static ProtocoloDoble* doble = [] {
      auto* p = new ProtocoloDoble("DobleFuentes");
      Protocol_List().Add(p);
      return p;
    }();
    p_ = doble;
    p_->connect = Fin::kBien;
    p_->needs_fix = true;
    p_->fixes.assign(1, 'v');
    p_->fix_reads = 0;
    p_->Reset_Calls();
    TConfigPuerto e = antes_;
    e.Port_Id = 2;
    e.Last_Detected_Port = 2;
    e.Protocol_Name = "DobleFuentes";
    e.Speed = -1;
    e.Aux_In_Port = -2;
    e.Out_Port = -2;
    TConfig::Global().Puertos.Set_Port(0, e);
  }
  ~EntradaDoble() { TConfig::Global().Puertos.Set_Port(0, antes_); }
  ProtocoloDoble& operator*() { return *p_; }
  ProtocoloDoble* operator->() { return p_; }
  bool Called(std::string const& llamada) {
    for (std::string const& c : p_->Calls()) {
      if (c == llamada) return true;
    }
    return false;
  }
  // Connections made with the operation of a wait for a fix, which a reader's connection shares.
  int Fix_Waits() {
    std::string const espera = "ConectaP:" + std::to_string(comm_op::kWaitFix);
    int n = 0;
    for (std::string const& c : p_->Calls()) n += c == espera ? 1 : 0;
    return n;
  }

 private:
  TConfigPuerto antes_;
  ProtocoloDoble* p_;
};

// A window target that frees the error records the readers post, and may tell when it goes.
class Destino : public TEventoGPS {
 public:
  ~Destino() override {
    if (al_irse) al_irse();
    for (Mensaje const& m : recibidos_) {
      if (m.message == kMensajeTiempoReal && m.w == kTiempoRealError) delete reinterpret_cast<TErrorTiempoReal*>(m.l);
      // A call of the fleet's reader (activating a mobile) that is never served lets go of its share.
      if (m.message == kMensajeLlamadaUI) Serve_UI_Call(m.l, false);
    }
  }
  void Post(uint32_t message, WPARAM w, LPARAM l) override { Anota(message, w, l); }
  void Post_Once(uint32_t message, WPARAM w, LPARAM l) override { Anota(message, w, l); }
  int Count(uint32_t message) {
    std::lock_guard<std::mutex> g(m_);
    int n = 0;
    for (Mensaje const& m : recibidos_) n += m.message == message ? 1 : 0;
    return n;
  }
  std::function<void()> al_irse;

 private:
  struct Mensaje {
    uint32_t message;
    WPARAM w;
    LPARAM l;
  };
  void Anota(uint32_t message, WPARAM w, LPARAM l) {
    std::lock_guard<std::mutex> g(m_);
    recibidos_.push_back({message, w, l});
  }
  std::mutex m_;
  std::vector<Mensaje> recibidos_;
};

bool Hasta(std::function<bool()> const& cond) {
  auto const fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < fin) {
    if (cond()) return true;
    std::this_thread::yield();
  }
  return cond();
}

TEST(DatosQuorvGPSSourcesThreads, StartOrStopBySourceRememberingAndFixWait) {
  struct Caso {
    char const* nombre;
    bool recordar;
    bool sin_espera;
    bool necesita_fix;
    bool conecta;
    // A reader of kind 0 runs afterwards.
    bool lector;
    // Connections made to wait for a fix.
    int esperas;
  };
  Caso const casos[] = {
      {"fix arrives", true, false, true, true, true, 1},
      {"protocol needs no fix", true, false, false, true, true, 0},
      {"no fix: stopped instead", true, false, true, false, false, 1},
      {"no wait asked", true, true, true, false, true, 0},
      {"not remembered: nothing starts", false, false, true, true, false, 0},
  };
  for (Caso const& c : casos) {
    EntradaDoble entrada;
    entrada->needs_fix = c.necesita_fix;
    entrada->connect = c.conecta ? Fin::kBien : Fin::kFalla;
    TDatos_QuorvGPS documento;
    documento.evento = new Destino();
    documento.Start_Or_Stop_Source(0, c.recordar, false, c.sin_espera, 0);
    EXPECT_EQ(documento.flota.Reader(0) != nullptr, c.lector) << c.nombre;
    int esperadas = c.esperas;
    if (c.lector) {
      // The reader connects on its own thread, once: it reads after connecting, or sits out two seconds
      // before trying again.
      ++esperadas;
      EXPECT_TRUE(Hasta([&] {
        return entrada.Fix_Waits() >= esperadas && (!c.conecta || entrada.Called("Pregunta_Datos_Actual:0"));
      })) << c.nombre;
    }
    EXPECT_EQ(entrada.Fix_Waits(), esperadas) << c.nombre;
    documento.flota.Stop_Source(-1);
  }
}

TEST(DatosQuorvGPSSourcesThreads, ARunningSourceIsStoppedAndTheMovingMapCancelled) {
  EntradaDoble entrada;
  entrada->needs_fix = false;
  TDatos_QuorvGPS documento;
  auto* destino = new Destino();
  documento.evento = destino;
  documento.Start_Or_Stop_Source(0, true, false, false, 0);
  ASSERT_NE(documento.flota.Reader(0), nullptr);
  // The reader hands fixes to the own mobile, which goes active; once it reads, its own connection
  // (made with the operation of a wait for a fix) is behind it.
  ASSERT_TRUE(Hasta([&] {
    return destino->Count(kMensajeTiempoReal) > 0 && documento.flota.Is_Active() &&
           entrada.Called("Pregunta_Datos_Actual:0");
  }));
  // Asked again while it runs: stopped, and no wait for a fix.
  entrada->Reset_Calls();
  documento.Start_Or_Stop_Source(0, true, false, false, 0);
  EXPECT_EQ(documento.flota.Reader(0), nullptr);
  EXPECT_EQ(entrada.Fix_Waits(), 0);
  EXPECT_FALSE(documento.flota.Is_Active());

  documento.Start_Or_Stop_Source(0, true, false, true, 0);
  ASSERT_NE(documento.flota.Reader(0), nullptr);
  ASSERT_TRUE(Hasta([&] { return documento.flota.Is_Active(); }));
  documento.Cancel_Moving_Map(true, 0);
  EXPECT_EQ(documento.flota.Reader(0), nullptr);
  EXPECT_FALSE(documento.flota.Is_Active());
}

// The device document ends while its reader runs: the readers stop before the event target they post
// to goes, and the fleet, the collections and the maps follow (ASan, LeakSanitizer).
TEST(DatosQuorvGPSSourcesThreads, DocumentEndsWithALiveReader) {
  EntradaDoble entrada;
  entrada->needs_fix = false;
  auto* documento = new TDatos_QuorvGPS_Pocket();
  auto* destino = new Destino();
  documento->evento = destino;
  documento->Start_Or_Stop_Source(0, true, false, false, 0);
  ASSERT_NE(documento->flota.Reader(0), nullptr);
  ASSERT_TRUE(Hasta([&] { return destino->Count(kMensajeTiempoReal) > 0 && documento->flota.Is_Active(); }));
  bool lector_parado = false;
  bool desconectado = false;
  destino->al_irse = [&] {
    lector_parado = documento->flota.Reader(0) == nullptr && documento->flota.Reader(1) == nullptr &&
                    documento->flota.Reader(2) == nullptr;
    for (std::string const& c : entrada->Calls()) desconectado = desconectado || c == "Disconnect";
  };
  delete documento;
  EXPECT_TRUE(lector_parado);
  EXPECT_TRUE(desconectado);
}

}  // namespace
