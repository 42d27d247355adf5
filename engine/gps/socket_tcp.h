#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

// A blocking TCP client connection, IPv4 or IPv6, optionally carried over TLS. One thread uses it; any
// other thread may call Cancela, which wakes a connect, send or receive blocked in it at once and
// makes every later operation fail with "Operation Canceled" (a cancelled socket stays cancelled, so a
// stop that comes between two operations is not lost).
class QUORV_API TSocketTCP {
 public:
  TSocketTCP();
  ~TSocketTCP();
  TSocketTCP(TSocketTCP const&) = delete;
  TSocketTCP& operator=(TSocketTCP const&) = delete;

  // A name or a numeric address (an IPv6 literal without brackets), resolved with getaddrinfo; every
  // address it gives is tried in turn.
  bool Connect(DString& error);
  // Shuts both directions down and closes the socket when connected; always leaves it not connected.
  void Close();
  // The whole block, over as many system calls as it takes; a peer that has gone away is an error,
  // never a signal.
  bool Send(void const* datos, int n, DString& error);
  // One receive of at most `n` bytes into `buffer`; `n` becomes what came (0 when the peer closed).
  bool Receive(char* buffer, int& n, DString& error);
  // Receives until the peer closes, appending the bytes as 8-bit text; `total` counts them.
  bool RecibeTodo(DString& texto, int& total, DString& error);
  // Nothing has to be started for sockets on Linux.
  static bool Init_WinSock(DString& error);

  // TLS over the connected socket: the server's certificate is checked against the system's trust
  // store (SSL_CERT_FILE and SSL_CERT_DIR are honoured) and must name `servidor`; TLS 1.2 at least.
  bool Inicia_TLS(char const* servidor, DString& error);

  // Safe from any thread, any number of times.
  void Cancela();
  bool Cancelado() const { return cancelado_.load(); }
  bool Conectado() const { return conectado_; }

  DString host;
  int port = 0;
  // Every wait for data, and a connect, ends after this many milliseconds as a failure; a silent peer
  // must not hold its caller for ever.
  int espera_ms = 60000;

 private:
  enum class Espera { kLista, kTiempo, kCancelada, kError };
  // Waits until the socket can be read (or written) or the wake-up descriptor fires.
  Espera Espera_Socket(bool escribir, int milisegundos);
  void Cierra_Descriptor();

  int fd_ = -1;
  // Written by Cancela: a poll on it wakes the thread that waits on the socket.
  int despertador_ = -1;
  bool conectado_ = false;
  std::atomic<bool> cancelado_{false};
  // Cancela shuts the descriptor down while the owner may be closing it.
  std::mutex lock_fd_;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
};
