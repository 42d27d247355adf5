/*
 * Checks what a protocol gets from the base class alone, by way of two small subclasses. One fills
 * in just the abstract members, so that the default answers show. The other plays back a script in
 * Identify, so that the calls made by the base ConectaP and its handling of failures can be
 * counted. No port is opened here, so the results do not depend on any device. The last test
 * covers the message queue of TEventoGPS through a double that collects what is posted.
 */
#include "engine/gps/protocolo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/puerto_com.h"
#include "engine/tracks/vol_gps.h"
#include "tests/gps/evento_gps_doble.h"
#include "tests/support/test_env.h"

namespace {

// Only what the base leaves abstract.
class ProtocoloBase : public TProtocolo {
 public:
  using TProtocolo::TProtocolo;
  // These two overrides just make the class concrete; no test here checks their values.
  int32_t Forced_Baud_Rate(TPuertoCom&, int32_t) override { return -1; }
  bool Capability_45() override { return false; }
};

// Identify answers from a script: 'k' succeeds without a name, 'n' succeeds with a name, 'r' fails
// retryable, 'x' fails not retryable, 't' throws a retryable record. Past the script it succeeds.
class ProtocoloGuion : public ProtocoloBase {
 public:
  // cancel_tras counts calls from 0, and with the defaults no flag is ever raised. The flag
  // belongs to the caller and must outlive this object, which keeps only its address.
  ProtocoloGuion(std::string guion, std::atomic<int32_t>* cancel_en = nullptr, int32_t cancel_tras = -1)
      : ProtocoloBase("Guion", "GUI"), guion_(std::move(guion)), cancel_en_(cancel_en),
        cancel_tras_(cancel_tras) {}
  bool Identify(TEventoGPS*, DString& device_name, TPuertoCom&, int32_t&, TCancelFlag, bool, DString*[3],
                int32_t, TErrorPr& error) override {
    // The index is taken before the count goes up and is put into Detail, so a test can tell which
    // of several failures ConectaP handed back.
    int32_t i = llamadas++;
    // The flag goes up during the call, which still gives its scripted answer. ConectaP can
    // therefore notice the cancel only after this attempt.
    if (cancel_en_ != nullptr && i == cancel_tras_) cancel_en_->store(1);
    char c = i < static_cast<int32_t>(guion_.size()) ? guion_[i] : 'k';
    switch (c) {
      case 'n': device_name = "Device"; return true;
      case 'r': error = TErrorPr(true, "retry", std::to_string(i).c_str()); return false;
      case 'x': error = TErrorPr(false, "fatal", std::to_string(i).c_str()); return false;
      // Throw_New leaves by exception, so control does not fall into the default case.
      case 't': TErrorPr::Throw_New(true, "thrown", std::to_string(i).c_str());
      default: return true;
    }
  }
  int32_t llamadas = 0;

 private:
  std::string guion_;
  std::atomic<int32_t>* cancel_en_;
  int32_t cancel_tras_;
};

void Espera_NOP(std::function<void()> llamada, char const* nombre) {
  try {
    llamada();
    // Reached only when the call returns normally. An exception of another type is not caught here
    // and fails the test through the framework.
    ADD_FAILURE() << nombre << " did not throw";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Message.c_str(), "NOP") << nombre;
    EXPECT_TRUE(e.Detail.IsEmpty()) << nombre;
    EXPECT_FALSE(e.Retryable) << nombre;
  }
}

