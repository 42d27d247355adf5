/*
 * Drives a TDialogoComm without a worker: the tests post messages to the controller's own target,
 * take them off the queue with Process_One and then read its items, counters, end state and
 * result. Both run on the test's thread, so a state can be checked between one message and the
 * next. A DialogoHostDouble-style host records the boxes that the controller asks for, and a clock
 * moved by hand makes the time estimates exact. Some messages carry a heap DString that passes to
 * the queue, others a plain text pointer, and the tests cover both kinds.
 */
#include "engine/gps/dialogo_comm.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/thread_comm.h"
#include "tests/gps/dialogo_host_doble.h"
#include "tests/gps/protocolo_doble.h"

namespace {

using quorv_test::DialogoHostDoble;

// Milliseconds as the controller sees them. It is shared by the whole file, so SetUp puts it back
// to 0 and the tests only move it forward.
uint32_t tick_prueba = 0;
uint32_t Tick_Prueba() { return tick_prueba; }

// The language texts may hold '&' marks, which the controller strips before it shows them;
// expected texts have to lose them too.
std::string Sin_Amp(char letra, int n) {
  DString t = TIdiomaDefGPS::Texto(letra, n);
  t.Elimina_Caracter_Todos('&');
  return t.c_str();
}

std::string Item(TDialogoComm const& d, int32_t id) { return d.Item(id).Text.c_str(); }

// A controller of its own, fed straight through its queue.
class Controlador : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Doble();
    tick_prueba = 0;
    d_ = std::make_unique<TDialogoComm>(nullptr, comm_op::kNothing, nullptr, 0);
    // Set before any message is fed, so that the start of a count and its later steps are measured
    // on the same clock.
    d_->Set_Tick_Source(&Tick_Prueba);
    d_->Init_Dialog();
  }
  // Posts one message and handles it at once. The assertion also demands that the queue held a
  // message, but a failure leaves only this helper, not the calling test.
  void Feed(uint32_t message, WPARAM w, LPARAM l) {
    d_->Own_Target().Post(message, w, l);
    ASSERT_TRUE(d_->Process_One(0));
  }
  // Declared before d_, so it is registered first and destroyed last: the controller never
  // outlives the host it calls.
  DialogoHostDoble host_;
  std::unique_ptr<TDialogoComm> d_;
};

TEST_F(Controlador, OpeningStateOfTheItems) {
  EXPECT_EQ(Item(*d_, kItemEstado), Sin_Amp('M', 0));
  EXPECT_EQ(Item(*d_, kItemTitulo), Sin_Amp('H', 35));
  EXPECT_EQ(std::string(d_->Caption.c_str()), Sin_Amp('H', 39));
  EXPECT_EQ(Item(*d_, kItemCancelar), Sin_Amp('B', 1));
  EXPECT_TRUE(d_->Item(kItemCancelar).Enabled);
  EXPECT_FALSE(d_->Item(kItemAviso).Visible);
  EXPECT_EQ(Item(*d_, kItemProgreso), "");
  EXPECT_EQ(Item(*d_, kItemEstimacion), "");
  EXPECT_EQ(d_->Progress_Pos, 0);
  EXPECT_EQ(Item(*d_, kItemCancelar).find('&'), std::string::npos);
  // -1 means that no total is known; PacketCountingAndARaisedCount posts the same value on
  // purpose.
  EXPECT_EQ(d_->Count, -1);
}

