/*
 * Runs the GPS operations against a scripted protocol double and a dialog host double, then the
 * fix wait, the clock step and the port search over a socat pair or a pseudo-terminal. A test
 * scripts the double, calls Run_Comm_Operation or a TCommGPS method, and compares the result with
 * the calls that the double and the host recorded. The double outlives the tests, so the Transfer
 * fixture resets it, while the plain tests set and put back what they use. Callbacks in `during`
 * run on the worker's side, those in `on_pump` on the dialog's side, and atomics join the two.
 */
#include "engine/gps/thread_comm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/gps/conexion_gps.h"
#include "engine/gps/dialogo_comm.h"
#include "engine/gps/protocol_list.h"
#include "engine/gps/protocolo_terminal.h"
#include "engine/tracks/vol_gps.h"
#include "platform/thread.h"
#include "tests/gps/dialogo_host_doble.h"
#include "tests/gps/dispositivo_pty.h"
#include "tests/gps/par_socat.h"
#include "tests/gps/protocolo_doble.h"

namespace {

using quorv_test::DialogoHostDoble;
using quorv_test::Doble;
using quorv_test::Fin;
using quorv_test::ProtocoloDoble;

// Removes each '&' from a language text, because the titles and captions that the host records are
// expected without it. Box texts are compared through Texto, which leaves the string as it is.
std::string Sin_Amp(char letra, int n) {
  DString t = TIdiomaDefGPS::Texto(letra, n);
  t.Elimina_Caracter_Todos('&');
  return t.c_str();
}
std::string Texto(char letra, int n) { return TIdiomaDefGPS::Texto(letra, n).c_str(); }

bool Tiene(std::vector<std::string> const& v, std::string const& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Gives the box texts in the order they were shown. Comparing the whole vector also proves that no
// further box came up.
std::vector<std::string> Cajas(DialogoHostDoble& host) {
  std::vector<std::string> r;
  for (auto const& c : host.Calls("box")) r.push_back(c.text);
  return r;
}

// A fresh double on entry 0 for every test.
class Transfer : public ::testing::Test {
 protected:
  // The fields are reset one by one because the double keeps its state from test to test. A field
  // that is not listed here has to be put back by the test that changes it, as TheNoticeIsCut does
  // with notice_18.
  void SetUp() override {
    ProtocoloDoble& d = Doble();
    d.connect = Fin::kBien;
    d.operation = Fin::kBien;
    d.serial = false;
    d.needs_fix = true;
    d.device_text = "Double GPS 1.0";
    d.texts[0] = "extra two";
    d.texts[1] = "pilot three";
    d.texts[2] = "four";
    d.track_list.clear();
    d.identify_ok = true;
    d.fixes = "v";
    d.fix_reads = 0;
    d.during = nullptr;
    d.Reset_Calls();
  }
  // Both members are built before SetUp runs. A DialogoHostDoble declared inside a test takes over
  // from host_ while it lives, and afterwards host_ records again.
  ProtocoloDoble& doble_ = Doble();
  DialogoHostDoble host_;
};

TEST_F(Transfer, EachCodeCallsItsSlotAndShowsItsTitle) {
  TBalizas balizas;
  balizas.nom = "\\data\\mine.wpt";
  DString nombre_balizas;
  balizas.Nom__Elemento(nombre_balizas);
  VectorP<TBalizasBase> rutas(4, 4, false);
  TListaVolGPS tracks(4, 4, true);
  tracks.Insert(new TVolGPS());
  tracks.Insert(new TVolGPS());
  TBaliza baliza;
  int32_t entero = 77;
  // An empty call means that the row has no slot to look for besides the connection and
  // Disconnect, as with code 15. An empty title is still compared: codes 19, 23 and 24 show none.
  struct Caso {
    int32_t code;
    void* param;
    std::string call;
    std::string title;
  };
  // The operation code and the number in a slot's name differ: code 10 reaches Operation_13, 23
  // reaches Operation_21 and 24 reaches Operation_22. The number after a colon, as in
  // "Upload_Tracks:2", is the count of tracks in the list passed.
  std::vector<Caso> casos = {
      {1, &balizas, "Upload_Waypoints", Sin_Amp('H', 35)},
      {3, &tracks, "Upload_Tracks:2", Sin_Amp('I', 2)},
      {5, &balizas, "Download_Waypoints", Sin_Amp('H', 34) + ": " + nombre_balizas.c_str()},
      {6, &balizas, "Upload_Routes", Sin_Amp('J', 4)},
      {7, &rutas, "Download_Routes", Sin_Amp('H', 36)},
      {10, &entero, "Operation_13", Sin_Amp('H', 72)},
      {11, nullptr, "Delete_Tracks", Sin_Amp('H', 71)},
      {12, nullptr, "Turn_Off_Device", Sin_Amp('H', 73)},
      {14, nullptr, "Pregunta_Datos_Actual:1", Sin_Amp('M', 42)},
      {15, nullptr, "", Sin_Amp('H', 35)},
      {19, &baliza, "Send_Waypoint", ""},
      {21, nullptr, "Delete_Waypoints", Sin_Amp('H', 122)},
      {22, nullptr, "Delete_Routes", Sin_Amp('H', 121)},
      {23, &entero, "Operation_21", ""},
      {24, &entero, "Operation_22", ""},
  };
  for (Caso const& c : casos) {
    doble_.Reset_Calls();
    // Cleared for each row, so that a 77 found afterwards can only come from this row's call.
    doble_.last_parameter = -1;
    DialogoHostDoble host;
    EXPECT_TRUE(Run_Comm_Operation(nullptr, c.code, c.param, 0)) << c.code;
    std::vector<std::string> llamadas = doble_.Calls();
    ASSERT_FALSE(llamadas.empty()) << c.code;
    // The connection is told the operation's code and comes first; Disconnect comes last,
    // whichever slot ran in between.
    EXPECT_EQ(llamadas.front(), "ConectaP:" + std::to_string(c.code));
    if (!c.call.empty()) {
      EXPECT_TRUE(Tiene(llamadas, c.call)) << c.code;
    }
    EXPECT_EQ(llamadas.back(), "Disconnect") << c.code;
    // These rows pass the address of an integer; the slot has to receive its value, 77.
    if (c.param == &entero) {
      EXPECT_EQ(doble_.last_parameter.load(), 77) << c.code;
    }
    ASSERT_EQ(host.Calls("show").size(), 1u);
    EXPECT_EQ(host.Calls("show")[0].text, c.title) << c.code;
    EXPECT_EQ(host.Calls("hide").size(), 1u);
  }
  // Code 2 with ": " and the first track's name.
  tracks[0].nom = "\\data\\first.trk";
  DString primero;
  tracks[0].Nom__Elemento(primero);
  TDescargaTracks registro;
  registro.Tracks = &tracks;
  registro.Flag = true;
  EXPECT_TRUE(Run_Comm_Operation(nullptr, 2, &registro, 0));
  // The hosts of the rows above are gone, so host_ recorded this operation. The title takes the
  // name of the first track, although the list holds two.
  EXPECT_EQ(host_.Calls("show").back().text, Sin_Amp('H', 33) + ": " + primero.c_str());
  EXPECT_EQ(doble_.last_request_flag.load(), 1);
}

// An unhandled code is noticed only after connecting, so the device still has to be released: the
// result is false with one stop box, and Disconnect is the last call.
TEST_F(Transfer, CodesWithoutAnOperationFailWithTheirText) {
  for (int32_t code : {8, 13, 16, 17, 18}) {
    DialogoHostDoble host;
    doble_.Reset_Calls();
    EXPECT_FALSE(Run_Comm_Operation(nullptr, code, nullptr, 0));
    EXPECT_EQ(Cajas(host), std::vector<std::string>{"mensaje no tratado"}) << code;
    EXPECT_TRUE(host.Calls("box")[0].stop);
    EXPECT_EQ(doble_.Calls().back(), "Disconnect");
  }
}

// A null parameter has to be caught before any slot is called with it. Connecting and
// disconnecting are allowed, and the one box names the missing parameter.
TEST_F(Transfer, MissingParametersFailAndCallNothing) {
  for (int32_t code : {1, 2, 3, 4, 5, 6, 7, 10, 19, 23, 24, 25}) {
    DialogoHostDoble host;
    doble_.Reset_Calls();
    EXPECT_FALSE(Run_Comm_Operation(nullptr, code, nullptr, 0)) << code;
    ASSERT_EQ(host.Calls("box").size(), 1u) << code;
    EXPECT_NE(host.Calls("box")[0].text.find("without its parameter"), std::string::npos);
    for (std::string const& c : doble_.Calls()) {
      EXPECT_TRUE(c.rfind("ConectaP", 0) == 0 || c == "Disconnect") << code << " " << c;
    }
  }
}

TEST_F(Transfer, ConnectionFailureShowsItsText) {
  doble_.connect = Fin::kFalla;
  EXPECT_FALSE(Run_Comm_Operation(nullptr, 11, nullptr, 0));
  // A failure while connecting gets " !!!! !!!!" after its text. Errors of the operation itself
  // are shown without it, as the table in ThrownErrorsGiveTheirTexts shows.
  EXPECT_EQ(Cajas(host_), std::vector<std::string>{"no device here !!!! !!!!"});
  EXPECT_TRUE(host_.Calls("box")[0].stop);
  EXPECT_EQ(host_.Calls("box")[0].caption, Sin_Amp('H', 39));
  EXPECT_FALSE(Tiene(doble_.Calls(), "Delete_Tracks"));
}

TEST_F(Transfer, ThrownErrorsGiveTheirTexts) {
  DString rscom;
  // Built by the error class itself, so the expected strings follow its wording and the language
  // in use.
  TXErrorRScom(4, "", 0).Get_Text(rscom);
  // The same error is thrown once while connecting and once from the operation, and most kinds
  // word the two differently: the vector error carries a 1 and the function's name in the first
  // case and only its id in the second. Only kErrorPr gives the same text in both.
  struct Caso {
    Fin fin;
    std::string connecting;
    std::string operating;
  };
  std::vector<Caso> casos = {
      {Fin::kErrorPr, "double error", "double error"},
      {Fin::kRScom, std::string("Error TXErrorRScom 1 in TThreadComm::Run ()") + rscom.c_str(),
       std::string("TXErrorRScom error:") + rscom.c_str()},
      {Fin::kVectores, "Error vectores_dg 1, in TThreadComm::Run ()  id=7", "Error vectores_dg, id=7"},
      {Fin::kTexto, "TThreadComm::Run () (1),=double text", "TThreadComm::Run () (2),=double text"},
      {Fin::kOtra, "Undefined Error 1 (...) in TThreadComm::Run () ", "Error indeterminado 2 (...) "},
  };
  for (Caso const& c : casos) {
    {
      DialogoHostDoble host;
      doble_.connect = c.fin;
      doble_.operation = Fin::kBien;
      doble_.Reset_Calls();
      EXPECT_FALSE(Run_Comm_Operation(nullptr, 11, nullptr, 0));
      EXPECT_EQ(Cajas(host), std::vector<std::string>{c.connecting + " !!!! !!!!"});
      // Nothing may be asked of a device whose connection threw.
      EXPECT_FALSE(Tiene(doble_.Calls(), "Delete_Tracks"));
    }
    {
      DialogoHostDoble host;
      doble_.connect = Fin::kBien;
      doble_.operation = c.fin;
      doble_.Reset_Calls();
      EXPECT_FALSE(Run_Comm_Operation(nullptr, 11, nullptr, 0));
      EXPECT_EQ(Cajas(host), std::vector<std::string>{c.operating});
      // Disconnect runs after the throw too.
      EXPECT_EQ(doble_.Calls().back(), "Disconnect");
    }
  }
}

TEST_F(Transfer, ThePortClosesAfterEveryOperation) {
  // Leaves port 4 as the only one that can be opened, so that the sessions counted below belong to
  // the pty.
  quorv_test::Bloquea_Puertos_Salvo({4});
  quorv_test::DispositivoPty pty(4);
  ASSERT_TRUE(pty.Start());
  // Port ids count from 0, so id 3 is the pty numbered 4.
  Doble(0, 3);
  doble_.serial = true;
  for (Fin fin : {Fin::kBien, Fin::kErrorPr, Fin::kOtra}) {
    doble_.operation = fin;
    int antes = pty.Sessions();
    bool abierto_durante = false;
    // Runs while the operation is going on. The pty may notice the opening a little late, hence a
    // poll of up to 1 s; abierto_durante is read only after the operation has returned.
    doble_.during = [&](TEventoGPS*, TCancelFlag) {
      for (int i = 0; i < 100 && !pty.Open_Now(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      abierto_durante = pty.Open_Now();
    };
    TListaVolGPS tracks(4, 4, true);
    tracks.Insert(new TVolGPS());
    EXPECT_EQ(Run_Comm_Operation(nullptr, 3, &tracks, 0), fin == Fin::kBien);
    EXPECT_TRUE(abierto_durante);
    // Gives the pty up to 2 s to notice the close. Exactly one more session shows that the port
    // was opened once and was not opened again after an error.
    for (int i = 0; i < 200 && pty.Open_Now(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(pty.Open_Now());
    EXPECT_EQ(pty.Sessions(), antes + 1);
  }
}

TEST_F(Transfer, HeadlessBoxesGoToTheLog) {
  // Without a host nothing can show a box, yet the failed operation must still return false and
  // disconnect instead of waiting for an answer. The fixture's host is put back at the end.
  Set_Dialogo_Comm_Host(nullptr);
  doble_.operation = Fin::kErrorPr;
  EXPECT_FALSE(Run_Comm_Operation(nullptr, 11, nullptr, 0));
  EXPECT_EQ(doble_.Calls().back(), "Disconnect");
  Set_Dialogo_Comm_Host(&host_);
}

// The cancel arrives before there is a worker, so the double sees no call, not even the
// connection, and the user who cancelled gets no box.
TEST_F(Transfer, CancelInsideShowNeverStartsTheWorker) {
  host_.cancel_on_show = true;
  EXPECT_FALSE(Run_Comm_Operation(nullptr, 11, nullptr, 0));
  EXPECT_TRUE(doble_.Calls().empty());
  EXPECT_TRUE(host_.Calls("box").empty());
}

TEST(TransferThreads, CancelDuringATransferWaitsForTheWorker) {
  DialogoHostDoble host;
  ProtocoloDoble& doble = Doble();
  doble.connect = Fin::kBien;
  doble.operation = Fin::kBien;
  std::atomic<bool> en_operacion{false};
  std::atomic<bool> cancelado{false};
  // Plays a protocol that notices the cancel flag late: it waits for the flag, works on for 200 ms
  // and then throws the text that the box must show. Those 200 ms are the time in which the dialog
  // has to stay open.
  doble.during = [&](TEventoGPS*, TCancelFlag cancel) {
    en_operacion = true;
    while (!Cancel_Set(cancel)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The dialog stays open until the worker reports.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    TErrorPr::Throw_New(false, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
  };
  bool desactivado = false, abierto = false;
  host.on_pump = [&] {
    // Cancels once, and only when the worker is inside the operation. Right after Cancel the
    // button must be disabled, against a second press, while the dialog has not ended.
    if (en_operacion && !cancelado && host.dialogo != nullptr) {
      host.dialogo->Cancel();
      cancelado = true;
      desactivado = !host.dialogo->Item(kItemCancelar).Enabled;
      abierto = !host.dialogo->Ended();
    }
  };
  TBalizas balizas;
  EXPECT_FALSE(Run_Comm_Operation(nullptr, 1, &balizas, 0));
  EXPECT_TRUE(desactivado);
  EXPECT_TRUE(abierto);
  EXPECT_EQ(Cajas(host), std::vector<std::string>{Texto('M', 8)});
  // The callback refers to locals of this test and the double outlives them, so it is taken out
  // before they die.
  doble.during = nullptr;
}

TEST(TransferThreads, ASecondOperationWhileOneRunsIsRefused) {
  DialogoHostDoble host;
  ProtocoloDoble& doble = Doble();
  doble.connect = Fin::kBien;
  doble.operation = Fin::kBien;
  // -1 tells a callback that never ran from a second operation that was refused, which gives 0.
  std::atomic<int> segunda{-1};
  doble.during = [&](TEventoGPS*, TCancelFlag) { segunda = Run_Comm_Operation(nullptr, 15, nullptr, 0) ? 1 : 0; };
  TBalizas balizas;
  EXPECT_TRUE(Run_Comm_Operation(nullptr, 1, &balizas, 0));
  EXPECT_EQ(segunda.load(), 0);
  doble.during = nullptr;
  // Once the first operation has ended the next one is accepted, so the refusal does not stick.
  EXPECT_TRUE(Run_Comm_Operation(nullptr, 15, nullptr, 0));
}

TEST_F(Transfer, OneTrackGoesUpInAListThatDoesNotOwnIt) {
  // The track lives on the stack. The list that Upload_Tracks makes for it must not delete it.
  TVolGPS track;
  track.nom = "\\data\\one.trk";
  EXPECT_TRUE(TCommGPS().Upload_Tracks(track));
  EXPECT_TRUE(Tiene(doble_.Calls(), "Upload_Tracks:1"));
  EXPECT_STREQ(track.nom.c_str(), "\\data\\one.trk");  // still alive: ASan would report a free
}

TEST_F(Transfer, TheDefaultProtocolsTexts) {
  // The further texts count from 1 while the getters go by the text's number: 1 is read by
  // Get_Protocol_Text4 and 2 by Get_Protocol_Text5.
  doble_.Set_Further_Text(1, "text four");
  doble_.Set_Further_Text(2, "text five");
  DString t4, t5, nombre, corto;
  TCommGPS comm;
  comm.Get_Protocol_Text4(t4);
  comm.Get_Protocol_Text5(t5);
  comm.Get_Protocol_Name(nombre);
  comm.Get_Protocol_Short_Name(corto);
  EXPECT_STREQ(t4.c_str(), "text four");
  EXPECT_STREQ(t5.c_str(), "text five");
  EXPECT_STREQ(nombre.c_str(), "Doble");
  EXPECT_STREQ(corto.c_str(), "DBL");
  EXPECT_EQ(&TCommGPS::Global(), &TCommGPS::Global());
}

// ---- Track choice and download ----

TEST_F(Transfer, AnEmptyDeviceListDownloadsWithoutAsking) {
  TListaVolGPS tracks(4, 4, true);
  EXPECT_TRUE(TCommGPS().Download_Tracks(tracks, false));
  EXPECT_TRUE(host_.Calls("choose").empty());
  // With no list from the device there is nothing to choose, so the download gets -1 as its id.
  EXPECT_EQ(doble_.last_chosen_id.load(), -1);
  EXPECT_EQ(doble_.last_request_flag.load(), 0);
  // The count is already 1 when the slot is called: the new track is added to the empty list
  // before the download fills it.
  EXPECT_TRUE(Tiene(doble_.Calls(), "Download_Tracks:1"));
  // One new track, stamped with the receiver.
  ASSERT_EQ(tracks.Count(), 1);
  // The receiver's text is the protocol's name, two spaces and the text the device gave on
  // connecting.
  EXPECT_STREQ(tracks[0].dispositivo.c_str(), "Doble  Double GPS 1.0");
  EXPECT_STREQ(tracks[0].codigo_dispositivo.c_str(), "DBL");
  EXPECT_STREQ(tracks[0].dispositivo_extra.c_str(), "extra two");
  EXPECT_STREQ(tracks[0].piloto.c_str(), "pilot three");
}

TEST_F(Transfer, AnEmptyPilotTextKeepsThePilot) {
  // Texts from the device do not all replace the track's: an empty pilot leaves "Me" in place,
  // while the extra text is still written.
  doble_.texts[1] = "";
  TListaVolGPS tracks(4, 4, true);
  tracks.Insert(new TVolGPS());
  tracks[0].piloto = "Me";
  EXPECT_TRUE(TCommGPS().Download_Tracks(tracks, true));
  EXPECT_STREQ(tracks[0].piloto.c_str(), "Me");
  EXPECT_STREQ(tracks[0].dispositivo_extra.c_str(), "extra two");
}

TEST(TransferThreads, TheChosenEntrysIdGoesToTheDownload) {
  DialogoHostDoble host;
  ProtocoloDoble& doble = Doble();
  doble.connect = Fin::kBien;
  doble.operation = Fin::kBien;
  doble.track_list = {{"Monday", 11}, {"Tuesday", 22}, {"Wednesday", 33}};
  // The host answers with a position and the download needs the entry's own id: position 1 is
  // Tuesday, so 22 goes down, not 1.
  host.choice = 1;
  TListaVolGPS tracks(4, 4, true);
  EXPECT_TRUE(TCommGPS().Download_Tracks(tracks, false));
  ASSERT_EQ(host.Calls("choose").size(), 1u);
  EXPECT_EQ(host.Calls("choose")[0].text, "Monday|Tuesday|Wednesday|");
  EXPECT_EQ(doble.last_chosen_id.load(), 22);
  doble.track_list.clear();
}

TEST(TransferThreads, DeclinedOrCancelledChoicesFail) {
  ProtocoloDoble& doble = Doble();
  doble.connect = Fin::kBien;
  doble.operation = Fin::kBien;
  doble.track_list = {{"Monday", 11}, {"Tuesday", 22}, {"Wednesday", 33}};
  struct Caso {
    bool host;
    int32_t choice;
    bool cancel;
  };
  // In order: no choice made, a position past the end (3 entries, so 0 to 2 are valid), a valid
  // choice in a dialog that was cancelled, and no host at all. None may reach the download, and
  // where there is a host it shows the same cancel text.
  for (Caso c : {Caso{true, -1, false}, Caso{true, 3, false}, Caso{true, 0, true}, Caso{false, 0, false}}) {
    // Created only for the rows that want one, so that the last row really runs without a host.
    std::unique_ptr<DialogoHostDoble> host;
    if (c.host) {
      host = std::make_unique<DialogoHostDoble>();
      host->choice = c.choice;
      host->cancel_on_choose = c.cancel;
    }
    doble.Reset_Calls();
    TListaVolGPS tracks(4, 4, true);
    EXPECT_FALSE(TCommGPS().Download_Tracks(tracks, false)) << c.choice;
    EXPECT_FALSE(Tiene(doble.Calls(), "Download_Tracks:1"));
    if (host) {
      EXPECT_EQ(Cajas(*host), std::vector<std::string>{Texto('M', 8)});
    }
  }
  doble.track_list.clear();
}

// ---- Identify ----

TEST_F(Transfer, IdentifyGivesTheConnectionsTextsWithoutAsking) {
  // Mind the order of the arguments: name, third text, second text, fourth text. The double's
  // texts[0] comes back in t2, texts[1] in t3 and texts[2] in t4.
  DString nombre, t3, t2, t4;
  EXPECT_TRUE(TCommGPS().Identify(nombre, t3, t2, t4));
  EXPECT_FALSE(Tiene(doble_.Calls(), "Identify"));
  EXPECT_STREQ(nombre.c_str(), "Double GPS 1.0");
  EXPECT_STREQ(t2.c_str(), "extra two");
  EXPECT_STREQ(t3.c_str(), "pilot three");
  EXPECT_STREQ(t4.c_str(), "four");
}

TEST_F(Transfer, IdentifyAsksTheDeviceWithoutAConnectionText) {
  // An empty text from the connection is what makes Identify ask the device; its answers then
  // replace all four texts. When the device's answer fails, its own error text goes to the box.
  doble_.device_text = "";
  DString nombre, t3, t2, t4;
  EXPECT_TRUE(TCommGPS().Identify(nombre, t3, t2, t4));
  EXPECT_TRUE(Tiene(doble_.Calls(), "Identify"));
  EXPECT_FALSE(doble_.identify_keep_trying.load());
  EXPECT_EQ(doble_.identify_operation.load(), 4);
  EXPECT_STREQ(nombre.c_str(), "ID name");
  EXPECT_STREQ(t2.c_str(), "ID two");
  EXPECT_STREQ(t3.c_str(), "ID three");
  EXPECT_STREQ(t4.c_str(), "ID four");
  doble_.identify_ok = false;
  EXPECT_FALSE(TCommGPS().Identify(nombre, t3, t2, t4));
  EXPECT_EQ(Cajas(host_).back(), "identify failed");
}

// ---- Fix wait and clock ----

std::vector<std::string> Textos_Progreso(DialogoHostDoble& host) {
  std::vector<std::string> r;
  for (auto const& c : host.Calls("refresh")) {
    if (r.empty() || r.back() != c.text) r.push_back(c.text);
  }
  return r;
}

TEST_F(Transfer, TheFixWaitShowsItsTextThenEnds) {
  // One letter for each reading: n has no fix, f fails and v has a fix. The wait goes on over the
  // first two and ends with the third, hence three reads.
  doble_.fixes = "nfv";
  EXPECT_TRUE(TCommGPS().Wait_GPS_Fix(0));
  EXPECT_EQ(doble_.fix_reads.load(), 3);
  std::vector<std::string> textos = Textos_Progreso(host_);
  EXPECT_TRUE(Tiene(textos, Texto('M', 50)));
  // After a failed reading its error is shown.
  EXPECT_TRUE(Tiene(textos, "no reading"));
  EXPECT_TRUE(host_.Calls("box").empty());
}

TEST_F(Transfer, AThrownReadingFailsLikeAnAnsweredOne) {
  // The count of reads shows where the wait ended. "ttfv" goes through two thrown readings and a
  // failed one and succeeds on the fourth; "xv" stops at its first, so the v after it is never
  // read.
  struct Caso {
    char const* fixes;
    bool ok;
    int reads;
    char const* shown;
    std::vector<std::string> boxes;
  } const casos[] = {
      // Tried again: the wait goes on, showing the reading's text.
      {"tv", true, 2, "thrown reading", {}},
      {"ttfv", true, 4, "thrown reading", {}},
      // Final: every reading after it would fail the same, so the wait ends with it.
      {"xv", false, 1, nullptr, {"port gone"}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.fixes);
    doble_.fixes = c.fixes;
    doble_.fix_reads = 0;
    doble_.Reset_Calls();
    DialogoHostDoble host;
    EXPECT_EQ(TCommGPS().Wait_GPS_Fix(0), c.ok);
    EXPECT_EQ(doble_.fix_reads.load(), c.reads);
    if (c.shown != nullptr) {
      EXPECT_TRUE(Tiene(Textos_Progreso(host), c.shown));
    }
    EXPECT_EQ(Cajas(host), c.boxes);
    // The device is released on both ways out, after a fix and after a final error.
    EXPECT_TRUE(Tiene(doble_.Calls(), "Disconnect"));
  }
}

TEST_F(Transfer, AFixWithNoticeTextsShowsTheNotice) {
  doble_.fixes = "av";
  EXPECT_TRUE(TCommGPS().Wait_GPS_Fix(0));
  bool visto = false;
  // The caption joins the reading's two notice texts. It is enough that one refresh showed it,
  // because the next reading may replace it.
  for (auto const& c : host_.Calls("refresh")) visto = visto || c.caption == "notice one notice two";
  EXPECT_TRUE(visto);
}

TEST_F(Transfer, TheNoticeIsCut) {
  doble_.fixes = "av";
  doble_.notice_18 = std::string(3000, 'x');
  EXPECT_TRUE(TCommGPS().Wait_GPS_Fix(0));
  size_t largo = 0;
  for (auto const& c : host_.Calls("refresh")) largo = std::max(largo, c.caption.size());
  // The notice goes in with 3000 characters and the longest caption comes out with 2010, so the
  // cut happens before the dialog gets it.
  EXPECT_EQ(largo, 2010u);
  doble_.notice_18 = "notice one ";
}

TEST(TransferThreads, ACancelEndsTheFixWait) {
  // Readings without a fix, and readings that fail by throwing.
  for (char const* fixes : {"n", "t"}) {
    SCOPED_TRACE(fixes);
    DialogoHostDoble host;
    ProtocoloDoble& doble = Doble();
    doble.connect = Fin::kBien;
    doble.operation = Fin::kBien;
    doble.needs_fix = true;
    doble.fixes = fixes;
    doble.fix_reads = 0;
    host.on_pump = [&] {
      // Waits for the third reading, so that the cancel hits a wait that is already repeating and
      // not its start. A script of one letter goes on giving that reading.
      if (doble.fix_reads > 2 && host.dialogo != nullptr) host.dialogo->Cancel();
    };
    EXPECT_FALSE(TCommGPS().Wait_GPS_Fix(0));
    EXPECT_EQ(Cajas(host), std::vector<std::string>{Texto('M', 8)});
  }
  Doble().fixes = "v";
}

TEST_F(Transfer, AProtocolWithoutFixTestAnswersAtOnce) {
  doble_.needs_fix = false;
  EXPECT_TRUE(TCommGPS().Wait_GPS_Fix(0));
  // No dialog and no connection: the answer comes from the protocol alone, before anything is
  // opened.
  EXPECT_TRUE(host_.Calls().empty());
  EXPECT_TRUE(doble_.Calls().empty());
}

TEST_F(Transfer, TheFixWaitAsksTheEntrysOwnProtocol) {
  // Entry 0 would wait for ever; entry 2's source needs no fix.
  doble_.fixes = "n";
  // Entry 0 is scripted to have no fix at all, so a wait that used the wrong entry's protocol
  // would not end. The second part counts the readings on each side: 2 on entry 2 and 0 on entry
  // 0.
  ProtocoloDoble& segundo = quorv_test::Doble2(2);
  segundo.needs_fix = false;
  EXPECT_TRUE(TCommGPS().Wait_GPS_Fix(2));
  EXPECT_TRUE(host_.Calls().empty());
  EXPECT_TRUE(doble_.Calls().empty());
  EXPECT_TRUE(segundo.Calls().empty());
  // With a fix test the wait runs on entry 2's protocol.
  segundo.needs_fix = true;
  segundo.fixes = "nv";
  EXPECT_TRUE(TCommGPS().Wait_GPS_Fix(2));
  EXPECT_EQ(segundo.fix_reads.load(), 2);
  EXPECT_EQ(doble_.fix_reads.load(), 0);
}

TEST_F(Transfer, TheClockIsNeverSet) {
  doble_.fixes = "v";
  // False even with a fix, because the clock is left as it was; the box gives the GPS time
  // instead.
  EXPECT_FALSE(TCommGPS().Set_Clock_From_GPS());
  ASSERT_EQ(Cajas(host_).size(), 1u);
  std::string esperado = "The system clock is not set here. GPS time (UTC): 05-MAR-2024 14:07:09";
  EXPECT_EQ(Cajas(host_)[0], esperado);
  EXPECT_TRUE(Tiene(doble_.Calls(), "Pregunta_Datos_Actual:0"));
  // Takes over from host_, so that only the second call's box is compared. Without a fix there is
  // no time to show and the text is another one.
  DialogoHostDoble host2;
  doble_.fixes = "n";
  doble_.fix_reads = 0;
  EXPECT_FALSE(TCommGPS().Set_Clock_From_GPS());
  EXPECT_EQ(Cajas(host2), std::vector<std::string>{Texto('M', 49)});
}

// ---- Fix wait and clock with the NMEA protocol on a line ----

// gpsbabel's NMEA of the fixture: two points without a fix (quality 0, RMC "V"), then two with one.
std::vector<std::string> Nmea_Gpsbabel() {
  std::string salida = quorv_test::TempDir() + "/fix_wait.nmea";
  // Both paths are quoted for the shell. The result has 12 lines, three sentences for each of the
  // four points, and the callers cut it by those positions.
  std::string orden = std::string("gpsbabel -t -i gpx -f '") + QUORV_FIXTURES_DIR + "/gps/fix_wait.gpx' -o nmea -F '" +
                      salida + "'";
  EXPECT_EQ(quorv_test::RunCommand(orden), 0) << "gpsbabel: " << orden;
  std::vector<std::string> r;
  std::ifstream f(salida);
  std::string l;
  while (std::getline(f, l)) {
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
    // Line ends are stripped and put back, so that each sentence ends in exactly one CR LF
    // whatever the file had. Empty lines are dropped, as they would shift the groups of three.
    if (!l.empty()) r.push_back(l + "\r\n");
  }
  return r;
}

// A receiver on a socat pair that replays sentences, again and again, until the test ends; entry 0
// reads it with the engine's NMEA protocol.
class ReceptorNmea {
 public:
  static constexpr int kCom = 9;
  explicit ReceptorNmea(std::vector<std::string> lineas) : par_(kCom), lineas_(std::move(lineas)) {}
  ~ReceptorNmea() {
    // The thread writes to par_ and reads lineas_, so it has to be joined before the members are
    // destroyed. It may take one pause of 200 ms to see the flag.
    fin_ = true;
    if (hilo_.joinable()) hilo_.join();
  }
  bool Start() {
    // The pair must be up before entry 0 points to its port. The protocol list is shared by all
    // tests, so the NMEA protocol is added only if it is not there yet.
    if (!par_.Start()) return false;
    if (Protocol_List().Find_By_Name("NMEA") < 0) Protocol_List().Add(new TProtocoloNMEA());
    TConfigPuertos& puertos = TConfig::Global().Puertos;
    TConfigPuerto e = puertos.Get_Port(0);
    // The pair is numbered from 1 and port ids from 0, so number 9 is id 8.
    e.Port_Id = kCom - 1;
    e.Last_Detected_Port = kCom - 1;
    e.Protocol_Name = "NMEA";
    e.Speed = 4800;
    e.Aux_In_Port = -2;
    e.Out_Port = -2;
    puertos.Set_Port(0, e);
    hilo_ = std::thread([this] {
      // One cycle of sentences (RMC, GGA, GSA) at a time, then a pause, as a receiver sends its
      // second's burst: a line that never pauses would hold the port's reads to their byte limit.
      while (!fin_) {
        // Goes from group to group in steps of three. Six lines make two bursts and 400 ms per
        // round; the inner loop stops at the end if the last group is short.
        for (std::size_t i = 0; i < lineas_.size() && !fin_; i += 3) {
          std::string ciclo;
          for (std::size_t j = i; j < i + 3 && j < lineas_.size(); ++j) ciclo += lineas_[j];
          par_.Escribe_Par(ciclo);
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
      }
    });
    return true;
  }

 private:
  quorv_test::ParSocat par_;
  std::vector<std::string> lineas_;
  std::thread hilo_;
  std::atomic<bool> fin_{false};
};

// Takes the lines from desde up to but not including hasta, which must not be greater than
// v.size(). With 12 lines, 0 to 6 are the two points without a fix and 6 to 12 the two with one.
std::vector<std::string> Parte(std::vector<std::string> const& v, std::size_t desde, std::size_t hasta) {
  return std::vector<std::string>(v.begin() + static_cast<long>(desde), v.begin() + static_cast<long>(hasta));
}

TEST(FixWaitNmeaThreads, TheWaitShowsItsTextThenEndsOnAFix) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  std::vector<std::string> nmea = Nmea_Gpsbabel();
  ASSERT_EQ(nmea.size(), 12u);
  ReceptorNmea rx(nmea);
  ASSERT_TRUE(rx.Start());
  DialogoHostDoble host;
  EXPECT_TRUE(TCommGPS().Wait_GPS_Fix(0)) << ::testing::PrintToString(Cajas(host));
  // The replay begins with the points that have no fix, so the waiting text has to appear before
  // the wait ends.
  EXPECT_TRUE(Tiene(Textos_Progreso(host), Texto('M', 50)));
  EXPECT_TRUE(Cajas(host).empty());
}

TEST(FixWaitNmeaThreads, ACancelEndsTheWaitWithoutAFix) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  ReceptorNmea rx(Parte(Nmea_Gpsbabel(), 0, 6));
  ASSERT_TRUE(rx.Start());
  DialogoHostDoble host;
  auto inicio = std::chrono::steady_clock::now();
  host.on_pump = [&] {
    // The cancel comes after 1.5 s, more than three rounds of the 400 ms replay, so several
    // readings without a fix have gone by.
    if (std::chrono::steady_clock::now() - inicio > std::chrono::milliseconds(1500) && host.dialogo != nullptr) {
      host.dialogo->Cancel();
    }
  };
  EXPECT_FALSE(TCommGPS().Wait_GPS_Fix(0));
  EXPECT_EQ(Cajas(host), std::vector<std::string>{Texto('M', 8)});
}

TEST(FixWaitNmeaThreads, TheClockStepWithAndWithoutAFix) {
  ASSERT_TRUE(quorv_test::HavePeer("gpsbabel")) << "peer tool missing: gpsbabel";
  std::vector<std::string> nmea = Nmea_Gpsbabel();
  {
    ReceptorNmea rx(Parte(nmea, 6, 12));
    ASSERT_TRUE(rx.Start());
    DialogoHostDoble host;
    EXPECT_FALSE(TCommGPS().Set_Clock_From_GPS());
    ASSERT_EQ(Cajas(host).size(), 1u);
    // The last digit of the seconds is left open, because the reading may fall on either of the
    // two points with a fix.
    EXPECT_EQ(Cajas(host)[0].rfind("The system clock is not set here. GPS time (UTC): 05-MAR-2024 14:07:0", 0), 0u)
        << Cajas(host)[0];
  }
  {
    ReceptorNmea rx(Parte(nmea, 0, 6));
    ASSERT_TRUE(rx.Start());
    DialogoHostDoble host;
    EXPECT_FALSE(TCommGPS().Set_Clock_From_GPS());
    EXPECT_EQ(Cajas(host), std::vector<std::string>{Texto('M', 49)});
  }
}

// ---- Synchronous calls ----

struct Llamada {
  // Atomic because a worker asks for the call while another thread runs it, and the test reads the
  // result afterwards.
  std::atomic<uint32_t> hilo{0};
  std::atomic<bool> corrida{false};
};
// Stores the thread before setting corrida, so whoever sees corrida true also finds the right
// thread.
void Anota_Hilo(void* p) {
  auto* l = static_cast<Llamada*>(p);
  l->hilo = plat::CurrentThreadId();
  l->corrida = true;
}

TEST(TransferThreads, AWorkersCallRunsOnTheUIThread) {
  DialogoHostDoble host;
  ProtocoloDoble& doble = Doble();
  doble.connect = Fin::kBien;
  doble.operation = Fin::kBien;
  Llamada llamada;
  std::atomic<bool> respuesta{false};
  // The request is made from the worker and has to be run by the thread that called
  // Run_Comm_Operation, which is the test's own; the dialog was shown on that thread too.
  doble.during = [&](TEventoGPS* post, TCancelFlag) { respuesta = Call_On_UI_Thread(post, &Anota_Hilo, &llamada); };
  TBalizas balizas;
  EXPECT_TRUE(Run_Comm_Operation(nullptr, 1, &balizas, 0));
  EXPECT_TRUE(respuesta.load());
  EXPECT_EQ(llamada.hilo.load(), plat::CurrentThreadId());
  ASSERT_FALSE(host.Calls("show").empty());
  EXPECT_EQ(host.Calls("show")[0].thread, plat::CurrentThreadId());
  doble.during = nullptr;
}

TEST(TransferThreads, ARequestGivenUpIsNeverRun) {
  DialogoHostDoble host;
  ProtocoloDoble& doble = Doble();
  doble.connect = Fin::kBien;
  doble.operation = Fin::kBien;
  auto llamada = std::make_unique<Llamada>();
  std::atomic<int> respuesta{-1};
  doble.during = [&](TEventoGPS* post, TCancelFlag) {
    // Holds up the pump for 6 s, and the 100 ms give it time to get there. The worker's call then
    // finds nobody to serve it and has to give up before the pump comes back.
    host.block_pump_ms = 6000;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    respuesta = Call_On_UI_Thread(post, &Anota_Hilo, llamada.get()) ? 1 : 0;
  };
  TBalizas balizas;
  EXPECT_TRUE(Run_Comm_Operation(nullptr, 1, &balizas, 0));
  EXPECT_EQ(respuesta.load(), 0);
  // The pump runs again after the worker gave up. The request must be dropped then, since its
  // caller no longer waits and its data may be gone.
  EXPECT_FALSE(llamada->corrida.load());
  doble.during = nullptr;
}

// ---- Track name ----

TEST(TrackName, TheAnswersOfTheQuestion) {
  TVolGPS track;
  track.nom = "\\data\\tracks\\flight 1.trk";
  struct Caso {
    bool ok;
    bool option1;
    bool answer;
    std::string name;
  };
  // The first option gives the fixed name, the second the file's name without folder and
  // extension: "\data\tracks\flight 1.trk" becomes "flight 1". A declined question leaves the name
  // as it was.
  for (Caso const& c : {Caso{true, true, true, "ACTIVE LOG"}, Caso{true, false, true, "flight 1"},
                        Caso{false, true, false, "before"}}) {
    DialogoHostDoble host;
    host.name_ok = c.ok;
    host.name_option1 = c.option1;
    DString nombre = "before";
    EXPECT_EQ(Pregunta_Nombre_Track(track, nombre), c.answer);
    EXPECT_EQ(std::string(nombre.c_str()), c.name);
    ASSERT_EQ(host.Calls("name").size(), 1u);
    EXPECT_EQ(host.Calls("name")[0].caption, Sin_Amp('E', 1));
    EXPECT_EQ(host.Calls("name")[0].text,
              Sin_Amp('I', 218) + "|" + Sin_Amp('I', 219) + "=0|" + Sin_Amp('I', 220) + "=1");
  }
  // Headless: cancelled.
  DString nombre;
  EXPECT_FALSE(Pregunta_Nombre_Track(track, nombre));
  // An installed question replaces the host's; null puts the host's back.
  Set_Track_Name_Question([](bool& active_log) {
    // The question returns whether it was accepted and gives the choice through its parameter:
    // true stands for the first option.
    active_log = true;
    return true;
  });
  EXPECT_TRUE(Pregunta_Nombre_Track(track, nombre));
  EXPECT_STREQ(nombre.c_str(), "ACTIVE LOG");
  Set_Track_Name_Question(nullptr);
  EXPECT_FALSE(Pregunta_Nombre_Track(track, nombre));
}

// ---- Search ----

TEST(PortSearchBytes, NmeaAndSirfAreToldApart) {
  // Exactly 40 bytes, the size at which this sample is recognised. The second row drops the "$",
  // which also leaves it one byte short.
  std::string nmea40 = "$GPGGA,1,2,3,4,5,6,7,8,9,10,11,12,1314\r\n";
  ASSERT_EQ(nmea40.size(), 40u);
  std::string sirf20(20, 'x');
  sirf20[0] = static_cast<char>(0xA0);
  sirf20[1] = static_cast<char>(0xA2);
  sirf20[5] = static_cast<char>(0x80);
  // The fourth byte with its high bit set, after A0, A2 and 80. Changing it to 'x' leaves three,
  // and the same 20 bytes are no longer taken for Sirf.
  sirf20[6] = static_cast<char>(0xFF);
  std::string sirf_tres = sirf20;
  sirf_tres[6] = 'x';
  std::string nmea_altos = nmea40;
  // Puts high bytes in positions 10 to 20, eleven in all. The sentence still begins with "$GPGGA"
  // and is refused because of them.
  for (int i = 10; i < 21; ++i) nmea_altos[i] = static_cast<char>(0x90);
  struct Caso {
    std::string bytes;
    char const* kind;
  };
  std::vector<Caso> casos = {
      {nmea40, "NMEA"},
      {nmea40.substr(1), nullptr},
      {nmea_altos, nullptr},
      {sirf20, "Sirf"},
      {sirf20.substr(0, 19), nullptr},
      {sirf_tres, nullptr},
      {std::string(40, 'x'), nullptr},
  };
  for (Caso const& c : casos) {
    char const* r = Classify_Search_Bytes(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    EXPECT_STREQ(r == nullptr ? "none" : r, c.kind == nullptr ? "none" : c.kind) << c.bytes.size();
  }
}

std::string Sirf_Bytes() {
  // Message frames of a receiver at its binary speed: start bytes, a zero in the length, payload.
  std::string const trama("\xA0\xA2\x00\x29\x02\x81\x90\xC3\xB0\xB3", 10);
  std::string s;
  // Ten frames make 100 bytes. Seven of each frame's ten have the high bit set, well over the four
  // in the sample of the classifying test. The frame is built with its length given, because the
  // zero in it would otherwise end the string.
  for (int i = 0; i < 10; ++i) s += trama;
  return s;
}

TEST(PortSearch, NmeaInTheFirstSessionIsFound) {
  DialogoHostDoble host;
  quorv_test::Bloquea_Puertos_Salvo({3});
  quorv_test::DispositivoPty pty(3, "$GPGGA,120000,4230.000,N,00130.000,E,1,05,1.5,1000,M,,,,*00\r\n", 1);
  ASSERT_TRUE(pty.Start());
  // Values that the search cannot give, so that a result left unwritten shows.
  int32_t port = -9, baud = 0;
  DString protocol, text;
  EXPECT_TRUE(TCommGPS().Search_GPS(port, protocol, baud, text));
  // The result is an id counted from 0: the device on port 3 is found as 2.
  EXPECT_EQ(port, 2);
  EXPECT_STREQ(protocol.c_str(), "NMEA");
  EXPECT_EQ(baud, 4800);
}

TEST(PortSearch, SirfInTheSecondSessionIsFoundAt9600) {
  DialogoHostDoble host;
  quorv_test::Bloquea_Puertos_Salvo({3});
  // Silent in its first session and sending in its second. Each speed opens the port anew, so the
  // second session is the one at 9600.
  quorv_test::DispositivoPty pty(3, Sirf_Bytes(), 2);
  ASSERT_TRUE(pty.Start());
  int32_t port = -9, baud = 0;
  DString protocol, text;
  EXPECT_TRUE(TCommGPS().Search_GPS(port, protocol, baud, text));
  EXPECT_EQ(port, 2);
  EXPECT_STREQ(protocol.c_str(), "Sirf");
  EXPECT_EQ(baud, 9600);
}

TEST(PortSearch, NoDeviceTriesEveryPortAndSpeedTwice) {
  DialogoHostDoble host;
  quorv_test::Bloquea_Puertos_Salvo({3});
  quorv_test::DispositivoPty pty(3);
  ASSERT_TRUE(pty.Start());
  int32_t port = -9, baud = -9;
  DString protocol = "none", text;
  EXPECT_FALSE(TCommGPS().Search_GPS(port, protocol, baud, text));
  // A search that finds nothing leaves the port and speed as the caller had them and writes only
  // the text.
  EXPECT_EQ(port, -9);
  EXPECT_EQ(baud, -9);
  EXPECT_STREQ(text.c_str(), Texto('M', 62).c_str());
  // Builds the progress line as the dialog shows it: the language's text with the port, two spaces
  // and the speed.
  auto Estado = [](int n, int speed) {
    DString t;
    t.Dsprintf(TIdiomaDefGPS::Formato('M', 12, "sd", "Searching GPS in %s%d"), "COM", n);
    return std::string(t.c_str()) + "  " + std::to_string(speed);
  };
  std::vector<std::string> esperado;
  for (int pasada = 0; pasada < 2; ++pasada) {
    for (int n = 0; n <= 10; ++n) {
      esperado.push_back(Estado(n, 4800));
      // Port 3 is the only one that opens, so it alone goes through all three speeds; the others
      // are given up after 4800. That makes 11 + 2 = 13 lines in a pass and 26 in all.
      if (n == 3) {
        esperado.push_back(Estado(n, 9600));
        esperado.push_back(Estado(n, 19200));
      }
    }
  }
  std::vector<std::string> vistos;
  for (std::string const& t : Textos_Progreso(host)) {
    // Keeps the lines that begin like a search line, by their first 8 characters, and so leaves
    // out other texts the dialog showed.
    if (t.rfind(Estado(0, 0).substr(0, 8), 0) == 0) vistos.push_back(t);
  }
  EXPECT_EQ(vistos, esperado);
  // Three sessions per pass on the silent device.
  EXPECT_EQ(pty.Sessions(), 6);
}

TEST(PortSearch, SearchAndStoreReplacesTheEntry) {
  DialogoHostDoble host;
  // Entry 1 starts with port id 7 and the double's protocol, so the search has something to
  // replace.
  Doble(1, 7, 4800);
  quorv_test::Bloquea_Puertos_Salvo({3});
  quorv_test::DispositivoPty pty(3, Sirf_Bytes(), 1);
  ASSERT_TRUE(pty.Start());
  DString text;
  EXPECT_TRUE(TCommGPS().Search_And_Store_GPS(1, text));
  // The user reads the port's number, 3, while the entry stores its id, 2.
  EXPECT_EQ(std::string(text.c_str()), Texto('M', 61) + "3");
  // Reads the entry through a second object built on the configuration, so the check sees what was
  // stored there and not what the search still holds. The speed is 4800 because the device sends
  // in its first session.
  TConfigPuertos leidas(&TConfig::Global());
  TConfigPuerto e = leidas.Get_Port(1);
  EXPECT_EQ(e.Port_Id, 2);
  EXPECT_EQ(e.Speed, 4800);
  EXPECT_STREQ(e.Protocol_Name.c_str(), "Sirf");
}

}  // namespace
