// The TCP socket against loopback peers that each serve one connection with a given behaviour, and the
// cancel from another thread of a socket and of a whole HTTP fetch.

#include "engine/gps/socket_tcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/base/monitor_proc.h"
#include "engine/gps/http_client.h"
#include "tests/support/servidor_http.h"
#include "tests/support/test_env.h"

namespace {

// Accepts one connection and hands it to `trato`, on its own thread.
class PeerUno {
 public:
  // Binds to loopback with port 0, so the system picks a free port and getsockname reads it back.
  // Listening starts before the constructor returns, so a client may connect before the thread
  // reaches accept. If a step fails, puerto_ stays 0 and no thread starts.
  explicit PeerUno(std::function<void(int)> trato) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof dir;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || listen(fd_, 1) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&dir), &largo) != 0) {
      return;
    }
    puerto_ = ntohs(dir.sin_port);
    // `trato` is copied, because the parameter dies when the constructor returns. What a test's
    // lambda captures by reference must be declared before the peer, so that it outlives this
    // thread.
    hilo_ = std::thread([this, trato] {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      trato(c);
      close(c);
    });
  }
  ~PeerUno() {
    // Shutting the listener down wakes an accept that no client reached, so the join can end. It
    // does not stop a running `trato`, which has to finish by itself. The descriptor is closed
    // after the join, when the thread no longer uses it.
    shutdown(fd_, SHUT_RDWR);
    if (hilo_.joinable()) hilo_.join();
    close(fd_);
  }
  int Puerto() const { return puerto_; }

 private:
  int fd_ = -1;
  int puerto_ = 0;
  std::thread hilo_;
};

// ASSERT_TRUE leaves only this helper when the connection fails: the failure is recorded, but the
// calling test goes on.
void Conecta(TSocketTCP& s, int puerto) {
  s.host = "127.0.0.1";
  s.port = puerto;
  DString error;
  ASSERT_TRUE(s.Connect(error)) << error.c_str();
}

TEST(SocketTCP, ClosedOrDoubleUseGivesItsTexts) {
  PeerUno peer([](int c) {
    char b[8];
    // Drains until the client closes, when recv gives 0; that lets the peer's thread end and its
    // destructor join.
    while (recv(c, b, sizeof b, 0) > 0) {
    }
  });
  TSocketTCP s;
  Conecta(s, peer.Puerto());
  DString error;
  EXPECT_FALSE(s.Connect(error));
  EXPECT_STREQ(error.c_str(), "Socket Already oppened!");
  EXPECT_TRUE(s.Conectado());
  s.Close();
  EXPECT_FALSE(s.Conectado());
  char buffer[16];
  int n = sizeof buffer;
  DString texto;
  int total = -1;
  struct Fila {
    char const* texto;
    std::function<bool(DString&)> operacion;
  } const filas[] = {
      {"Socket Closed in send!", [&](DString& e) { return s.Send("x", 1, e); }},
      {"Socket Closed in recv!", [&](DString& e) { return s.Receive(buffer, n, e); }},
      {"Socket Closed in RecibeTodo!", [&](DString& e) { return s.RecibeTodo(texto, total, e); }},
  };
  for (auto const& f : filas) {
    DString e;
    EXPECT_FALSE(f.operacion(e));
    EXPECT_STREQ(e.c_str(), f.texto);
  }
  DString nada;
  EXPECT_TRUE(TSocketTCP::Init_WinSock(nada));
}