TEST_F(Controlador, PortLabelWithTheSpeedRule) {
  struct Caso {
    // Port ids count from zero, so 2 is shown as COM3; the special kPuerto ids have names of their
    // own.
    int32_t port_id;
    int32_t speed;
    std::vector<int32_t> speeds;
    int32_t forced;
    std::string port;
    std::string suffix;
  };
  std::string com3 = "COM3";
  std::vector<Caso> casos = {
      {2, -1, {}, 9600, com3, ""},                // one rate offered or none: no speed
      {2, 19200, {4800, 9600}, 9600, com3, " 19200"},  // the entry's speed
      {2, -1, {4800, 9600}, 9600, com3, " 9600"},      // else the forced one
      {2, -1, {4800, 9600}, -1, com3, ""},             // nothing when that is not above 0
      {kPuertoUSB, -1, {}, -1, "USB", ""},
      {kPuertoRed, -1, {}, -1, "Internet", ""},
      {kPuertoAutodetect, -1, {}, -1, TIdiomaDefGPS::Texto('E', 100).c_str(), ""},
  };
  for (Caso const& c : casos) {
    quorv_test::ProtocoloDoble& doble = quorv_test::Doble(0, c.port_id, c.speed);
    doble.speeds = c.speeds;
    doble.forced_speed = c.forced;
    DString nombre;
    nombre.Dsprintf(TIdiomaDefGPS::Formato('M', 25, "s", "Protocol %s"), "Doble");
    std::string esperado = std::string(nombre.c_str()) + " " + c.port + c.suffix;
    EXPECT_EQ(std::string(TDialogoComm::Port_Label(0, 1).c_str()), esperado) << c.port_id << " " << c.speed;
  }
  // The protocol double is shared between tests, so the offered rates must not stay behind.
  quorv_test::Doble().speeds.clear();
}

TEST_F(Controlador, EachMessageChangesItsItems) {
  Feed(kMensajeEstadoConexion, reinterpret_cast<WPARAM>(new DString("Connected to X")), 0);
  EXPECT_EQ(Item(*d_, kItemEstado), "Connected to X");
  {
    std::string pasajero = "progress one";
    // The string changes between the post and its handling, so "progress one" can appear only if
    // the post took a copy. Callers may therefore pass short-lived text with this message.
    d_->Own_Target().Post(kMensajeTextoProgreso, reinterpret_cast<WPARAM>(pasajero.c_str()), 0);
    pasajero = "overwritten";
  }
  ASSERT_TRUE(d_->Process_One(0));
  EXPECT_EQ(Item(*d_, kItemProgreso), "progress one");
  Feed(kMensajeTextoEstado, reinterpret_cast<WPARAM>("status two"), 0);
  EXPECT_EQ(Item(*d_, kItemProgreso), "status two");
  Feed(kMensajeAceptado1, 0, 0);
  Feed(kMensajeAceptado2, 0, 0);
  EXPECT_EQ(Item(*d_, kItemProgreso), "status two");
  EXPECT_EQ(Item(*d_, kItemEstado), "Connected to X");
  EXPECT_FALSE(d_->Item(kItemAviso).Visible);
  Feed(kMensajeAvisoReceptor, reinterpret_cast<WPARAM>("Antenna!"), 0);
  EXPECT_TRUE(d_->Item(kItemAviso).Visible);
  EXPECT_EQ(Item(*d_, kItemAviso), "Antenna!");
  // Null texts and records are ignored.
  Feed(kMensajeEstadoConexion, 0, 0);
  Feed(kMensajeTextoProgreso, 0, 0);
  Feed(kMensajeAvisoReceptor, 0, 0);
  Feed(kMensajeLlamadaUI, 0, 0);
  Feed(kMensajeEligeTrack, 0, 0);
  EXPECT_EQ(Item(*d_, kItemEstado), "Connected to X");
  EXPECT_EQ(Item(*d_, kItemAviso), "Antenna!");
  EXPECT_FALSE(d_->Ended());
  EXPECT_TRUE(host_.Calls("box").empty());
  // An unknown message is reported as not handled.
  EXPECT_FALSE(d_->Handle(1234, 0, 0));
}

TEST_F(Controlador, ConnectionErrorBoxEndsWithTwo) {
  Feed(kMensajeErrorConexion, reinterpret_cast<WPARAM>(new DString("No port")), 0);
  ASSERT_EQ(host_.Calls("box").size(), 1u);
  quorv_test::LlamadaHost caja = host_.Calls("box")[0];
  EXPECT_EQ(caja.text, "No port !!!! !!!!");
  EXPECT_EQ(caja.caption, Sin_Amp('H', 39));
  EXPECT_TRUE(caja.stop);
  EXPECT_TRUE(d_->Ended());
  EXPECT_EQ(d_->Result(), 2);
}

