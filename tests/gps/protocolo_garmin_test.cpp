/*
 * Checks Garmin serial framing, receiving and sending over a socat line whose far end the test
 * holds. Par opens the engine's port on one end and plays the other from its own thread, either
 * writing a timed script or answering the frames the engine sends. Trama builds the peer's frames
 * with the engine's own Frame, so the literal bytes in ExactBytes anchor the other tests. The peer
 * thread records arrivals without a lock, so a test calls Espera before it reads them.
 */
#include "engine/gps/protocolo_garmin.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/gps/puerto_com.h"
#include "tests/gps/par_socat.h"

namespace {

using quorv_test::ParSocat;
using Bytes = std::vector<uint8_t>;
using Reloj = std::chrono::steady_clock;

constexpr int kCom = 11;
// Ports are opened by an id that counts from zero, so COM11 is id 10.
constexpr int32_t kId = kCom - 1;
// Milliseconds. The detail texts expected in SilenceIsNoResponse end with this number, so they
// change together.
constexpr int32_t kTimeout = 300;

std::string S(Bytes const& b) { return std::string(b.begin(), b.end()); }
Bytes B(std::string const& s) { return Bytes(s.begin(), s.end()); }

TEST(GarminFrame, ExactBytes) {
  // A frame is 0x10, id, size, data, checksum, 0x10, 0x03, with a 0x10 between the opening byte
  // and the closing pair sent twice. The checksum brings the sum of id, size and data to zero
  // modulo 256. For the ACK of 254, 0x06 + 0x02 + 0xFE + 0x00 = 0x106, and 0x100 - 0x06 = 0xFA.
  struct Caso {
    char const* nombre;
    TPaqueteRx paquete;
    Bytes trama;
  } const casos[] = {
      {"ACK of 254", TPaqueteRx(6, static_cast<uint16_t>(254)), {0x10, 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x10, 0x03}},
      // 0x0A + 0x01 + 0xE5 = 0xF0: the checksum is 0x10.
      {"checksum 0x10", TPaqueteRx(10, Bytes{0xE5}.data(), 1), {0x10, 0x0A, 0x01, 0xE5, 0x10, 0x10, 0x10, 0x03}},
      {"data 0x10", TPaqueteRx(10, static_cast<uint16_t>(0x1010)),
       {0x10, 0x0A, 0x02, 0x10, 0x10, 0x10, 0x10, 0xD4, 0x10, 0x03}},
      {"size 0x10", TPaqueteRx(34, Bytes(16, 0).data(), 16),
       {0x10, 0x22, 0x10, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xCE, 0x10, 0x03}},
      {"no data", TPaqueteRx(254, nullptr, 0), {0x10, 0xFE, 0x00, 0x02, 0x10, 0x03}},
      {"high byte of the id does not travel", TPaqueteRx(0x0106, static_cast<uint16_t>(254)),
       {0x10, 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x10, 0x03}},
  };
  for (auto const& k : casos) {
    Bytes t = TProtocoloGarmin::Frame(k.paquete);
    EXPECT_EQ(t, k.trama) << k.nombre;
    // Unstuffed it is n + 6 bytes.
    size_t dobles = 0;
    // Starts after the opening DLE. Stepping over the second byte of a pair makes a run of four
    // 0x10 count as two: the "data 0x10" frame has 10 bytes, less 2 doubles is 8, which is 2 data
    // bytes plus 6.
    for (size_t i = 1; i + 2 < t.size(); ++i) {
      if (t[i] == 0x10 && t[i + 1] == 0x10) {
        ++dobles;
        ++i;
      }
    }
    EXPECT_EQ(t.size() - dobles, k.paquete.Data.size() + 6) << k.nombre;
  }
}

TEST(GarminFrame, PacketRecordAndTexts) {
  TPaqueteRx a(6, static_cast<uint16_t>(0x1234));
  // The 16-bit constructor stores its value low byte first.
  EXPECT_EQ(a.Data, (Bytes{0x34, 0x12}));
  TPaqueteRx b = a;
  EXPECT_EQ(a, b);
  b.Data[1] = 0;
  EXPECT_NE(a, b);
  EXPECT_NE(a, TPaqueteRx(7, static_cast<uint16_t>(0x1234)));
  EXPECT_NE(a, TPaqueteRx(6, Bytes{0x34}.data(), 1));
  EXPECT_STREQ(TProtocoloGarmin::Pid_Texto(a).c_str(), "Pid=6 datos.len=2");
  EXPECT_STREQ(TProtocoloGarmin::Bytes_Texto(Bytes{16, 3, 255}).c_str(), "L=3 16,3,255,");

  TErrorPr e = TProtocoloGarmin::No_Responde_Error();
  EXPECT_STREQ(e.Message.c_str(), TIdiomaDefGPS::Texto('M', 1).c_str());
  EXPECT_STREQ(e.Detail.c_str(), "No contesta - TErrorPrNoResponde");
  EXPECT_TRUE(e.Retryable);
  // No_Response separates silence from a damaged answer. Both can be retried, but the broken
  // frames in ScriptedPeer must leave it false.
  EXPECT_TRUE(e.No_Response);
}

// One end of the line held by the test: writes chunks with pauses on its own thread, and reads the
// frames the engine sends with their arrival times.
class Par {
 public:
  Par() : socat_(kCom) {}
  bool Start() {
    // Has to succeed before Guion or Responde is used, as both work on the pair opened here.
    if (!socat_.Start() || socat_.Par() < 0) return false;
    return port.Open(4800, kId, 4800, TConfigPuerto());
  }
  ~Par() {
    // Destroying a joinable std::thread ends the program, and a failed ASSERT can leave a test
    // before Espera. This body runs before socat_ is destroyed, so the thread does not outlive the
    // pair it uses.
    if (hilo_.joinable()) hilo_.join();
  }
  // Each chunk is written after its pause (ms).
  void Guion(std::vector<std::pair<int, Bytes>> trozos) {
    // The script is captured by value, so callers may pass a temporary. Assigning to a thread that
    // is still joinable ends the program, so a second script needs an Espera first.
    hilo_ = std::thread([this, trozos] {
      for (auto const& t : trozos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(t.first));
        socat_.Escribe_Par(S(t.second));
      }
    });
  }
  // Answers the k-th frame the engine sends with respuestas[k] (empty: silence), for as many frames as
  // there are answers, recording when each frame came.
  void Responde(std::vector<Bytes> respuestas) {
    hilo_ = std::thread([this, respuestas] {
      for (Bytes const& r : respuestas) {
        std::string f = socat_.Lee_Par(1, 3000);
        // Three seconds without a frame end the thread early, so llegadas can hold fewer entries
        // than there are answers. EnviaConACKReadTwiceAndSecondTry uses this to see that no third
        // frame came.
        if (f.empty()) return;
        // Stamped on the first byte, before the 30 ms read of the rest, so that read does not
        // shift the recorded time.
        llegadas.push_back(Reloj::now());
        std::string resto = socat_.Lee_Par(4096, 30);
        recibido.push_back(B(f + resto));
        if (!r.empty()) socat_.Escribe_Par(S(r));
      }
    });
  }
  void Espera() {
    if (hilo_.joinable()) hilo_.join();
  }
  std::string Lee(size_t n, int ms) { return socat_.Lee_Par(n, ms); }