TEST(TProtocolo, BaseSlotsAnswerAsTheTable) {
  ProtocoloBase p("Proto", nullptr);
  EXPECT_STREQ(p.Short_Name.c_str(), "XXX");
  EXPECT_STREQ(ProtocoloBase("Proto", "").Short_Name.c_str(), "XXX");
  EXPECT_STREQ(ProtocoloBase("Proto", "PR").Short_Name.c_str(), "PR");
  TPuertoCom port;

  struct Fila {
    char const* nombre;
    // Calls through a pointer to a virtual member are still dispatched on the object, so a row
    // gives the answer of the concrete class and not just that of TProtocolo.
    bool (TProtocolo::*consulta)();
    bool esperado;
  };
  Fila const filas[] = {
      {"Capability_23", &TProtocolo::Capability_23, false},
      {"Uses_Serial_Port", &TProtocolo::Uses_Serial_Port, true},
      {"Capability_26", &TProtocolo::Capability_26, true},
      {"Can_Identify", &TProtocolo::Can_Identify, false},
      {"Has_Real_Time", &TProtocolo::Has_Real_Time, false},
      {"Can_Download_Tracks", &TProtocolo::Can_Download_Tracks, false},
      {"Can_Upload_Tracks", &TProtocolo::Can_Upload_Tracks, false},
      {"Can_Upload_Waypoints", &TProtocolo::Can_Upload_Waypoints, false},
      {"Can_Download_Waypoints", &TProtocolo::Can_Download_Waypoints, false},
      {"Can_Delete_Tracks", &TProtocolo::Can_Delete_Tracks, false},
      {"Can_Delete_Waypoints", &TProtocolo::Can_Delete_Waypoints, false},
      {"Can_Delete_Routes", &TProtocolo::Can_Delete_Routes, false},
      {"Capability_36", &TProtocolo::Capability_36, false},
      {"Can_Turn_Off", &TProtocolo::Can_Turn_Off, false},
      {"Can_Upload_Routes", &TProtocolo::Can_Upload_Routes, false},
      {"Can_Download_Routes", &TProtocolo::Can_Download_Routes, false},
      {"Can_Send_Waypoint", &TProtocolo::Can_Send_Waypoint, false},
      {"Capability_41", &TProtocolo::Capability_41, false},
      {"Can_Read_Time", &TProtocolo::Can_Read_Time, false},
      {"Needs_Fix_Test", &TProtocolo::Needs_Fix_Test, true},
      {"Admits_USB", &TProtocolo::Admits_USB, false},
      {"Route_Upload_Flag", &TProtocolo::Route_Upload_Flag, true},
      {"Capability_54", &TProtocolo::Capability_54, false},
  };
  for (Fila const& f : filas) EXPECT_EQ((p.*f.consulta)(), f.esperado) << f.nombre;
  EXPECT_EQ(p.Get_Max_Read_Failures(), -1);

  // Can_Read_Time follows Has_Real_Time of the concrete protocol.
  struct ConTiempoReal : ProtocoloBase {
    using ProtocoloBase::ProtocoloBase;
    // This override is the only difference from p, whose Can_Read_Time is false in the table. The
    // answer turns true only because the base asks the virtual method instead of returning a
    // constant.
    bool Has_Real_Time() override { return true; }
  } tiempo_real("TR");
  EXPECT_TRUE(tiempo_real.Can_Read_Time());

  // The text has a known content so that a write by the two calls that return false would show.
  // The same variable then receives the names.
  DString texto("untouched");
  EXPECT_FALSE(p.Get_Operation_Instructions(1, texto));
  EXPECT_FALSE(p.Get_Operation_Warning(1, texto));
  EXPECT_STREQ(texto.c_str(), "untouched");
  p.Get_Name(texto);
  EXPECT_STREQ(texto.c_str(), "Proto");
  p.Get_Short_Name(texto);
  EXPECT_STREQ(texto.c_str(), "XXX");
  p.Get_Source_Name(texto);
  EXPECT_STREQ(texto.c_str(), "XXX");

  // Both start as true, so finding false proves that the base writes them. Get_Baud_Rates below is
  // the opposite case: the list, the default and the text must all come back unchanged.
  bool f1 = true, f2 = true;
  p.Get_NMEA_Flags(f1, f2);
  EXPECT_FALSE(f1);
  EXPECT_FALSE(f2);

  std::vector<int32_t> speeds{9600};
  int32_t defecto = 77;
  texto = "t";
  p.Get_Baud_Rates(speeds, defecto, texto);
  EXPECT_EQ(speeds, std::vector<int32_t>{9600});
  EXPECT_EQ(defecto, 77);
  EXPECT_STREQ(texto.c_str(), "t");

  TVectorTracksDisp lista;
  // Two entries go in so that the zero count afterwards shows that the base empties the list it is
  // handed.
  lista.Insert(new TTracksDisp("one", 1));
  lista.Insert(new TTracksDisp("two", 2));
  p.Get_Track_List(nullptr, lista);
  EXPECT_EQ(lista.Count(), 0);

  DString nombre;
  int32_t producto = 0;
  TErrorPr error;
  EXPECT_TRUE(p.Identify(nullptr, nombre, port, producto, nullptr, true, nullptr, 0, error));
  // The base reports success with this placeholder. As it is not empty, it also counts as a name,
  // which is what ends the keep-trying loop of ConectaP.
  EXPECT_STREQ(nombre.c_str(), "!!!!");

  TDatosGPSActual fix;
  TListaDatosGPS fixes;
  EXPECT_FALSE(p.Envia_Punto(port, fix, 0));
  EXPECT_FALSE(p.Pregunta_Datos_Actual(fixes, port, nullptr, 0, error, 0));
  EXPECT_EQ(fixes.Count(), 1);

  TBaliza baliza;
  TBalizas balizas;
  TListaVolGPS tracks(1, 1, true);
  // These two slots throw, while the ones below do nothing, so a caller that skips the capability
  // check gets an error here and silence there.
  Espera_NOP([&] { p.Download_Tracks(nullptr, tracks, port, nullptr, false, nullptr); }, "Download_Tracks");
  Espera_NOP([&] { p.Send_Waypoint(port, baliza); }, "Send_Waypoint");
  // The empty slots leave what they are handed alone.
  p.Upload_Waypoints(nullptr, balizas, port, nullptr);
  p.Download_Waypoints(nullptr, balizas, port, nullptr);
  p.Upload_Tracks(nullptr, tracks, port, nullptr);
  p.Upload_Routes(nullptr, balizas, port, nullptr);
  VectorP<TBalizasBase> rutas(1, 1, true);
  p.Download_Routes(nullptr, rutas, port, nullptr);
  EXPECT_EQ(rutas.Count(), 0);
  EXPECT_EQ(tracks.Count(), 0);
  p.Operation_11();
  p.Turn_Off_Device(port);
  p.Operation_13(1, port);
  p.Delete_Tracks(port);
  p.Delete_Waypoints(port);
  p.Delete_Routes(port);
  p.Operation_21(port, 1, nullptr, nullptr);
  p.Operation_22(port, 1, nullptr, nullptr);
  p.Disconnect(port);
  EXPECT_FALSE(port.Is_Open());
}

}  // namespace