// Success with an empty text is the one case without a box; a failure shows one even when it has
// nothing to say. The result follows the ok flag alone: 1 for success, 2 for failure.
TEST(ControladorFin, ResultBoxOnlyOnFailureOrWithText) {
  struct Caso {
    WPARAM ok;
    char const* text;
    bool box;
    bool stop;
    int32_t result;
  };
  Caso const casos[] = {
      {1, "", false, false, 1}, {1, "All sent", true, false, 1}, {0, "It broke", true, true, 2}, {0, "", true, true, 2}};
  quorv_test::Doble();
  for (Caso const& c : casos) {
    // A new host and controller for each case, since the end state and the recorded boxes would
    // carry over.
    DialogoHostDoble host;
    TDialogoComm d(nullptr, comm_op::kNothing, nullptr, 0);
    d.Init_Dialog();
    d.Own_Target().Post(kMensajeFinOperacion, c.ok, reinterpret_cast<LPARAM>(new DString(c.text)));
    ASSERT_TRUE(d.Process_One(0));
    auto cajas = host.Calls("box");
    ASSERT_EQ(cajas.size(), c.box ? 1u : 0u) << c.text;
    if (c.box) {
      EXPECT_EQ(cajas[0].text, c.text);
      EXPECT_EQ(cajas[0].stop, c.stop);
      EXPECT_EQ(cajas[0].caption, Sin_Amp('H', 39));
    }
    EXPECT_TRUE(d.Ended());
    EXPECT_EQ(d.Result(), c.result);
  }
}

TEST_F(Controlador, EstimateWaitsForTheTwentySixthItemAndOneSecond) {
  Feed(kMensajeCuentaItems, 1000, 0);
  EXPECT_EQ(d_->Progress_Max, 1000);
  DString uno;
  uno.Dsprintf(TIdiomaDefGPS::Formato('M', 6, "dd", "%d of %d"), 0, 1000);
  EXPECT_EQ(Item(*d_, kItemProgreso), uno.c_str());
  // The 25th item long after the start: no estimate yet.
  tick_prueba = 60000;
  Feed(kMensajePasoItems, 2, 25);
  EXPECT_EQ(Item(*d_, kItemEstimacion), "");
  EXPECT_EQ(d_->Progress_Pos, 25);
  // A fresh count; the 26th item after exactly one second: still none.
  Feed(kMensajeCuentaItems, 1000, 0);
  tick_prueba += 1000;
  Feed(kMensajePasoItems, 2, 26);
  EXPECT_EQ(Item(*d_, kItemEstimacion), "");
  EXPECT_EQ(d_->Last_Remaining, -1);
  // One millisecond more: (1000 - 26) / (26 / 2.001) = 74.96 -> 1 min 14 s.
  tick_prueba += 1;
  // The divisor is the elapsed time plus one second, so 1.001 s counts as 2.001. The 74.96 is cut
  // to 74, not rounded.
  Feed(kMensajePasoItems, 2, 26);
  DString e;
  e.Dsprintf(TIdiomaDefGPS::Formato('M', 7, "dd", "Remaining time: %d min %d s"), 1, 14);
  EXPECT_EQ(Item(*d_, kItemEstimacion), e.c_str());
  EXPECT_EQ(d_->Last_Remaining, 74);
  // Much later: a larger estimate leaves the shown one.
  tick_prueba += 100000;
  // At item 27 the estimate would be about 3676 s, far above 74, so both the text and
  // Last_Remaining stay.
  Feed(kMensajePasoItems, 2, 27);
  EXPECT_EQ(Item(*d_, kItemEstimacion), e.c_str());
  EXPECT_EQ(d_->Last_Remaining, 74);
  // A step without the refresh bit moves the position only.
  Feed(kMensajePasoItems, 1, 500);
  EXPECT_EQ(d_->Position, 500);
  EXPECT_EQ(d_->Progress_Pos, 27);
  // A lower one replaces it: (1000 - 900) / (900 / 102.002) = 11.3 -> 0 min 11 s.
  Feed(kMensajePasoItems, 2, 900);
  DString f;
  f.Dsprintf(TIdiomaDefGPS::Formato('M', 7, "dd", "Remaining time: %d min %d s"), 0, 11);
  EXPECT_EQ(Item(*d_, kItemEstimacion), f.c_str());
}