  TPuertoCom port;
  std::vector<Reloj::time_point> llegadas;
  std::vector<Bytes> recibido;

 private:
  ParSocat socat_;
  std::thread hilo_;
};

Bytes Trama(uint16_t id, Bytes datos) {
  return TProtocoloGarmin::Frame(TPaqueteRx(id, datos.data(), static_cast<int32_t>(datos.size())));
}
Bytes operator+(Bytes a, Bytes const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Spelled out instead of built with Trama, so the cases that send it do not depend on Frame.
Bytes const kAck254 = {0x10, 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x10, 0x03};

struct CasoRx {
  char const* nombre;
  std::vector<std::pair<int, Bytes>> guion;
  char const* mensaje;  // null: the packet arrives
  char const* detalle;  // a prefix of the detail, null not checked
  // The default is the packet that kAck254 carries; a case gives its own only when it sends
  // another frame.
  TPaqueteRx esperado = TPaqueteRx(6, static_cast<uint16_t>(254));
};

TEST(GarminReceiveThreads, ScriptedPeer) {
  // The 0x10 among the data is doubled on the line, so this frame takes 14 + 6 + 1 = 21 bytes.
  Bytes const datos14 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x10, 14};
  Bytes const largo = Trama(34, datos14);
  // Noise is taken in reads of 8, so 160 bytes are the 20 reads still tolerated. Eight more make
  // the 21st, which turns the search for a DLE into an error.
  Bytes ruido(160, 'x');
  // The table keeps only the c_str() pointer, so this string has to outlive it.
  std::string const m67 = TIdiomaDefGPS::Texto('M', 67).c_str();
  // A packet with n data bytes needs n + 6 bytes. A size byte of 5 needs 11 where 8 came, hence "8
  // 11"; a size byte of 0 needs 6 where 8 are held, hence the leading -2. Details list the held
  // bytes in decimal after their count. In "no closing ETX" 9 bytes are sent but L=8 is reported,
  // because the doubled 16 counts once.
  CasoRx const casos[] = {
      {"clean frame", {{0, kAck254}}, nullptr, nullptr},
      {"noise before the frame", {{0, B("abc") + kAck254}}, nullptr, nullptr},
      {"remains of an earlier frame", {{0, Bytes{0x10, 0x03} + kAck254}}, nullptr, nullptr},
      {"20 reads without DLE, then a frame", {{0, ruido + kAck254}}, nullptr, nullptr},
      {"21 reads without DLE", {{0, ruido + Bytes(8, 'y')}}, "Wrong data received from the GPS", nullptr},
      {"one byte", {{0, {0x10}}}, "Mensaje RX corto", "L=1 16,"},
      {"two bytes", {{0, {0x10, 0x06}}}, "Mensaje RX corto", "L=2 16,6,"},
      {"frame in pieces", {{0, Bytes(largo.begin(), largo.begin() + 4)}, {200, Bytes(largo.begin() + 4, largo.begin() + 12)},
                           {200, Bytes(largo.begin() + 12, largo.end())}}, nullptr, nullptr, TPaqueteRx(34, datos14.data(), 14)},
      // The size byte follows a stuffed id.
      {"id 0x10", {{0, Trama(0x10, {1, 2, 3})}}, nullptr, nullptr, TPaqueteRx(0x10, Bytes{1, 2, 3}.data(), 3)},
      {"size 0x10", {{0, Trama(34, Bytes(16, 0x10))}}, nullptr, nullptr, TPaqueteRx(34, Bytes(16, 0x10).data(), 16)},
      {"size does not match", {{0, {0x10, 0x06, 0x05, 0xFE, 0x00, 0xF7, 0x10, 0x03}}},
       "Paquete de longitud discordante 8 11", "L=8 16,6,5,"},
      {"checksum", {{0, {0x10, 0x06, 0x02, 0xFE, 0x00, 0xFB, 0x10, 0x03}}}, "Error de Checksum", "L=8 "},
      {"DLE before another byte", {{0, {0x10, 0x06, 0x02, 0x10, 0x05, 0x00, 0x10, 0x03}}},
       "Error: Caracter no correcto tras 0x10", nullptr},
      {"DLE ETX inside", {{0, {0x10, 0x06, 0x02, 0x10, 0x03, 0x00, 0xFA, 0x10}}},
       "Error: Mensaje continua tras 0x10 0x03", nullptr},
      {"more held than the size allows", {{0, {0x10, 0x06, 0x00, 0xFA, 0x11, 0x22, 0x33, 0x44}}},
       "No Calculo bien los faltan -2,6,0,8", "L=8 16,6,0,250,17,34,51,68,"},
      {"frame cut short", {{0, Bytes(largo.begin(), largo.begin() + 10)}}, "Mensaje RX corto, en bucle Transrec", nullptr},
      {"NAK", {{0, Trama(21, {0xFE, 0x00})}}, m67.c_str(), "Pid=21 datos.len=2"},
      {"too short", {{0, {0x10, 0x10, 0x03}}}, "Paquete erroneo, demasiado corto", "L=3 16,16,3,"},
      {"no DLE after the remains", {{0, {0x10, 0x03, 'A', 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x10, 0x03}}},
       "Paquete no empieza por DLE", "L=8 65,6,"},
      {"no closing DLE", {{0, {0x10, 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x11, 0x22}}}, "Paquete no acaba por DLE", nullptr},
      {"no closing ETX", {{0, {0x10, 0x06, 0x02, 0xFE, 0x00, 0xFA, 0x10, 0x10, 0x22}}}, "Paquete no acaba por EOF",
       "L=8 16,6,2,254,0,250,16,34,"},
  };
  for (auto const& k : casos) {
    // A new pair for each case, so bytes left unread by a failed receive cannot reach the next
    // one.
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    par.Guion(k.guion);
    TPaqueteRx p;
    TErrorPr error;
    // The "frame in pieces" script takes 400 ms, longer than kTimeout, but no gap exceeds 200 ms.
    // It must still succeed, so the time-out limits each wait and not the whole frame.
    bool ok = TProtocoloGarmin::Recibe(par.port, p, error, kTimeout);
    par.Espera();
    if (k.mensaje == nullptr) {
      EXPECT_TRUE(ok) << k.nombre << ": " << error.Message.c_str() << " " << error.Detail.c_str();
      EXPECT_EQ(p, k.esperado) << k.nombre;
    } else {
      EXPECT_FALSE(ok) << k.nombre;
      EXPECT_EQ(std::string(error.Message.c_str()), k.mensaje) << k.nombre;
      EXPECT_TRUE(error.Retryable) << k.nombre;
      EXPECT_FALSE(error.No_Response) << k.nombre;
      if (k.detalle != nullptr) {
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(std::string(error.Detail.c_str()).rfind(k.detalle, 0), 0u) << k.nombre << ": " << error.Detail.c_str();
      }
    }
  }
}