namespace {

// One row is one run of ConectaP against a script. The message and detail are compared only when
// ok is false, which is why rows that succeed may hold null pointers.
struct CasoConecta {
  char const* nombre;
  char const* guion;
  bool keep_trying;
  int32_t cancel_tras;  // call index at which the cancel flag goes up, -1 never
  bool ok;
  int32_t llamadas;
  char const* mensaje;  // expected error message when it fails
  char const* detalle;
};

TEST(TProtocolo, BaseConectaPCountsFailures) {
  // Kept in a string of its own because the table stores only character pointers, which must stay
  // valid through the whole loop.
  std::string texto8 = TIdiomaDefGPS::Texto('M', 8).c_str();
  // Five failures in a row end the connection, and any success sets the count back to zero. In
  // "rrrrkrrrrn" four failures, a success and four more never reach five, so the tenth call gives
  // the name. While trying on, a success without a name does not end the loop. In the cancel row
  // the flag goes up in the call with index 2, hence three calls.
  CasoConecta const casos[] = {
      {"five retryable in a row", "rrrrr", true, -1, false, 5, "retry", "4"},
      {"not retryable at once", "rx", true, -1, false, 2, "fatal", "1"},
      {"success resets the count", "rrrrkrrrrn", true, -1, true, 10, nullptr, nullptr},
      {"thrown counts as a failure", "rrrrt", true, -1, false, 5, "thrown", "4"},
      {"thrown then success", "ttttn", true, -1, true, 5, nullptr, nullptr},
      {"without keep-trying one success ends", "k", false, -1, true, 1, nullptr, nullptr},
      {"a name ends the loop", "kkn", true, -1, true, 3, nullptr, nullptr},
      {"cancel gives text 8", "kkkkkkkk", true, 2, false, 3, texto8.c_str(), ""},
  };
  for (CasoConecta const& c : casos) {
    std::atomic<int32_t> stop{0};
    ProtocoloGuion p(c.guion, &stop, c.cancel_tras);
    TPuertoCom port;
    DString nombre;
    int32_t producto = 0;
    TErrorPr error;
    // The same flag goes to the script, which raises it, and to ConectaP, which has to notice it.
    bool ok = p.ConectaP(nullptr, port, nombre, &stop, producto, 14, nullptr, c.keep_trying, error);
    EXPECT_EQ(ok, c.ok) << c.nombre;
    EXPECT_EQ(p.llamadas, c.llamadas) << c.nombre;
    if (!c.ok) {
      EXPECT_STREQ(error.Message.c_str(), c.mensaje) << c.nombre;
      EXPECT_STREQ(error.Detail.c_str(), c.detalle) << c.nombre;
      // Has effect only in the cancel row, where the error must not be retryable. In the others
      // cancel_tras is -1 and the condition is false from the start.
      EXPECT_FALSE(error.Retryable && c.cancel_tras >= 0) << c.nombre;
    }
  }
}

TEST(TProtocolo, FurtherTextsAreCopies) {
  ProtocoloBase p("Proto", "P");
  p.Set_Further_Text(1, "line");
  EXPECT_STREQ(p.Further_Text(1).c_str(), "line");
  // An index that was never set reads as an empty text, and so does index 3.
  EXPECT_TRUE(p.Further_Text(0).IsEmpty());
  EXPECT_TRUE(p.Further_Text(3).IsEmpty());
}

TEST(TEventoGPS, PostOnceWhileWaiting) {
  quorv_test::EventoGPSDoble evento;
  evento.Post_Once(5697, 1, 0);
  // Dropped, because a message with the same number is still waiting, even though its parameter
  // differs. Post does not look at the queue, so the one with 3 is added, and 5202 is another
  // number and goes in too.
  evento.Post_Once(5697, 2, 0);
  evento.Post(5697, 3, 0);
  evento.Post_Once(5202, 4, 0);
  std::vector<quorv_test::MensajeGPS> m = evento.Take_All();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].w_param, 1u);
  EXPECT_EQ(m[1].w_param, 3u);
  EXPECT_EQ(m[2].message, 5202u);
  // Take_All has emptied the queue, so the same number is accepted again.
  evento.Post_Once(5697, 5, 0);
  EXPECT_EQ(evento.Take_All().size(), 1u);
}

}  // namespace
