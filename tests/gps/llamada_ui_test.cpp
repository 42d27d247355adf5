/*
 * These tests check Call_On_UI_Thread with a second thread playing the UI. A test posts a request
 * through the event double, HiloUI takes the messages and answers the call requests with
 * Serve_UI_Call, and a Llamada record shows on which thread and how often the function ran. The
 * fixture sets the bound on the wait to 100 ms, and the cases differ in how the serving stands
 * against it: in time, absent, late, accepted but slow, or overtaken by a cancel flag.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/gps/conexion_gps.h"
#include "tests/gps/evento_gps_doble.h"

namespace {

// A UI thread that serves 5702 after `espera_ms` (never when negative), optionally slowly.
class HiloUI {
 public:
  HiloUI(quorv_test::EventoGPSDoble& evento, int espera_ms, bool servir)
      : hilo_([this, &evento, espera_ms, servir] {
          while (!fin_.load()) {
            for (quorv_test::MensajeGPS const& m : evento.Take_All()) {
              if (m.message != kMensajeLlamadaUI) continue;
              if (espera_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(espera_ms));
              Serve_UI_Call(m.l_param, servir);
              servidos.fetch_add(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
        }) {}
  ~HiloUI() {
    fin_.store(true);
    hilo_.join();
  }
  std::atomic<int> servidos{0};

 private:
  std::atomic<bool> fin_{false};
  // Declared last, so the thread starts after servidos and fin_ are initialised; its loop reads
  // fin_ at once.
  std::thread hilo_;
};

struct Llamada {
  std::thread::id hilo;
  std::atomic<int> veces{0};
  int lento_ms = 0;
};

void Funcion(void* argumento) {
  auto* ll = static_cast<Llamada*>(argumento);
  // The delay comes before the count, so veces counts finished runs.
  if (ll->lento_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ll->lento_ms));
  ll->hilo = std::this_thread::get_id();
  ll->veces.fetch_add(1);
}

class CallOnUiThreadThreads : public ::testing::Test {
 protected:
  void SetUp() override { Set_UI_Call_Bound_For_Tests(100); }
  void TearDown() override { Set_UI_Call_Bound_For_Tests(0); }
};

TEST_F(CallOnUiThreadThreads, ServedAtOnceRunsOnTheUiThread) {
  quorv_test::EventoGPSDoble evento;
  Llamada ll;
  HiloUI ui(evento, 0, true);
  EXPECT_TRUE(Call_On_UI_Thread(&evento, Funcion, &ll));
  EXPECT_EQ(ll.veces.load(), 1);
  EXPECT_NE(ll.hilo, std::this_thread::get_id());
}

TEST_F(CallOnUiThreadThreads, NeverServedGivesFalseAfterTheBound) {
  quorv_test::EventoGPSDoble evento;
  Llamada ll;
  EXPECT_FALSE(Call_On_UI_Thread(&evento, Funcion, &ll));
  // The message that is never taken still lets go of its share.
  for (quorv_test::MensajeGPS const& m : evento.Take_All()) Serve_UI_Call(m.l_param, false);
  EXPECT_EQ(ll.veces.load(), 0);
}

TEST_F(CallOnUiThreadThreads, ServedAfterTheBoundNeverCalls) {
  quorv_test::EventoGPSDoble evento;
  Llamada ll;
  {
    // The call gives up near 100 ms and the serving comes near 300 ms. Waiting for servidos makes
    // the later check of zero calls cover that late serving.
    HiloUI ui(evento, 300, true);
    EXPECT_FALSE(Call_On_UI_Thread(&evento, Funcion, &ll));
    while (ui.servidos.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ll.veces.load(), 0);
}

TEST_F(CallOnUiThreadThreads, AcceptedThenSlowIsWaitedFor) {
  quorv_test::EventoGPSDoble evento;
  Llamada ll;
  // 400 ms is four times the bound; a true answer with one finished run shows that the bound stops
  // counting once the request is accepted.
  ll.lento_ms = 400;
  HiloUI ui(evento, 0, true);
  EXPECT_TRUE(Call_On_UI_Thread(&evento, Funcion, &ll));
  EXPECT_EQ(ll.veces.load(), 1);
}

// The caller's cancel flag: raised before, nothing is asked; raised while waiting, the wait gives up
// long before the bound and a later serving never calls.
TEST_F(CallOnUiThreadThreads, ACancelFlagGivesUpTheWait) {
  // With a bound of 60 s, an end in under 30 s can only come from the flag.
  Set_UI_Call_Bound_For_Tests(60000);
  quorv_test::EventoGPSDoble evento;
  Llamada ll;
  std::atomic<int32_t> cancelado{1};
  EXPECT_FALSE(Call_On_UI_Thread(&evento, Funcion, &ll, &cancelado));
  EXPECT_TRUE(evento.Take_All().empty());
  cancelado.store(0);
  std::atomic<bool> respuesta{true};
  std::atomic<bool> hecho{false};
  auto const inicio = std::chrono::steady_clock::now();
  std::thread lector([&] {
    respuesta.store(Call_On_UI_Thread(&evento, Funcion, &ll, &cancelado));
    hecho.store(true);
  });
  // Once the request is posted, the flag goes up.
  std::vector<quorv_test::MensajeGPS> mensajes;
  while (mensajes.empty()) {
    mensajes = evento.Take_All();
    std::this_thread::yield();
  }
  cancelado.store(1);
  lector.join();
  EXPECT_FALSE(respuesta.load());
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
  for (quorv_test::MensajeGPS const& m : mensajes) Serve_UI_Call(m.l_param, true);
  EXPECT_EQ(ll.veces.load(), 0);
}

}  // namespace