TEST(GarminReceiveThreads, PiecesReadExactlyWhatIsMissing) {
  // The next frame follows the first in the same chunk: it must be left for the next receive.
  Bytes const primero = Trama(34, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Par par;
  ASSERT_TRUE(par.Start()) << "socat";
  // The first frame is 10 + 6 = 16 bytes: 5 come first, then the other 11 together with the 8 of
  // the ACK. A receive that read past those 11 would swallow part of the ACK and break the second
  // call.
  par.Guion({{0, Bytes(primero.begin(), primero.begin() + 5)},
             {200, Bytes(primero.begin() + 5, primero.end()) + kAck254}});
  TPaqueteRx p;
  TProtocoloGarmin::Recibe_Paquete(par.port, p, kTimeout);
  EXPECT_EQ(p.Data, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  TProtocoloGarmin::Recibe_Paquete(par.port, p, kTimeout);
  EXPECT_EQ(p, TPaqueteRx(6, static_cast<uint16_t>(254)));
  par.Espera();
}

TEST(GarminReceiveThreads, SilenceIsNoResponse) {
  // In the second row the 16 bytes of noise go in 2 reads of 8 before the line falls silent, so
  // the text carries 2, 16 and the time-out.
  struct { Bytes antes; char const* detalle; } const casos[] = {
      {{}, "No response TProtocoloGarmin::Recibe 1 0 0 300"},
      {Bytes(16, 'z'), "No response TProtocoloGarmin::Recibe 1 2 16 300"},
  };
  for (auto const& k : casos) {
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    if (!k.antes.empty()) par.Guion({{0, k.antes}});
    TPaqueteRx p;
    TErrorPr error;
    auto t0 = Reloj::now();
    EXPECT_FALSE(TProtocoloGarmin::Recibe(par.port, p, error, kTimeout));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - t0).count();
    // Only a lower bound, less 20 ms of tolerance, since a loaded machine can stretch the wait.
    EXPECT_GE(ms, kTimeout - 20);
    par.Espera();
    EXPECT_STREQ(error.Message.c_str(), TIdiomaDefGPS::Texto('M', 1).c_str());
    EXPECT_STREQ(error.Detail.c_str(), k.detalle);
    EXPECT_TRUE(error.Retryable);
    EXPECT_TRUE(error.No_Response);
    // The thrown form carries the same error.
    try {
      TProtocoloGarmin::Recibe_Paquete(par.port, p, kTimeout);
      // ADD_FAILURE records the failure without throwing, so the catch below does not hide it.
      ADD_FAILURE() << "no error";
    } catch (TErrorPr const& e) {
      EXPECT_TRUE(e.No_Response);
    }
  }
}

TEST(GarminReceiveThreads, RecibeTrans) {
  {
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    par.Guion({{0, B("abcdefgh")}});
    // The eight bytes are written before the call. RecibeTrans does not discard pending input when
    // it sends, so it takes them as the answer and finds no DLE at the start.
    par.Espera();
    TPaqueteRx p;
    try {
      TProtocoloGarmin::RecibeTrans(par.port, p, TPaqueteRx(6, static_cast<uint16_t>(34)));
      ADD_FAILURE() << "no error";
    } catch (TErrorPr const& e) {
      EXPECT_STREQ(e.Message.c_str(), "Comunication error: A Garmin serial packet does not starts with DLE");
      EXPECT_TRUE(e.Retryable);
    }
    // What was sent reached the peer, unpurged and whole.
    EXPECT_EQ(par.Lee(8, 500), S(TProtocoloGarmin::Frame(TPaqueteRx(6, static_cast<uint16_t>(34)))));
  }
  {
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    TPaqueteRx p;
    try {
      TProtocoloGarmin::RecibeTrans(par.port, p, TPaqueteRx(6, static_cast<uint16_t>(34)));
      ADD_FAILURE() << "no error";
    } catch (TErrorPr const& e) {
      EXPECT_STREQ(e.Detail.c_str(), "No response TProtocoloGarmin::RecibeTrans");
      EXPECT_TRUE(e.No_Response);
    }
  }
  {
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    // Each of the 13 data bytes is doubled, so the answer is 26 + 6 = 32 bytes on the line and
    // must come back as 13.
    Bytes const punto = Trama(34, Bytes(13, 0x10));
    par.Responde({punto});
    TPaqueteRx p;
    TProtocoloGarmin::RecibeTrans(par.port, p, TPaqueteRx(6, static_cast<uint16_t>(34)));
    par.Espera();
    EXPECT_EQ(p.Id, 34);
    EXPECT_EQ(p.Data, Bytes(13, 0x10));
  }
}

TEST(GarminSendThreads, RefusesMoreThan255Bytes) {
  Par par;
  ASSERT_TRUE(par.Start()) << "socat";
  Bytes grande(256, 1);
  try {
    // The size travels in one byte, so 255 is the most a frame can carry. The refusal comes before
    // anything is written, as the empty read below shows.
    TProtocoloGarmin::Envia(par.port, TPaqueteRx(35, grande.data(), 256), false);
    ADD_FAILURE() << "no error";
  } catch (TErrorPr const& e) {
    EXPECT_TRUE(e.Retryable);
  }
  EXPECT_EQ(par.Lee(1, 300), "");
  TProtocoloGarmin::Envia(par.port, TPaqueteRx(35, grande.data(), 255), false);
  EXPECT_EQ(par.Lee(4096, 500).size(), 255u + 6);
}

TEST(GarminSendThreads, EnviaConACKRetriesAfterPauses) {
  Par par;
  ASSERT_TRUE(par.Start()) << "socat";
  par.Responde({{}, {}, {}});
  TPaqueteRx const orden(10, static_cast<uint16_t>(7));
  // Envia_Con_ACK has no time-out parameter; its wait comes from the global link settings, not
  // from kTimeout.
  int32_t const timeout = TConfig::Global().Link_Settings()->Comm_Timeout_Garmin;
  try {
    TProtocoloGarmin::Envia_Con_ACK(par.port, orden, false, 3);
    ADD_FAILURE() << "no error";
  } catch (TErrorPr const& e) {
    EXPECT_STREQ(e.Message.c_str(), TIdiomaDefGPS::Texto('M', 1).c_str());
    // Pid=0 and length 0 describe a packet record that was never filled, since no try received
    // anything.
    EXPECT_STREQ(e.Detail.c_str(), "No hay respuesta ACK al enviar Orden Pid=0 datos.len=0");
    EXPECT_TRUE(e.Retryable);
  }
  par.Espera();
  ASSERT_EQ(par.llegadas.size(), 3u);
  for (Bytes const& r : par.recibido) EXPECT_EQ(r, TProtocoloGarmin::Frame(orden));
  for (int i = 1; i < 3; ++i) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(par.llegadas[i] - par.llegadas[i - 1]).count();
    // The receive's time-out, then the 200 ms pause.
    EXPECT_GE(ms, timeout + TProtocoloGarmin::kPausaReintentoACK - 20) << i;
    EXPECT_LT(ms, timeout + TProtocoloGarmin::kPausaReintentoACK + 250) << i;
  }
}