TEST_F(Controlador, PacketCountingAndARaisedCount) {
  Feed(kMensajeCuentaItems, static_cast<WPARAM>(-1), 0);
  // With a position of -1 each step adds one packet, so seven steps read as packet 7. Without a
  // total there is nothing to estimate from.
  for (int i = 0; i < 7; ++i) Feed(kMensajePasoItems, 2, static_cast<LPARAM>(-1));
  EXPECT_EQ(Item(*d_, kItemProgreso), "Paquete 7 ");
  EXPECT_EQ(Item(*d_, kItemEstimacion), "");
  Feed(kMensajeCuentaItems, 10, 0);
  // Position 15 passes the announced 10, so the total rises with it and the text never reads "15
  // of 10".
  Feed(kMensajePasoItems, 2, 15);
  EXPECT_EQ(d_->Count, 15);
  EXPECT_EQ(d_->Progress_Max, 15);
  DString t;
  t.Dsprintf(TIdiomaDefGPS::Formato('M', 6, "dd", "%d of %d"), 15, 15);
  EXPECT_EQ(Item(*d_, kItemProgreso), t.c_str());
}

void No_Debe_Correr(void* hecho) { *static_cast<bool*>(hecho) = true; }

TEST_F(Controlador, QueuedHeapTextsAreFreedAtTheEnd) {
  TEventoGPS& t = d_->Own_Target();
  t.Post(kMensajeEstadoConexion, reinterpret_cast<WPARAM>(new DString("a")), 0);
  t.Post(kMensajeErrorConexion, reinterpret_cast<WPARAM>(new DString("b")), 0);
  t.Post(kMensajeFinOperacion, 1, reinterpret_cast<LPARAM>(new DString("c")));
  t.Post(kMensajeTextoProgreso, reinterpret_cast<WPARAM>("d"), 0);
  // A synchronous call nobody serves: its message's share is let go unrun.
  bool corrido = false;
  // This same thread would have to serve the call, so it can only time out; the short bound keeps
  // that wait to 50 ms.
  Set_UI_Call_Bound_For_Tests(50);
  EXPECT_FALSE(Call_On_UI_Thread(&t, &No_Debe_Correr, &corrido));
  Set_UI_Call_Bound_For_Tests(0);
  // Five messages are still queued here. The flag is read after the reset, which shows that
  // discarding the call does not run it either.
  d_.reset();  // ASan reports what is not freed
  EXPECT_FALSE(corrido);
}

TEST_F(Controlador, PostOnceKeepsOneWaiting) {
  TEventoGPS& t = d_->Own_Target();
  t.Post_Once(kMensajeTextoEstado, reinterpret_cast<WPARAM>("one"), 0);
  // Dropped because a message of the same kind is still waiting: the earlier text wins, not the
  // newer one.
  t.Post_Once(kMensajeTextoEstado, reinterpret_cast<WPARAM>("two"), 0);
  EXPECT_TRUE(d_->Process_One(0));
  EXPECT_FALSE(d_->Process_One(0));
  EXPECT_EQ(Item(*d_, kItemProgreso), "one");
}

TEST_F(Controlador, CancelBeforeTheWorkerStartedEndsWithTwo) {
  // No worker has to finish first, so the dialog ends inside Cancel, with the same result as a
  // failure.
  d_->Cancel();
  EXPECT_TRUE(d_->Ended());
  EXPECT_EQ(d_->Result(), 2);
  EXPECT_FALSE(d_->Worker_Started());
}

}  // namespace