TEST(SocketTCP, RecibeTodoTakesEveryPieceUntilTheClose) {
  {
    // This peer closes without sending. With no byte received RecibeTodo fails, and total goes
    // from -1 to 0.
    PeerUno peer([](int) {});
    TSocketTCP s;
    Conecta(s, peer.Puerto());
    DString texto, error;
    int total = -1;
    EXPECT_FALSE(s.RecibeTodo(texto, total, error));
    EXPECT_STREQ(error.c_str(), "socket error: buf=0");
    EXPECT_EQ(total, 0);
  }
  PeerUno peer([](int c) {
    // The pauses make it likely that the pieces arrive in separate reads. total counts just the
    // received bytes, 12 + 7 + 5 = 24, while the text that was already there stays in front of
    // them.
    for (char const* trozo : {"first piece|", "second|", "third"}) {
      send(c, trozo, std::strlen(trozo), MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  });
  TSocketTCP s;
  Conecta(s, peer.Puerto());
  DString texto = "before:", error;
  int total = 0;
  ASSERT_TRUE(s.RecibeTodo(texto, total, error)) << error.c_str();
  EXPECT_STREQ(texto.c_str(), "before:first piece|second|third");
  EXPECT_EQ(total, 24);
}

TEST(SocketTCP, SendToAGonePeerIsAnErrorNotASignal) {
  std::atomic<bool> cerrado{false};
  PeerUno peer([&](int c) {
    // A reset rather than an orderly close, so the next sends fail at once.
    linger l{1, 0};
    setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    // Set before PeerUno closes the socket, which happens after this lambda returns; the client's
    // further 50 ms leave time for the reset to arrive.
    cerrado = true;
  });
  TSocketTCP s;
  Conecta(s, peer.Puerto());
  while (!cerrado) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string const bloque(1 << 16, 'x');
  DString error;
  bool ok = true;
  // Up to 100 blocks of 65536 bytes are tried and the first failure stops the loop. A SIGPIPE here
  // would end the whole test process instead of giving an error text.
  for (int i = 0; i < 100 && ok; ++i) ok = s.Send(bloque.data(), static_cast<int>(bloque.size()), error);
  EXPECT_FALSE(ok);
  EXPECT_STREQ(error.c_str(), "Error send: SOCKET_ERROR");
  EXPECT_FALSE(s.Conectado());
}

TEST(SocketTCP, ReceiveWithoutDataEndsAfterItsBound) {
  std::atomic<bool> fin{false};
  // Keeps the connection open and silent. fin must be set before the peer is destroyed, otherwise
  // its join never ends.
  PeerUno peer([&](int) {
    while (!fin) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  TSocketTCP s;
  s.espera_ms = 200;
  Conecta(s, peer.Puerto());
  char buffer[16];
  int n = sizeof buffer;
  DString error;
  EXPECT_FALSE(s.Receive(buffer, n, error));
  EXPECT_STREQ(error.c_str(), "Error recv: SOCKET_ERROR");
  EXPECT_EQ(n, 0);
  fin = true;
}

TEST(SocketTCP, ConnectFailuresGiveTheirTexts) {
  TSocketTCP s;
  // The .invalid domain is reserved and does not resolve. Only the start of the text is compared,
  // because a code follows "er=".
  s.host = "nosuch.invalid";
  s.port = 80;
  DString error;
  EXPECT_FALSE(s.Connect(error));
  EXPECT_EQ(std::string(error.c_str()).find("Error: Host not found er="), 0u) << error.c_str();
  // A cancelled socket stays cancelled.
  TSocketTCP c;
  c.Cancela();
  c.host = "127.0.0.1";
  c.port = 9;
  error = "";
  EXPECT_FALSE(c.Connect(error));
  EXPECT_STREQ(error.c_str(), "Operation Canceled");
}

TEST(SocketTCPThreads, CancelWakesABlockedReceiveAtOnce) {
  std::atomic<bool> fin{false};
  PeerUno peer([&](int) {
    while (!fin) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  TSocketTCP s;
  Conecta(s, peer.Puerto());
  std::atomic<bool> volvio{false};
  DString error;
  bool ok = true;
  // ok and error are plain variables: the reader writes them and the test reads them only after
  // the join. volvio is atomic because it is read while the reader may still be running.
  std::thread lector([&] {
    char buffer[16];
    int n = sizeof buffer;
    ok = s.Receive(buffer, n, error);
    volvio = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(volvio);
  auto const inicio = std::chrono::steady_clock::now();
  s.Cancela();
  lector.join();
  // The bound is the socket's 60 s: a wake-up that waited for it would be far beyond this.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  EXPECT_FALSE(ok);
  EXPECT_STREQ(error.c_str(), "Operation Canceled");
  fin = true;
}

TEST(HttpClientThreads, CancelDuringASlowBodyEndsTheFetch) {
  std::string const dir = quorv_test::NewTempSubdir("http_cancel");
  quorv_test::ServidorHttp servidor(dir + "/log", {});
  ASSERT_NE(servidor.Puerto(), 0) << "the support server did not start (/usr/bin/python3)";
  THttpClient cliente;
  TMonitorProc monitor;
  std::string const destino = dir + "/lento.bin";
  DString error;
  std::atomic<bool> ok{true};
  std::thread fetch([&] { ok = cliente.Download_To_File(servidor.Url("/slow").c_str(), destino.c_str(), error, &monitor); });
  // Some of the body has come: the fetch is in its body loop.
  for (int i = 0; i < 500 && monitor.GetNpasos() < 300; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // EXPECT rather than ASSERT, since an early return here would destroy the joinable fetch thread
  // and terminate the process.
  EXPECT_GE(monitor.GetNpasos(), 300);
  auto const inicio = std::chrono::steady_clock::now();
  monitor.Cancelar();
  fetch.join();
  // The slow body lasts a minute; a fetch that waited for it, or for a poll, would be far beyond this.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
  EXPECT_FALSE(ok);
  EXPECT_STREQ(error.c_str(), "Operation Canceled");
  // A cancelled download leaves neither the target nor its ".$$$" companion behind.
  EXPECT_FALSE(std::filesystem::exists(destino));
  EXPECT_FALSE(std::filesystem::exists(destino + ".$$$"));
  // The monitor outlives the fetch, so no cancel function of the ended fetch may stay in it.
  EXPECT_EQ(monitor.func_cancel, nullptr);
  // The same client fetches again with a fresh monitor.
  TMonitorProc otro;
  DString texto;
  error = "";
  ASSERT_TRUE(cliente.Download_To_Memory(servidor.Url("/chunked").c_str(), texto, error, &otro)) << error.c_str();
  EXPECT_STREQ(texto.c_str(), "Hello, world from a chunked answer.\n");
}

}  // namespace