TEST(GarminSendThreads, EnviaConACKReadTwiceAndSecondTry) {
  TPaqueteRx const orden(10, static_cast<uint16_t>(6));
  // An ACK carries the id it acknowledges, low byte first, so {10, 0} answers orden, whose id is
  // 10.
  Bytes const ack = Trama(6, {10, 0});
  Bytes const extra = Trama(51, {1, 2});
  {
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    par.Responde({extra + ack});
    // With the flag set, a try reads a second packet when the first is not the ACK, so one try is
    // enough here.
    TProtocoloGarmin::Envia_Con_ACK(par.port, orden, true, 1);
    par.Espera();
  }
  {
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    par.Responde({extra + ack});
    try {
      // Without the flag the only read takes the extra packet, and the error names it: Pid=51,
      // length 2.
      TProtocoloGarmin::Envia_Con_ACK(par.port, orden, false, 1);
      ADD_FAILURE() << "no error";
    } catch (TErrorPr const& e) {
      EXPECT_STREQ(e.Detail.c_str(), "No hay respuesta ACK al enviar Orden Pid=51 datos.len=2");
    }
    par.Espera();
  }
  {
    // An ACK of another packet is no ACK of this one; the second try succeeds and ends the call.
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    // The third answer is there to catch a frame too many. The peer waits for it in vain, and
    // llegadas stays at 2.
    par.Responde({Trama(6, {34, 0}), ack, {}});
    TProtocoloGarmin::Envia_Con_ACK(par.port, orden, false, 3);
    par.Espera();
    EXPECT_EQ(par.llegadas.size(), 2u);
  }
  {
    Par par;
    ASSERT_TRUE(par.Start()) << "socat";
    par.Responde({ack});
    TPaqueteRx respuesta;
    TProtocoloGarmin::Envia_Y_Recibe(par.port, orden, respuesta);
    par.Espera();
    // The answer's bytes {10, 0} equal the 16-bit value 10.
    EXPECT_EQ(respuesta, TPaqueteRx(6, static_cast<uint16_t>(10)));
  }
}

}  // namespace
